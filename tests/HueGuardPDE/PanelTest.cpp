// The panel against the print settings: what a fresh dialog writes, what it restores, the machine's
// identity, encoded texts and scrambled passwords, the summary, the interface file and the help.
#include <unistd.h>

#include <fstream>
#include <regex>

#include "AccountingPanelHarness.h"
#include "HostIdentity.h"

namespace zt::test {
namespace {

using Panel = AccountingPanel;

constexpr char kUtf8Printer[] = "*ZTPrinterLanguageEncoding: \"UTF-8\"\n";

std::string HostName() {
  // One byte is held back and the array starts as zeros, so a name cut at 127 characters is still
  // terminated.
  char name[128] = {};
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

class PanelTest : public AccountingTest {};

// One expected print setting: the value, or a pattern when it depends on the machine or the clock.
struct Expected {
  std::string key;
  std::string value;
  bool pattern = false;
};

// Order counts: entry i must have the key and value of expected entry i. The size check is fatal
// so that the loop stays within the list, but it ends only this helper, not the test.
void ExpectSettings(const SettingList& actual, const std::vector<Expected>& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << "settings written";
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].first, AccountingKey(expected[i].key)) << "setting " << i;
    if (expected[i].pattern) {
      EXPECT_TRUE(std::regex_match(actual[i].second, std::regex(expected[i].value)))
          << actual[i].first << "=" << actual[i].second << " does not match " << expected[i].value;
    } else {
      EXPECT_EQ(actual[i].second, expected[i].value) << actual[i].first;
    }
  }
}

// The settings are read before show(), so the panel writes them as it is made, without a view or a
// save. Stored choices are one above the panel's: mode 1 is written as "2" and account mode 0 as
// "1". No computer name key is expected, as the fixture gives the machine none.
TEST_F(PanelTest, FreshDialogWritesUserModeWithLoginNamesAtOnce) {
  Panel panel;
  const std::string user = CurrentUserName();
  // Looked up on the machine the test runs on, so the expected value cannot be fixed. It may be
  // empty when no IPv4 address is found, which the pattern below allows.
  const std::string address = zt_hueguard_test_::LookUpHostIdentity().ipAddress;
  ExpectSettings(panel.Settings(), {
                                       {"JBAVersion", "201"},
                                       {"JBAHostNameStringTicket", HostName()},
                                       {"JBAIPAddressStringTicket", address},
                                       {"JBADateStringTicket", R"([01]\d/[0-3]\d/\d{4})", true},
                                       {"JBATimeStringTicket", R"([0-2]\d:[0-5]\d:[0-6]\d)", true},
                                       {"JBAManageTypeListTicketKey", "2"},
                                       {"JBAAdminGroupIDTextEditTicket", ""},
                                       {"JBAAdminUserIDListCtrlTicket", "1"},
                                       {"JBAAdminLoginTextEditTicket", user},
                                       {"JBAAdminUserIDTextEditTicket", "UnknownUser"},
                                       {"JBAAdminUserPasswordTextEditTicket", ""},
                                       {"JBAGroupIDTextEditTicket", ""},
                                       {"JBAUserIDListCtrlTicket", "1"},
                                       {"JBALoginTextEditTicket", user},
                                       {"JBAUserIDTextEditTicket", "UnknownUser"},
                                       {"JBAUserPasswordTextEditTicket", ""},
                                   });
  EXPECT_TRUE(std::regex_match(address, std::regex("(I[0-9A-F]{8})?"))) << address;

  // The view shows the same.
  panel.show();
  EXPECT_EQ(Panel::Integer(panel.model(), "hueGuardMode"), 1);
  EXPECT_EQ(Panel::Integer(panel.model(), "userAccountMode"), 0);
  EXPECT_EQ(Panel::Text(panel.model(), "userInputUserID"), "UnknownUser");
  EXPECT_EQ(Panel::Text(panel.model(), "adminLoginUserID"), user);
  EXPECT_EQ(ns_cast<NSPopUpButton>(panel.control("hueGuardMode"))->titleOfSelectedItem()->utf8(), "User mode");
}

// The stored values are in the panel before any view exists. Showing the view passes the mode on
// to the model, and Save must write back the same three settings, so restoring and saving alone
// alters none of them.
TEST_F(PanelTest, AdministratorModeIsRestoredAndSavedAgain) {
  Panel panel(PanelSetup{"", {{"JBAManageTypeListTicketKey", "1"}, {"JBAAdminUserIDListCtrlTicket", "2"},
                              {"JBAAdminUserIDTextEditTicket", "desk-3"}, {"JBAUserIDListCtrlTicket", "1"}}});
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 0);
  EXPECT_EQ(Panel::Integer(panel.panel(), "adminAccountMode"), 1);
  EXPECT_EQ(Panel::Text(panel.panel(), "adminInputUserID"), "desk-3");
  panel.show();
  EXPECT_EQ(Panel::Integer(panel.model(), "hueGuardMode"), 0);
  ASSERT_TRUE(panel.Save());
  EXPECT_EQ(panel.Setting("JBAManageTypeListTicketKey"), "1");
  EXPECT_EQ(panel.Setting("JBAAdminUserIDListCtrlTicket"), "2");
  EXPECT_EQ(panel.Setting("JBAAdminUserIDTextEditTicket"), "desk-3");
}

struct ChoiceCase {
  const char* label;
  const char* stored;  // nullptr: the key is missing
  long long mode;      // hueGuardMode restored
};

class StoredModeTest : public PanelTest, public ::testing::WithParamInterface<ChoiceCase> {};

// A value that names neither mode restores user mode rather than a mode the filter does not know.
TEST_P(StoredModeTest, RestoresAModeOfThePanel) {
  const ChoiceCase& c = GetParam();
  SettingList settings;
  if (c.stored != nullptr) settings.push_back({"JBAManageTypeListTicketKey", c.stored});
  Panel panel(PanelSetup{"", settings});
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), c.mode);
  // The setting is already corrected without a save: "3" restores mode 1 and is rewritten as "2".
  EXPECT_EQ(panel.Setting("JBAManageTypeListTicketKey"), std::to_string(c.mode + 1));
}

// The leading number decides: "1x" is read as 1 and gives administrator mode, while 0, 3 and text
// with no number fall back to user mode, just like a missing key.
INSTANTIATE_TEST_SUITE_P(Table, StoredModeTest,
                         ::testing::Values(ChoiceCase{"missing", nullptr, 1}, ChoiceCase{"admin", "1", 0},
                                           ChoiceCase{"user", "2", 1}, ChoiceCase{"leadingNumber", "1x", 0},
                                           ChoiceCase{"zero", "0", 1}, ChoiceCase{"three", "3", 1},
                                           ChoiceCase{"text", "abc", 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// Each byte is written as a slash and its decimal code: s is 115, a is 97 and the comma 44.
// "ops/1" has no comma and is stored the same way, its slash as /47, so a slash in the text cannot
// be taken for a separator. Both PPDs give the same form.
TEST_F(PanelTest, GroupIDWithACommaTravelsInSlashDecimalFormAndReadsBack) {
  for (const char* lines : {"", kUtf8Printer}) {
    SCOPED_TRACE(*lines ? "UTF-8 printer" : "default encoding");
    Panel panel(PanelSetup{lines});
    panel.show();
    Panel::Set(panel.model(), "userGroupID", "sales,east");
    Panel::Set(panel.model(), "adminGroupID", "ops/1");
    ASSERT_TRUE(panel.Save());
    EXPECT_EQ(panel.Setting("JBAGroupIDTextEditTicket"), "/115/97/108/101/115/44/101/97/115/116");
    EXPECT_EQ(panel.Setting("JBAAdminGroupIDTextEditTicket"), "/111/112/115/47/49");

    Panel next(PanelSetup{lines, {{"JBAGroupIDTextEditTicket", *panel.Setting("JBAGroupIDTextEditTicket")},
                                  {"JBAAdminGroupIDTextEditTicket", *panel.Setting("JBAAdminGroupIDTextEditTicket")}}});
    EXPECT_EQ(Panel::Text(next.panel(), "userGroupID"), "sales,east");
    EXPECT_EQ(Panel::Text(next.panel(), "adminGroupID"), "ops/1");
  }
}

TEST_F(PanelTest, TextsThePrintersEncodingCannotCarryAreLeftOut) {
  // ISO 8859-1 has no euro sign: the key keeps what the print settings held.
  Panel panel(PanelSetup{"*ZTPrinterLanguageEncoding: \"ISOLatin1\"\n", {{"JBAUserIDTextEditTicket", "before"}}});
  panel.show();
  Panel::Set(panel.model(), "userInputUserID", "caf\xC3\xA9");
  ASSERT_TRUE(panel.Save());
  EXPECT_EQ(panel.Setting("JBAUserIDTextEditTicket"), "caf\xC3\xA9");
  // Starts after the first save, so the message compared below comes from the refused text alone.
  testing::internal::CaptureStderr();
  // The literal is split because a hex escape takes as many digits as follow; joined, the 5 would
  // become part of the last one.
  Panel::Set(panel.model(), "userInputUserID", "\xE2\x82\xAC" "5");
  // Save still succeeds; only this one key is passed over and keeps the text of the previous save,
  // not the "before" it began with.
  ASSERT_TRUE(panel.Save());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CopyEncodedString : CFStringGetCString failed.\n");
  EXPECT_EQ(panel.Setting("JBAUserIDTextEditTicket"), "caf\xC3\xA9");
}

TEST_F(PanelTest, PasswordsAreScrambledAndAnEmptyOneStaysEmpty) {
  Panel panel(PanelSetup{kUtf8Printer});
  panel.show();
  Panel::Set(panel.model(), "userPassword", "4711");
  Panel::Set(panel.model(), "adminPassword", "");
  ASSERT_TRUE(panel.Save());
  // Compared with the helper's own scrambling of the same bytes; the empty password beside it is
  // stored as an empty text, not as a scrambled one.
  EXPECT_EQ(panel.Setting("JBAUserPasswordTextEditTicket"), Scrambled("4711"));
  EXPECT_EQ(panel.Setting("JBAAdminUserPasswordTextEditTicket"), "");

  // Read back; an empty stored password does not descramble and leaves the property as it was.
  Panel next(PanelSetup{kUtf8Printer, {{"JBAUserPasswordTextEditTicket", Scrambled("4711")},
                                       {"JBAAdminUserPasswordTextEditTicket", ""}}});
  EXPECT_EQ(Panel::Text(next.panel(), "userPassword"), "4711");
  Panel::Set(next.panel(), "adminPassword", "kept");
  next.SetSetting("JBAAdminUserPasswordTextEditTicket", "");
  // The space and the exclamation mark are outside the base64 alphabet, so this value cannot be
  // decoded. Restore still returns true and the password read earlier stays.
  next.SetSetting("JBAUserPasswordTextEditTicket", "not base64!");
  EXPECT_TRUE(next.Restore());
  EXPECT_EQ(Panel::Text(next.panel(), "adminPassword"), "kept");
  EXPECT_EQ(Panel::Text(next.panel(), "userPassword"), "4711");
}

// Puts other values in force first, then removes their keys, to show that a missing key resets the
// property instead of leaving it as it was.
TEST_F(PanelTest, RestoringMissingKeysGivesTheInitialValues) {
  Panel panel(PanelSetup{"", {{"JBAManageTypeListTicketKey", "1"}, {"JBAGroupIDTextEditTicket", "g"},
                              {"JBAUserIDTextEditTicket", "u"}, {"JBAUserIDListCtrlTicket", "2"}}});
  EXPECT_EQ(Panel::Text(panel.panel(), "userGroupID"), "g");
  // A null value removes the key, which SetSetting with an empty text would not do.
  PMPrintSettingsSetValue(panel.settings(), NSString::stringWithUTF8(AccountingKey("JBAGroupIDTextEditTicket")),
                          nullptr, false);
  PMPrintSettingsSetValue(panel.settings(), NSString::stringWithUTF8(AccountingKey("JBAUserIDTextEditTicket")),
                          nullptr, false);
  PMPrintSettingsSetValue(panel.settings(), NSString::stringWithUTF8(AccountingKey("JBAUserIDListCtrlTicket")),
                          nullptr, false);
  PMPrintSettingsSetValue(panel.settings(), NSString::stringWithUTF8(AccountingKey("JBAManageTypeListTicketKey")),
                          nullptr, false);
  EXPECT_TRUE(panel.Restore());
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 1);
  EXPECT_EQ(Panel::Text(panel.panel(), "userGroupID"), "");
  EXPECT_EQ(Panel::Text(panel.panel(), "userInputUserID"), "UnknownUser");
  EXPECT_EQ(Panel::Integer(panel.panel(), "userAccountMode"), 0);
  // The login names are always the current user's.
  EXPECT_EQ(Panel::Text(panel.panel(), "userLoginUserID"), CurrentUserName());
}

// Save reports that there is nowhere to write, while Restore counts as success and leaves the
// initial values of user mode.
TEST_F(PanelTest, WithoutPrintSettingsNothingIsWrittenOrChanged) {
  PanelSetup setup;
  setup.printSettings = false;
  Panel panel(setup);
  EXPECT_FALSE(panel.Save());
  EXPECT_TRUE(panel.Restore());
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 1);
  EXPECT_EQ(Panel::Text(panel.panel(), "userInputUserID"), "UnknownUser");
}

TEST_F(PanelTest, ComputerNameIsWrittenEncodedWhenThereIsOne) {
  {
    // The inner block ends the override of ZT_MACHINE_INFO, so the panel made after it sees the
    // fixture's missing file again.
    const std::filesystem::path info = prefs_.path() / "machine-info";
    std::ofstream(info) << "PRETTY_HOSTNAME=\"Ann's Mac\"\n";
    ScopedEnv machine("ZT_MACHINE_INFO", info.c_str());
    Panel panel(PanelSetup{kUtf8Printer});
    const SettingList all = panel.Settings();
    ASSERT_GE(all.size(), 4u);
    // The computer name comes fourth, after version, host name and address, and in the
    // slash-decimal form: A is 65, n is 110 and the apostrophe 39.
    EXPECT_EQ(all[3], std::make_pair(AccountingKey("JBAMacHostNameStringTicket"),
                                     std::string("/65/110/110/39/115/32/77/97/99")));
  }
  // Without one the key is not written at all.
  Panel none;
  EXPECT_EQ(none.Setting("JBAMacHostNameStringTicket"), std::nullopt);
}

// The view edits the model; Save copies the model into the panel and writes the settings. Until
// then the panel keeps its old mode.
TEST_F(PanelTest, EditsInTheViewReachThePrintSettingsOnSave) {
  Panel panel(PanelSetup{kUtf8Printer});
  panel.show();
  ASSERT_TRUE(ns_cast<NSPopUpButton>(panel.control("userAccountMode"))->userSelectItemAtIndex(1));
  ASSERT_TRUE(ns_cast<NSPopUpButton>(panel.control("hueGuardMode"))->userSelectItemAtIndex(0));
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 1) << "the panel changes on save only";
  ASSERT_TRUE(panel.Save());
  EXPECT_EQ(Panel::Integer(panel.panel(), "hueGuardMode"), 0);
  EXPECT_EQ(panel.Setting("JBAManageTypeListTicketKey"), "1");
  EXPECT_EQ(panel.Setting("JBAUserIDListCtrlTicket"), "2");
  EXPECT_EQ(panel.Setting("JBAAdminUserIDListCtrlTicket"), "1");
  // willShow hands the panel's values to the model again.
  Panel::Set(panel.panel(), "hueGuardMode", 1);
  // The panel's value was changed without the model's knowledge, so the pop-up moves from 0 to 1
  // only through this call.
  panel.panel()->willShow();
  EXPECT_EQ(ns_cast<NSPopUpButton>(panel.control("hueGuardMode"))->indexOfSelectedItem(), 1);
}

// A password typed in a dialog is scrambled in the print settings and the stored defaults, starred
// in the summary, and written to no log.
TEST_F(PanelTest, TypedPasswordsAppearNowhereInPlainText) {
  const std::string secret = "Zq7Secret";
  // Both captures begin before the panel exists and are read after the inner block has destroyed
  // it, so output from its making and closing is searched as well.
  LogCapture log;
  testing::internal::CaptureStderr();
  {
    Panel panel(PanelSetup{std::string(kUtf8Printer) + "*ZTJAUsePassword: True\n"});
    panel.show();
    ModalScript modal;
    modal.Then([&](NSWindow*) { EXPECT_TRUE(panel.field("userPassword")->userEditText(NSString::stringWithUTF8(secret))); });
    modal.Then([&](NSWindow*) { ns_cast<NSButton>(panel.control("userOK"))->performClick(nullptr); });
    panel.Send(panel.controller(), "setDetailedSettings:");
    // Checks first that the password did reach the model; otherwise the searches below would pass
    // with nothing to find.
    ASSERT_EQ(Panel::Text(panel.model(), "userPassword"), secret);
    // Stores the defaults while the password is in force, so that the search of the preference
    // files at the end has something to bear on.
    panel.Send(panel.controller(), "saveToPreferences:");
    ASSERT_TRUE(panel.Save());
    EXPECT_EQ(panel.Setting("JBAUserPasswordTextEditTicket"), Scrambled(secret));
    for (const auto& [key, value] : panel.Settings()) EXPECT_EQ(value.find(secret), std::string::npos) << key;
    for (const std::string& line : panel.Summary()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(panel.Summary().back(), "Password: *********");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(secret), std::string::npos) << err;
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  // Both files are read, so it makes no difference which of them the defaults went to.
  for (const std::filesystem::path& file : {SharedPreferences(), UserPreferences()}) {
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(secret), std::string::npos) << file;
  }
}

// ---- Summary ----------------------------------------------------------------------------------

struct SummaryCase {
  const char* label;
  SettingList settings;
  std::vector<std::string> lines;
};

class SummaryTest : public PanelTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTest, LinesInDisplayOrder) {
  Panel panel(PanelSetup{kUtf8Printer, GetParam().settings});
  std::vector<std::string> expected = GetParam().lines;
  for (std::string& line : expected) {
    // The table cannot hold the name, which is known only at run time, so a marker line is
    // replaced here.
    if (line == "User ID: <login>") line = "User ID: " + CurrentUserName();
  }
  EXPECT_EQ(panel.Summary(), expected);
}

// Lines for empty values are left out: a specified user ID that is empty gives no "User ID" line,
// and no password gives no "Password" line. "abcde" shows as five stars. In administrator mode the
// user set's "sales" and its password must not appear.
INSTANTIATE_TEST_SUITE_P(
    Table, SummaryTest,
    ::testing::Values(
        SummaryCase{"freshDialog", {}, {"Accounting mode: User mode", "Job owner: Login name", "User ID: <login>"}},
        SummaryCase{"userModeEmptySpecifiedID",
                    {{"JBAUserIDListCtrlTicket", "2"}, {"JBAUserIDTextEditTicket", ""}},
                    {"Accounting mode: User mode", "Job owner: Specified user ID"}},
        SummaryCase{"userModeFull",
                    {{"JBAUserIDListCtrlTicket", "2"}, {"JBAUserIDTextEditTicket", "acct-7"},
                     {"JBAGroupIDTextEditTicket", "sales"}, {"JBAUserPasswordTextEditTicket", Scrambled("abcde")}},
                    {"Accounting mode: User mode", "Group ID: sales", "Job owner: Specified user ID",
                     "User ID: acct-7", "Password: *****"}},
        // The set in force only: administrator mode shows the administrator set.
        SummaryCase{"adminModeLoginName",
                    {{"JBAManageTypeListTicketKey", "1"}, {"JBAAdminGroupIDTextEditTicket", "ops"},
                     {"JBAGroupIDTextEditTicket", "sales"}, {"JBAUserPasswordTextEditTicket", Scrambled("abcde")}},
                    {"Accounting mode: Administrator mode", "Group ID: ops", "Job owner: Login name",
                     "User ID: <login>"}}),
    [](const auto& info) { return std::string(info.param.label); });

// With group and password present there are five lines: mode, group, job owner, user ID and
// password. The printer's table renames the second to "Department ID" and the last to "PIN"; the
// fatal size check has to precede the indexing.
TEST_F(PanelTest, SummaryComesFromThePrinterSpecificTableFirst) {
  Panel panel(PanelSetup{"*ZTLocalizableFileIndex: \"2\"\n",
                         {{"JBAGroupIDTextEditTicket", "d-12"}, {"JBAUserPasswordTextEditTicket", Scrambled("1234")}}});
  const std::vector<std::string> lines = panel.Summary();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Department ID: d-12");
  EXPECT_EQ(lines[4], "PIN: ****");
  EXPECT_EQ(lines[0], "Accounting mode: User mode") << "keys the printer's table lacks come from the default";
  EXPECT_EQ(panel.panel()->panelName()->utf8(), "Job Accounting");
}

// ---- Interface file and help ------------------------------------------------------------------

struct NibCase {
  const char* label;
  const char* ppdLines;
  const char* present;  // a control only the expected file has
  const char* absent;
};

class InterfaceFileTest : public PanelTest, public ::testing::WithParamInterface<NibCase> {};

TEST_P(InterfaceFileTest, TheFileThePpdNames) {
  const NibCase& c = GetParam();
  Panel panel(PanelSetup{c.ppdLines});
  LogCapture log;
  NSView* view = panel.view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(panel.view(), view) << "loaded once";
  // Searched directly, not through control(), which would record a failure for the control that
  // has to be absent.
  EXPECT_NE(zplat::findViewWithIdentifier(view, c.present), nullptr);
  EXPECT_EQ(zplat::findViewWithIdentifier(view, c.absent), nullptr);
}

// The two controls swap roles between the files, so each case proves which file was loaded and
// which was not. A name with a path falls back to the default file instead of being followed.
INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceFileTest,
    ::testing::Values(NibCase{"default", "", "saveDefaults", "managedNote"},
                      NibCase{"named", "*ZTHueGuardNibName: \"JobAuthenticationManaged\"\n", "managedNote",
                              "saveDefaults"},
                      // A path is no name of this bundle's files.
                      NibCase{"path", "*ZTHueGuardNibName: \"../../JobAuthenticationManaged\"\n", "saveDefaults",
                              "managedNote"}),
    [](const auto& info) { return std::string(info.param.label); });

// A plain name that fits no file does not fall back to the default one: there is no view, and with
// it no controller or model. The panel keeps working without them and still saves user mode as
// "2".
TEST_F(PanelTest, MissingInterfaceFileGivesNoViewAndLeavesNothing) {
  Panel panel(PanelSetup{"*ZTHueGuardNibName: \"NoSuchFile\"\n"});
  LogCapture log;
  EXPECT_EQ(panel.view(), nullptr);
  EXPECT_EQ(panel.controller(), nullptr);
  EXPECT_EQ(panel.model(), nullptr);
  EXPECT_EQ(panel.view(), nullptr) << "tried again";
  EXPECT_TRUE(panel.panel()->shouldShowHelp()) << "the dialog's own help without the panel's";
  ASSERT_TRUE(panel.Save());  // the panel's own values
  EXPECT_EQ(panel.Setting("JBAManageTypeListTicketKey"), "2");
}

TEST_F(PanelTest, ControllerGetsBundlePrinterAndPpd) {
  Panel panel(PanelSetup{"", {}, "queue-7"});
  panel.show();
  EXPECT_EQ(Panel::Text(panel.controller(), "printerID"), "queue-7");
  Ref<NSObject> bundle = panel.controller()->valueForKey("bundle");
  EXPECT_EQ(bundle.get(), Panel::Bundle());
  EXPECT_FALSE(zplat::unboxBool(panel.panel()->valueForKey("isMeterixSupported")));
  // The line that turns on passwords in the dialogs also sets this flag on the panel, before any
  // view is loaded.
  Panel meterix(PanelSetup{"*ZTJAUsePassword: True\n"});
  EXPECT_TRUE(zplat::unboxBool(meterix.panel()->valueForKey("isMeterixSupported")));
}

TEST_F(PanelTest, ShownViewIsLocalised) {
  Panel panel(PanelSetup{"*ZTLocalizableFileIndex: \"2\"\n"});
  panel.show();
  EXPECT_EQ(panel.field("modeLabel")->stringValue()->utf8(), "Accounting mode:");
  EXPECT_EQ(ns_cast<NSButton>(panel.control("settings"))->title()->utf8(), "Account Settings…");
  // The login name sits in a text field just as the label does, so localising must tell the two
  // apart and leave this one alone.
  EXPECT_EQ(panel.field("userLoginUserID")->stringValue()->utf8(), CurrentUserName()) << "values stay as they are";
}

// The panel's help page: from 10.6 on inside the help folder, before that at the top of the book
// (the test runs again under ZT_KERNEL_RELEASE=9.8.0).
TEST_F(PanelTest, HelpButtonOpensThePanelsPage) {
  Panel panel;
  // Without a view the answer is true, which leaves help to the print dialog. The capture starts
  // only afterwards, so this call adds nothing to the count.
  EXPECT_TRUE(panel.panel()->shouldShowHelp()) << "no view yet";
  panel.show();
  HelpCapture help;
  // With a view the answer is false because the call itself opens the panel's page. The button's
  // click opens it again, which makes the two pages expected below.
  EXPECT_FALSE(panel.panel()->shouldShowHelp());
  ns_cast<NSButton>(panel.control("help"))->performClick(nullptr);
  // Kernel release 9.8.0 gives minor version 5 and the first path; from 10 on it is the second.
  const std::string page = MinorSystemVersion() <= 5 ? "/JobAccountHelp/JBA.html"
                                                     : "/JobAccountHelp/ZentroJobAccountHelp/JBA.html";
  ASSERT_EQ(help.pages().size(), 2u);
  for (const std::string& opened : help.pages()) {
    EXPECT_TRUE(opened.size() >= page.size() && opened.compare(opened.size() - page.size(), page.size(), page) == 0)
        << opened;
  }
}

}  // namespace
}  // namespace zt::test
