/*
 * Checks who counts as an administrator, using small user, group and CUPS configuration files in a
 * temporary folder. The fixture points the identity services at them through environment
 * variables, and tests rewrite the files or the variables between calls, so answers have to follow
 * the current contents. UtilityService::checkIfAdminUser() is asked about a user, while a log
 * capture tells a plain "no" from a failed call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FrameworkTestSupport.h"
#include "UtilityService.h"
#include <zplat/Identity.h>

namespace {

using namespace ztpde;
namespace fs = std::filesystem;

// User and group databases of our own, through the identity services' test settings.
class AdminUser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    dir_ = tmp_.path();
    // The fourth field is the primary group: bob's 80 is the number of lpadmin below, though that
    // group does not list him. The temporary stream closes at the end of the statement, so the
    // text is on disk before anything reads it.
    std::ofstream(dir_ / "passwd") << "alice:x:501:20:Alice:/home/alice:/bin/sh\n"
                                      "bob:x:502:80:Bob:/home/bob:/bin/sh\n"
                                      "carol:x:503:20:Carol:/home/carol:/bin/sh\n";
    // CUPS's administrators are its SystemGroup, the first group named; Debian has no "admin".
    WriteGroups("staff:x:20:carol\nlpadmin:x:80:alice\nsys:x:3:carol\nadmin:x:81:carol\n");
    // The expected group is lpadmin, so the commented line must be skipped, the indented
    // lower-case directive recognised, and the later SystemGroup line must not replace it.
    std::ofstream(dir_ / "cups-files.conf") << "# SystemGroup wheel\nUser lp\n  systemgroup lpadmin sys\nSystemGroup other\n";
    passwd_ = std::make_unique<zt::test::ScopedEnv>("ZT_PASSWD_FILE", (dir_ / "passwd").c_str());
    group_ = std::make_unique<zt::test::ScopedEnv>("ZT_GROUP_FILE", (dir_ / "group").c_str());
    root_ = std::make_unique<zt::test::ScopedEnv>("CUPS_SERVERROOT", dir_.c_str());
    // Cleared so that a value in the environment of whoever runs the tests cannot displace the
    // configured group.
    override_ = std::make_unique<zt::test::ScopedEnv>("ZT_ADMIN_GROUP", nullptr);
  }
  void TearDown() override {
    // The injected failure outlives a test that stops at a failed assertion, so it is cleared here
    // for the next one.
    zplat::setIdentityFailure("");
    passwd_.reset();
    group_.reset();
    root_.reset();
    override_.reset();
  }
  // Opening the stream truncates the file, so each call replaces the whole group database.
  void WriteGroups(const char* text) { std::ofstream(dir_ / "group") << text; }

  zt::test::TempDir tmp_{"zt-identity"};
  fs::path dir_;
  std::unique_ptr<zt::test::ScopedEnv> passwd_, group_, root_, override_;
};

TEST_F(AdminUser, ListedMembersAndPrimaryGroup) {
  struct Case {
    const char* user;
    bool admin;
  };
  // The last row covers a name in the wrong case, a user missing from the database and an empty
  // name. All are ordinary "no" answers, so the log must stay empty.
  const Case cases[] = {{"alice", true},   // listed in lpadmin
                        {"bob", true},     // lpadmin is his primary group
                        {"carol", false},  // in sys (not the first group) and in admin only
                        {"ALICE", false}, {"dave", false}, {"", false}};
  EXPECT_EQ(zplat::administratorGroup(), "lpadmin");
  zt::test::LogCapture log;
  for (const Case& c : cases) {
    EXPECT_EQ(UtilityService::checkIfAdminUser(NSString::stringWithUTF8String(c.user)), c.admin) << c.user;
  }
  EXPECT_FALSE(UtilityService::checkIfAdminUser(nullptr));
  EXPECT_TRUE(log.lines().empty());
}

// The superuser's group is passed over: Debian's stock line is "SystemGroup root lpadmin".
TEST_F(AdminUser, RootIsPassedOverInSystemGroup) {
  struct Case {
    const char* conf;
    const char* group;
  };
  // In "root root sys" both leading names are skipped and sys is taken. With root alone there is
  // nothing to move on to, so root stays.
  const Case cases[] = {{"SystemGroup root lpadmin\n", "lpadmin"},
                        {"SystemGroup root root sys\n", "sys"},
                        {"SystemGroup root\n", "root"},
                        {"SystemGroup wheel root\n", "wheel"}};
  for (const Case& c : cases) {
    std::ofstream(dir_ / "cups-files.conf") << c.conf;
    EXPECT_EQ(zplat::administratorGroup(), c.group) << c.conf;
  }
  // The loop ended with wheel as the group, so the file is written again before alice, a member of
  // lpadmin, is asked about.
  std::ofstream(dir_ / "cups-files.conf") << "SystemGroup root lpadmin\n";
  EXPECT_TRUE(UtilityService::checkIfAdminUser(NSSTR("alice")));
}

// The override names another group; without cups-files.conf the build's default holds.
TEST_F(AdminUser, OverrideAndDefaultGroup) {
  {
    // The override lasts until the closing brace; the default-group check after it depends on
    // that.
    zt::test::ScopedEnv group("ZT_ADMIN_GROUP", "admin");
    EXPECT_EQ(zplat::administratorGroup(), "admin");
    EXPECT_TRUE(UtilityService::checkIfAdminUser(NSSTR("carol")));
    EXPECT_FALSE(UtilityService::checkIfAdminUser(NSSTR("alice")));
  }
  // Points to a folder that does not exist, and gives the fixture's own setting back when the test
  // ends.
  zt::test::ScopedEnv root("CUPS_SERVERROOT", (dir_ / "nothing-here").c_str());
  EXPECT_EQ(zplat::administratorGroup(), ZT_DEFAULT_ADMIN_GROUP);
}

TEST_F(AdminUser, NoAdminGroupMeansNoAdministrator) {
  // The configuration still names lpadmin, but the group database no longer has it. That is a "no"
  // without a log line, not an error.
  WriteGroups("staff:x:20:alice\n");
  zt::test::LogCapture log;
  EXPECT_FALSE(UtilityService::checkIfAdminUser(NSSTR("alice")));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AdminUser, FailedCallsAreLoggedAndAnswerNo) {
  struct Case {
    const char* call;
    const char* logged;  // null: nothing
  };
  const Case cases[] = {
      {"CSGetLocalIdentityAuthority", nullptr},
      {"CSIdentityQueryCreateForName", "UtilityService - CSIdentityQueryCreateForName failed."},
      {"CSIdentityQueryExecute", "UtilityService - CSIdentityQueryExecute failed."},
      {"CSIdentityQueryCopyResults", "UtilityService - CSIdentityQueryCopyResults failed."},
      {"CSIdentityCreateGroupMembershipQuery", "UtilityService - CSIdentityCreateGroupMembershipQuery failed."},
  };
  for (const Case& c : cases) {
    // Alice is an administrator when nothing fails, so a "no" here can only come from the injected
    // failure.
    zplat::setIdentityFailure(c.call);
    // A new capture for each round keeps the lines of earlier failures out of the count.
    zt::test::LogCapture log;
    EXPECT_FALSE(UtilityService::checkIfAdminUser(NSSTR("alice"))) << c.call;
    if (c.logged) {
      ASSERT_EQ(log.lines().size(), 1u) << c.call;
      EXPECT_EQ(log.lines()[0], c.logged);
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.call;
    }
  }
  // With the failure cleared the same question gets "yes" again, so no earlier failure has been
  // remembered.
  zplat::setIdentityFailure("");
  EXPECT_TRUE(UtilityService::checkIfAdminUser(NSSTR("alice")));
}

}  // namespace
