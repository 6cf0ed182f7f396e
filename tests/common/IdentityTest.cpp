/*
 * Checks the administrator test of UtilityService against small passwd and group files instead of
 * the machine's own accounts. The fixture writes both files to a temporary directory and points
 * two environment variables at them; a test may then replace the groups or make one identity call
 * fail by name. Log lines are captured around the calls, because an ordinary "no" must stay silent
 * while most failed calls leave one line.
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
    // The fourth field is the primary group: bob's 80 matches admin in the group file, while alice
    // has 20 and is an administrator only through the member list.
    std::ofstream(dir_ / "passwd") << "alice:x:501:20:Alice:/home/alice:/bin/sh\n"
                                      "bob:x:502:80:Bob:/home/bob:/bin/sh\n"
                                      "carol:x:503:20:Carol:/home/carol:/bin/sh\n";
    WriteGroups("staff:x:20:carol\nadmin:x:80:alice\n");
    passwd_ = std::make_unique<zt::test::ScopedEnv>("ZT_PASSWD_FILE", (dir_ / "passwd").c_str());
    group_ = std::make_unique<zt::test::ScopedEnv>("ZT_GROUP_FILE", (dir_ / "group").c_str());
  }
  // Runs even when an ASSERT leaves a test early, so a failure set in the loop below cannot leak
  // into the next test.
  void TearDown() override {
    zplat::setIdentityFailure("");
    passwd_.reset();
    group_.reset();
  }
  // Opening the stream truncates the file, so text must be the whole group database.
  void WriteGroups(const char* text) { std::ofstream(dir_ / "group") << text; }

  zt::test::TempDir tmp_{"zt-identity"};
  fs::path dir_;
  std::unique_ptr<zt::test::ScopedEnv> passwd_, group_;
};

TEST_F(AdminUser, ListedMembersAndPrimaryGroup) {
  struct Case {
    const char* user;
    bool admin;
  };
  const Case cases[] = {{"alice", true},  // listed in admin
                        {"bob", true},    // admin is his primary group
                        {"carol", false}, {"ALICE", false}, {"dave", false}, {"", false}};
  zt::test::LogCapture log;
  for (const Case& c : cases) {
    EXPECT_EQ(UtilityService::checkIfAdminUser(NSString::stringWithUTF8String(c.user)), c.admin) << c.user;
  }
  EXPECT_FALSE(UtilityService::checkIfAdminUser(nullptr));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AdminUser, NoAdminGroupMeansNoAdministrator) {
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
    zplat::setIdentityFailure(c.call);
    // A fresh capture for each case, so that the line count covers this call alone.
    zt::test::LogCapture log;
    EXPECT_FALSE(UtilityService::checkIfAdminUser(NSSTR("alice"))) << c.call;
    if (c.logged) {
      ASSERT_EQ(log.lines().size(), 1u) << c.call;
      EXPECT_EQ(log.lines()[0], c.logged);
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.call;
    }
  }
  // The same user gets a yes once the failure is cleared, so the answers above came from the
  // failed calls and not from the data.
  zplat::setIdentityFailure("");
  EXPECT_TRUE(UtilityService::checkIfAdminUser(NSSTR("alice")));
}

}  // namespace
