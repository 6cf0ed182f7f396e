#include "PlatformUtilities.h"

#include "FrameworkTestSupport.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <net/if.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestProcesses.h"

extern char** environ;

namespace {

using namespace ztpde;

// ---- System version -------------------------------------------------------------------------

struct ReleaseCase {
  const char* release;
  int32_t packed;
};

class PackedVersion : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(PackedVersion, FromKernelRelease) {
  EXPECT_EQ(PackedVersionFromKernelRelease(GetParam().release), GetParam().packed)
      << (GetParam().release ? GetParam().release : "(null)");
}

INSTANTIATE_TEST_SUITE_P(Table, PackedVersion,
                         ::testing::Values(ReleaseCase{"10.8.0", 0x1068},  // 10.6.8
                                           ReleaseCase{"9.8.0", 0x1058},   // 10.5.8
                                           ReleaseCase{"11.4.2", 0x1074},  // 10.7.4
                                           ReleaseCase{"10.0.0", 0x1060},
                                           ReleaseCase{"19.15.1", 0x10FF},
                                           ReleaseCase{"10", 0x1060},      // no minor part
                                           ReleaseCase{"6.1.0-amd64", 0x1021},
                                           ReleaseCase{"", 0x1000},
                                           ReleaseCase{"abc", 0x1000},
                                           ReleaseCase{nullptr, 0x1000}));

struct SelectorCase {
  uint32_t selector;
  int32_t packed;
  int32_t value;
};

class GestaltSelector : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(GestaltSelector, AnswersFromThePackedVersion) {
  int32_t value = -77;
  ASSERT_TRUE(GestaltValueForSelector(GetParam().selector, GetParam().packed, &value));
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, GestaltSelector,
                         ::testing::Values(SelectorCase{0x73797376, 0x1068, 0x1068},  // 'sysv'
                                           SelectorCase{0x73797331, 0x1068, 10},      // 'sys1'
                                           SelectorCase{0x73797332, 0x1068, 6},       // 'sys2'
                                           SelectorCase{0x73797333, 0x1068, 8},       // 'sys3'
                                           SelectorCase{0x73797332, 0x1058, 5},
                                           SelectorCase{0x73797331, 0x1000, 10}));

TEST(GestaltSelector, UnknownSelectorWritesNothing) {
  int32_t value = -77;
  EXPECT_FALSE(GestaltValueForSelector(FourCharCode("sysx"), 0x1068, &value));
  EXPECT_EQ(value, -77);
  EXPECT_EQ(FourCharCode("sysx"), 0x73797378u);
}

// ---- Users and groups -----------------------------------------------------------------------

bool ListsMember(const char* groupName, const char* userName) {
  const group* g = getgrnam(groupName);
  if (g == nullptr) return false;
  for (char* const* m = g->gr_mem; m && *m; ++m)
    if (std::strcmp(*m, userName) == 0) return true;
  return false;
}

// A user that a group lists as a member although the group is not the user's primary group.
struct ListedMember {
  std::string user, group;
};

std::optional<ListedMember> FindListedMember() {
  setgrent();
  std::optional<ListedMember> found;
  while (const group* g = getgrent()) {
    for (char* const* m = g->gr_mem; m && *m && !found; ++m) {
      const passwd* pw = getpwnam(*m);
      if (pw != nullptr && pw->pw_gid != g->gr_gid) found = ListedMember{*m, g->gr_name};
    }
    if (found) break;
  }
  endgrent();
  return found;
}

TEST(CheckUserGroups, PrimaryGroupCountsWithoutMembership) {
  // root's primary group is root, and the root group does not list root as a member.
  ASSERT_NE(getpwnam("root"), nullptr);
  const group* rootGroup = getgrgid(getpwnam("root")->pw_gid);
  ASSERT_NE(rootGroup, nullptr);
  const std::string name = rootGroup->gr_name;
  ASSERT_FALSE(ListsMember(name.c_str(), "root"));
  EXPECT_EQ(CheckUserGroups("root", name.c_str()), 1);
}

TEST(CheckUserGroups, UnknownUsersAndGroupsAndOtherGroups) {
  struct Case {
    const char* user;
    const char* group;
    int answer;
  };
  const Case cases[] = {
      {"zt-no-such-user", "root", 0},
      {"root", "zt-no-such-group", 0},
      {nullptr, "root", 0},
      {"root", nullptr, 0},
      {"", "root", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckUserGroups(c.user, c.group), c.answer)
        << (c.user ? c.user : "(null)") << " in " << (c.group ? c.group : "(null)");
  }
  // A system user whose primary group is another one, in a group that does not list it.
  const passwd* daemonUser = getpwnam("daemon");
  if (daemonUser != nullptr && daemonUser->pw_gid != 0 && !ListsMember("root", "daemon")) {
    EXPECT_EQ(CheckUserGroups("daemon", "root"), 0);
  }
}

// Runs a system tool without a shell; true when it exits with 0.
bool Run(const std::vector<std::string>& args) { return zt::test::RunProcess(args).exitStatus == 0; }

// When no group on the machine lists a member outside its primary group, a test run as root makes
// one for itself (listing root) and removes it again.
class TemporaryGroup {
 public:
  TemporaryGroup() : name_("zt-test-" + std::to_string(getpid())) {
    if (geteuid() != 0 || access("/usr/sbin/groupadd", X_OK) != 0) return;
    made_ = Run({"/usr/sbin/groupadd", "-U", "root", name_}) && ListsMember(name_.c_str(), "root");
  }
  ~TemporaryGroup() {
    if (made_) Run({"/usr/sbin/groupdel", name_});
  }
  bool made() const { return made_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  bool made_ = false;
};

TEST(CheckUserGroups, ListedMemberCounts) {
  std::optional<ListedMember> member = FindListedMember();
  std::unique_ptr<TemporaryGroup> made;
  if (!member) {
    made = std::make_unique<TemporaryGroup>();
    if (!made->made()) GTEST_SKIP() << "no group lists a member outside its primary group, and none can be made";
    member = ListedMember{"root", made->name()};
  }
  EXPECT_EQ(CheckUserGroups(member->user.c_str(), member->group.c_str()), 1)
      << member->user << " in " << member->group;
}

// The process's user in CUPS's administrators' group: the first group of SystemGroup.
TEST(IsUserAdmin, AsksForTheProcessUserInCupsSystemGroup) {
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  const std::string name = me->pw_name;
  const group* primary = getgrgid(me->pw_gid);
  ASSERT_NE(primary, nullptr);
  const std::string own = primary->gr_name;
  zt::test::TempDir dir("zt-systemgroup");
  zt::test::ScopedEnv root("CUPS_SERVERROOT", dir.path().c_str());
  zt::test::ScopedEnv override("ZT_ADMIN_GROUP", nullptr);
  for (const std::string& first : {own, std::string("zt-no-such-group")}) {
    std::ofstream(dir.path() / "cups-files.conf") << "SystemGroup " << first << " " << own << "\n";
    EXPECT_EQ(IsUserAdmin(), first == own ? 1 : 0) << first;
  }
  {
    zt::test::ScopedEnv named("ZT_ADMIN_GROUP", own.c_str());  // the override wins
    EXPECT_EQ(IsUserAdmin(), 1);
  }
}

// ---- Addresses ------------------------------------------------------------------------------

struct AddressCase {
  std::string host;
  size_t bufferSize;
  int result;
  std::string written;  // what the buffer holds afterwards ("?" marks an untouched buffer)
};

class ResolvedAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ResolvedAddress, Copies) {
  const AddressCase& c = GetParam();
  char buffer[64];
  std::memset(buffer, '?', sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyResolvedIPAddress(c.host.c_str(), buffer, c.bufferSize), c.result);
  const std::string errors = testing::internal::GetCapturedStderr();
  if (c.written == "?") {
    EXPECT_EQ(buffer[0], '?');
  } else {
    EXPECT_STREQ(buffer, c.written.c_str());
  }
  EXPECT_EQ(buffer[c.bufferSize], '?') << "written past the buffer";
  EXPECT_EQ(errors, "");
}

// The loopback interface's index, so that the resolver has a link-local answer to give.
std::string LoopbackScoped(const char* address) {
  return std::string(address) + "%" + std::to_string(if_nametoindex("lo"));
}

INSTANTIATE_TEST_SUITE_P(
    Numeric, ResolvedAddress,
    ::testing::Values(AddressCase{"192.168.1.5", 32, 0, "192.168.1.5"},
                      AddressCase{"192.168.1.5", 12, 0, "192.168.1.5"},
                      AddressCase{"192.168.1.5", 5, 0, "192."},  // cut to fit, terminated
                      AddressCase{"::1", 32, 0, "::1"},
                      AddressCase{"fe80::1", 32, 0, "fe80::1"},
                      AddressCase{"2001:db8::7", 8, 0, "2001:db"}));

// "fe80::1%<index of lo>" is not a plain numeric address: the resolver answers it with the scope.
INSTANTIATE_TEST_SUITE_P(
    LinkLocal, ResolvedAddress,
    ::testing::Values(AddressCase{LoopbackScoped("fe80::1"), 32, 0, "fe80::1%lo"},
                      AddressCase{LoopbackScoped("fe80::1"), 11, 0, "fe80::1%lo"},  // just fits
                      AddressCase{LoopbackScoped("fe80::1"), 10, 0, "fe80::1"},     // one too short
                      AddressCase{LoopbackScoped("fe80::1"), 8, 0, "fe80::1"},
                      AddressCase{LoopbackScoped("fe80::1"), 7, 0, "?"},  // nothing converts
                      AddressCase{LoopbackScoped("fe80::abcd"), 32, 0, "fe80::abcd%lo"},
                      AddressCase{LoopbackScoped("2001:db8::1"), 32, 0, "2001:db8::1"}));

TEST(ResolvedAddress, UnresolvableNameFailsWithItsMessage) {
  char buffer[32] = "untouched";
  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyResolvedIPAddress("fe80::1%zt-no-such-if", buffer, sizeof buffer), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CopyResolvedIPAddress - getaddrinfo failed.\n");
  EXPECT_STREQ(buffer, "untouched");
}

TEST(ResolvedAddress, NothingToWriteInto) {
  char buffer[4] = "abc";
  EXPECT_EQ(CopyResolvedIPAddress("127.0.0.1", buffer, 0), 1);
  EXPECT_EQ(CopyResolvedIPAddress("127.0.0.1", nullptr, 16), 1);
  EXPECT_EQ(CopyResolvedIPAddress(nullptr, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "abc");
}

// ---- UTF-16 buffers -------------------------------------------------------------------------

TEST(UnicharLength, Table) {
  const uint16_t text[] = {u'a', u'b', 0, u'c'};
  const uint16_t none[] = {u'a', u'b', u'c', u'd'};
  const uint16_t empty[] = {0, u'a'};
  struct Case {
    const uint16_t* buffer;
    long bytes;
    int length;
  };
  const Case cases[] = {
      {text, 8, 2},   {text, 6, 2},  {text, 5, -1},  // 5 bytes are two whole units
      {text, 4, -1},  {none, 8, -1}, {empty, 4, 0},
      {nullptr, 8, -1}, {text, 0, -1}, {text, -2, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(unicharLength(c.buffer, c.bytes), c.length) << c.bytes;
}

}  // namespace
