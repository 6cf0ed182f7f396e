// Per-printer defaults in the preferences: which restore wins, what the view's save action stores,
// where and how, and that from 10.7 on nothing is read or written (the suite runs again under
// ZT_KERNEL_RELEASE=11.0.0).
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "AccountingPanelHarness.h"
#include <zplat/Preferences.h>

namespace zt::test {
namespace {

using Panel = AccountingPanel;

// The two tests that save passwords build their panel with this PPD line; the others that save
// pass an empty string instead.
constexpr char kUtf8Printer[] = "*ZTPrinterLanguageEncoding: \"UTF-8\"\n";

class PreferencesTest : public AccountingTest {
 protected:
  // Minor version 6 still keeps defaults and 7 no longer does. Tests whose outcome depends on the
  // system branch on this, so one body holds the expectations for both sides.
  bool KeepsDefaults() const { return MinorSystemVersion() <= 6; }

  // Stores a default as an earlier save would have.
  static void Store(const std::string& printer, const std::string& name, const std::string& value, bool shared) {
    // Shared and per-user values live in separate domains. The same printer and name can exist in
    // both, so this flag is part of a value's address.
    CFStringRef user = shared ? kCFPreferencesAnyUser : kCFPreferencesCurrentUser;
    // The key is the printer's name directly followed by the accounting key, which is what keeps
    // the queues apart.
    CFPreferencesSetValue(NSString::stringWithUTF8(printer + AccountingKey(name)), NSString::stringWithUTF8(value),
                          kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost);
    // Synchronizing writes the value out, so a panel built afterwards can find it. A failed
    // assertion here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(CFPreferencesSynchronize(kCFPreferencesAnyApplication, user, kCFPreferencesCurrentHost));
  }

  // A stored default, read afresh from the files.
  static std::optional<std::string> Stored(const std::string& printer, const std::string& name, bool shared) {
    // Without the reset the lookup could be answered from values cached in this process, and a
    // save that never reached the files would go unnoticed.
    zplat::resetPreferencesCache();
    Ref<NSObject> value =
        CFPreferencesCopyValue(NSString::stringWithUTF8(printer + AccountingKey(name)), kCFPreferencesAnyApplication,
                               shared ? kCFPreferencesAnyUser : kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
    NSString* text = ns_cast<NSString>(value);
    // A missing value stays distinct from a stored empty string: the save test expects "" for the
    // administrator password but nullopt for the login names.
    if (text == nullptr) return std::nullopt;
    return text->utf8();
  }

  static std::string FileText(const std::filesystem::path& path) { return zt::test::ReadFile(path); }
};

TEST_F(PreferencesTest, StoredSharedModeBeatsThePrintSettings) {
  // Stored modes count from one and the panel's from zero, so "1" here is mode 0.
  Store("cp5000", "JBAManageTypeListTicketKey", "1", true);
  Store("cp5000", "JBAUserIDTextEditTicket", "from-prefs", false);
  // The settings for the mode and the user ID contradict the stored values, so each result shows
  // its source: the job's "2" would give mode 1, the stored "1" gives mode 0.
  Panel panel(PanelSetup{"", {{"JBAManageTypeListTicketKey", "2"}, {"JBAUserIDTextEditTicket", "from-job"},
                              {"JBAAdminUserIDTextEditTicket", "job-admin"}}});
  if (!KeepsDefaults()) {
    EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 1);
    EXPECT_EQ(Panel::Text(panel.panel(), "userInputUserID"), "from-job");
    return;
  }
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 0);
  EXPECT_EQ(Panel::Text(panel.panel(), "userInputUserID"), "from-prefs");
  // Settings without a stored value keep what they had: the print settings are not read at all.
  EXPECT_EQ(Panel::Text(panel.panel(), "adminInputUserID"), "UnknownUser");
  // The setting went in as "2" and reads "1" before the panel is even shown, so building the panel
  // already writes the restored default back.
  EXPECT_EQ(panel.Setting("JBAManageTypeListTicketKey"), "1") << "written at once";
  // Every restore takes the defaults again.
  panel.SetSetting("JBAManageTypeListTicketKey", "2");
  // Showing the panel restores again. Had it used the "2" just set, the model would hold mode 1.
  panel.show();
  EXPECT_EQ(Panel::Integer(panel.model(), "hueGuardMode"), 0);
}

// Per-user values count only when the printer also has a shared one. That holds on either system,
// so there is no branch on KeepsDefaults().
TEST_F(PreferencesTest, UserValuesAloneAreIgnored) {
  Store("cp5000", "JBAUserIDTextEditTicket", "from-prefs", false);
  // If this were read, the account mode below would be 1 instead of 0.
  Store("cp5000", "JBAUserIDListCtrlTicket", "2", false);
  Panel panel(PanelSetup{"", {{"JBAUserIDTextEditTicket", "from-job"}}});
  EXPECT_EQ(Panel::Text(panel.panel(), "userInputUserID"), "from-job");
  EXPECT_EQ(Panel::Integer(panel.panel(), "userAccountMode"), 0);
}

TEST_F(PreferencesTest, EmptyStoredAdministratorPasswordDoesNotCountAsADefault) {
  // This is the only shared value, so the user's value beside it can win only if an empty password
  // is taken as a default.
  Store("cp5000", "JBAAdminUserPasswordTextEditTicket", "", true);
  Store("cp5000", "JBAUserIDTextEditTicket", "from-prefs", false);
  Panel panel(PanelSetup{"", {{"JBAUserIDTextEditTicket", "from-job"}}});
  EXPECT_EQ(Panel::Text(panel.panel(), "userInputUserID"), "from-job");

  // A password that descrambles does count.
  Store("cp5000", "JBAAdminUserPasswordTextEditTicket", Scrambled("9876"), true);
  // A new panel is needed, because the first one has already made its choice. The readable
  // password is now the one shared value that lets the user's value in.
  Panel next(PanelSetup{"", {{"JBAUserIDTextEditTicket", "from-job"}}});
  EXPECT_EQ(Panel::Text(next.panel(), "userInputUserID"), KeepsDefaults() ? "from-prefs" : "from-job");
  EXPECT_EQ(Panel::Text(next.panel(), "adminPassword"), KeepsDefaults() ? "9876" : "");
}

TEST_F(PreferencesTest, SaveStoresTheViewsValuesAndANewDialogStartsFromThem) {
  Panel panel(PanelSetup{kUtf8Printer});
  panel.show();
  // The edits go to the view's model, which is separate from the panel's own values; that is why
  // the panel can still report mode 1 after the save.
  NSObject* model = panel.model();
  Panel::Set(model, "hueGuardMode", 0);
  Panel::Set(model, "adminGroupID", "ops,1");
  Panel::Set(model, "adminAccountMode", 1);
  Panel::Set(model, "adminInputUserID", "desk-3");
  Panel::Set(model, "adminPassword", "");
  Panel::Set(model, "userGroupID", "sales");
  Panel::Set(model, "userAccountMode", 1);
  Panel::Set(model, "userInputUserID", "acct-7");
  Panel::Set(model, "userPassword", "s3cret");
  panel.Send(panel.controller(), "saveToPreferences:");
  // The save stores defaults only: the panel and the print settings are as they were.
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 1);
  EXPECT_EQ(panel.Setting("JBAManageTypeListTicketKey"), "2");

  // Not even empty files may appear when no defaults are kept.
  if (!KeepsDefaults()) {
    EXPECT_FALSE(std::filesystem::exists(SharedPreferences()));
    EXPECT_FALSE(std::filesystem::exists(UserPreferences()));
    return;
  }
  // Modes are stored one higher than the model holds them: mode 0 becomes "1" and account mode 1
  // becomes "2". A nullopt row means the key must be absent from that domain.
  const struct {
    const char* name;
    bool shared;
    std::optional<std::string> value;
  } expected[] = {
      {"JBAManageTypeListTicketKey", true, "1"},
      {"JBAAdminGroupIDTextEditTicket", true, "ops,1"},  // as typed, not slash-decimal
      {"JBAAdminUserIDListCtrlTicket", true, "2"},
      {"JBAAdminUserIDTextEditTicket", true, "desk-3"},
      {"JBAAdminUserPasswordTextEditTicket", true, ""},
      {"JBAGroupIDTextEditTicket", false, "sales"},
      {"JBAUserIDListCtrlTicket", false, "2"},
      {"JBAUserIDTextEditTicket", false, "acct-7"},
      {"JBAUserPasswordTextEditTicket", false, Scrambled("s3cret")},
      // Never stored: the login names, and the user set among the shared values.
      {"JBAAdminLoginTextEditTicket", true, std::nullopt},
      {"JBALoginTextEditTicket", false, std::nullopt},
      {"JBAGroupIDTextEditTicket", true, std::nullopt},
      {"JBAManageTypeListTicketKey", false, std::nullopt},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(Stored("cp5000", e.name, e.shared), e.value) << e.name << (e.shared ? " (all users)" : " (user)");
  }

  // The print settings again disagree with what was saved, so mode 0 and "acct-7" can only come
  // from the preferences.
  Panel next(PanelSetup{kUtf8Printer, {{"JBAManageTypeListTicketKey", "2"}, {"JBAUserIDTextEditTicket", "job"}}});
  EXPECT_EQ(Panel::Integer(next.panel(), "hueGuardMode"), 0);
  EXPECT_EQ(Panel::Text(next.panel(), "adminGroupID"), "ops,1");
  EXPECT_EQ(Panel::Integer(next.panel(), "adminAccountMode"), 1);
  EXPECT_EQ(Panel::Text(next.panel(), "userInputUserID"), "acct-7");
  EXPECT_EQ(Panel::Text(next.panel(), "userPassword"), "s3cret");
  // Each character becomes a slash and its decimal code: o, p, s, comma and 1 give 111, 112, 115,
  // 44 and 49.
  EXPECT_EQ(next.Setting("JBAAdminGroupIDTextEditTicket"), "/111/112/115/44/49") << "encoded for the job";
}

TEST_F(PreferencesTest, FilesHoldNoPlainPasswordAndTheUsersIsPrivate) {
  Panel panel(PanelSetup{kUtf8Printer});
  panel.show();
  Panel::Set(panel.model(), "adminPassword", "Adm1nPass");
  Panel::Set(panel.model(), "userPassword", "Us3rPass");
  panel.Send(panel.controller(), "saveToPreferences:");
  // The skip has to come before the files are read, since the save creates none on such a system.
  if (!KeepsDefaults()) GTEST_SKIP() << "no defaults are kept on this system";

  const std::string shared = FileText(SharedPreferences());
  const std::string user = FileText(UserPreferences());
  // Finding the scrambled forms first shows that the passwords were stored at all; otherwise the
  // searches for plain text below would pass on a file that lacks them.
  EXPECT_NE(shared.find(Scrambled("Adm1nPass")), std::string::npos) << shared;
  EXPECT_NE(user.find(Scrambled("Us3rPass")), std::string::npos) << user;
  // Both passwords are looked for in both files, so one that lands in the wrong file is caught
  // too.
  for (const std::string* text : {&shared, &user}) {
    EXPECT_EQ(text->find("Adm1nPass"), std::string::npos);
    EXPECT_EQ(text->find("Us3rPass"), std::string::npos);
  }
  struct stat info {};
  ASSERT_EQ(stat(UserPreferences().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the user's defaults are readable by the user alone";
  ASSERT_EQ(stat(UserPreferences().parent_path().c_str(), &info), 0);
  // Only the bits for group and others are tested: 0700 passes, 0750 does not.
  EXPECT_EQ(info.st_mode & 0077, 0u) << "and so is their folder";
}

TEST_F(PreferencesTest, EachQueueHasItsOwnDefaults) {
  {
    // The inner block destroys this panel before the next ones are built, so they can get its
    // values only from the preferences.
    Panel first(PanelSetup{"", {}, "queue-a"});
    first.show();
    Panel::Set(first.model(), "hueGuardMode", 0);
    Panel::Set(first.model(), "userInputUserID", "only-a");
    first.Send(first.controller(), "saveToPreferences:");
  }
  Panel a(PanelSetup{"", {}, "queue-a"});
  Panel b(PanelSetup{"", {}, "queue-b"});
  EXPECT_EQ(Panel::Integer(a.panel(), "hueGuardMode"), KeepsDefaults() ? 0 : 1);
  EXPECT_EQ(Panel::Text(a.panel(), "userInputUserID"), KeepsDefaults() ? "only-a" : "UnknownUser");
  // The second queue shows the initial values on every system, because nothing was saved under its
  // name.
  EXPECT_EQ(Panel::Integer(b.panel(), "hueGuardMode"), 1);
  EXPECT_EQ(Panel::Text(b.panel(), "userInputUserID"), "UnknownUser");
}

TEST_F(PreferencesTest, WithoutAPrinterNothingIsReadOrStored) {
  // With an empty printer name the key is the accounting key alone. A value is planted there to
  // show that it is not picked up: it would give mode 0.
  Store("", "JBAManageTypeListTicketKey", "1", true);
  Panel panel(PanelSetup{"", {}, ""});
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 1);
  panel.show();
  panel.Send(panel.controller(), "saveToPreferences:");
  EXPECT_EQ(Stored("", "JBAUserIDListCtrlTicket", false), std::nullopt);
}

// From 10.7 on the panel works from the print settings alone, whatever is stored.
TEST_F(PreferencesTest, NothingIsReadOrWrittenFrom107On) {
  if (KeepsDefaults()) GTEST_SKIP() << "runs under ZT_KERNEL_RELEASE=11.0.0";
  Store("cp5000", "JBAManageTypeListTicketKey", "1", true);
  Store("cp5000", "JBAUserIDTextEditTicket", "from-prefs", false);
  // Comparing the text of both files before and after catches an added, changed or removed entry
  // in either.
  const std::string before = FileText(SharedPreferences()) + FileText(UserPreferences());
  Panel panel(PanelSetup{"", {{"JBAUserIDTextEditTicket", "from-job"}}});
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 1);
  EXPECT_EQ(Panel::Text(panel.panel(), "userInputUserID"), "from-job");
  panel.show();
  EXPECT_TRUE(ns_cast<NSButton>(panel.control("saveDefaults"))->isHidden());
  Panel::Set(panel.model(), "userInputUserID", "changed");
  // The button is hidden, so the action is sent straight to the controller: the save itself must
  // write nothing, even with a changed value in the model.
  panel.Send(panel.controller(), "saveToPreferences:");
  EXPECT_EQ(FileText(SharedPreferences()) + FileText(UserPreferences()), before);
}

}  // namespace
}  // namespace zt::test
