// The two settings dialogs: what the fields let the user type, the check on confirmation with its
// one alert, Cancel and the defaults button, the password limits of the PPD and the help pages.
#include <fstream>

#include "AccountingPanelHarness.h"

namespace zt::test {
namespace {

using Panel = AccountingPanel;

class DialogTest : public AccountingTest {
 protected:
  // Everybody may open the administrator dialog in these tests.
  void SetUp() override {
    // The base sets ZT_GROUP_FILE to a file that does not exist, so it has to run first; the other
    // way round it would undo the override made here.
    AccountingTest::SetUp();
    const std::filesystem::path file = prefs_.path() / "group";
    // The fields are group name, password, group number and members; the name must match
    // ZT_ADMIN_GROUP. The unnamed stream closes at the end of the statement, so the file is
    // complete before a panel reads it.
    std::ofstream(file) << "admin:x:80:" << CurrentUserName() << "\n";
    groups_.reset();
    groups_.emplace("ZT_GROUP_FILE", file.c_str());
  }

  // Opens the dialog of the mode and runs the steps in it.
  static void Open(Panel& panel, ModalScript& modal, long long mode) {
    // Mode 0 opens the administrator dialog and mode 1 the user dialog. The steps must be queued
    // on the script beforehand, since Send returns only after the dialog has run them. Each
    // opening needs a ModalScript of its own, or the count of windows would exceed one.
    Panel::Set(panel.model(), "hueGuardMode", mode);
    panel.Send(panel.controller(), "setDetailedSettings:");
    EXPECT_EQ(modal.windows().size(), 1u) << "one dialog ran";
  }
  static void Click(Panel& panel, const char* button) { ns_cast<NSButton>(panel.control(button))->performClick(nullptr); }
};

// ---- Confirmation -------------------------------------------------------------------------------

struct ValidationCase {
  const char* label;
  const char* ppdLines;
  const char* groupID;
  // 0 takes the login name as job owner, 1 the specified user ID, which then must not be empty.
  long long accountMode;
  const char* inputUserID;
  const char* password;
  const char* alert;  // nullptr: accepted, the dialog closes
};

class ValidationTest : public DialogTest, public ::testing::WithParamInterface<ValidationCase> {};

// Fills the model directly rather than by typing, because the fields themselves refuse some of
// these values, such as a password of 13 characters. The same table runs against both sets, which
// must follow the same rules.
TEST_P(ValidationTest, OneAlertAtMostAndTheDialogStaysOpenOnRefusal) {
  const ValidationCase& c = GetParam();
  for (const char* set : {"admin", "user"}) {
    SCOPED_TRACE(set);
    Panel panel(PanelSetup{c.ppdLines});
    panel.show();
    NSObject* model = panel.model();
    // Model keys and control identifiers share this prefix: "admin" gives "adminGroupID" in the
    // model and "adminOK" for the button.
    const std::string prefix = set;
    Panel::Set(model, (prefix + "GroupID").c_str(), c.groupID);
    Panel::Set(model, (prefix + "AccountMode").c_str(), c.accountMode);
    Panel::Set(model, (prefix + "InputUserID").c_str(), c.inputUserID);
    Panel::Set(model, (prefix + "Password").c_str(), c.password);

    AlertCapture alerts;
    ModalScript modal;
    bool stillOpen = false;
    modal.Then([&](NSWindow*) { Click(panel, (prefix + "OK").c_str()); });
    // This second step is reached only if the click on OK left the dialog running, so the flag
    // tells a refusal from a close.
    modal.Then([&](NSWindow*) { stillOpen = true; });
    Open(panel, modal, prefix == "admin" ? 0 : 1);

    if (c.alert == nullptr) {
      // The streamed text is evaluated only on failure, when the list has an entry, so index 0 is
      // not read from an empty list.
      EXPECT_TRUE(alerts.alerts().empty()) << alerts.alerts()[0].message;
      EXPECT_FALSE(stillOpen);
    } else {
      ASSERT_EQ(alerts.alerts().size(), 1u);
      EXPECT_EQ(alerts.alerts()[0].message, c.alert);
      EXPECT_EQ(alerts.alerts()[0].informative, "");
      EXPECT_EQ(alerts.alerts()[0].buttons, std::vector<std::string>{"OK"});
      EXPECT_TRUE(stillOpen);
    }
    EXPECT_EQ(Panel::Text(model, (prefix + "Password").c_str()), c.password) << "the values stay as they are";
  }
}

constexpr char kWarning32[] = "Enter a user ID, or choose the login name as the job owner.";
constexpr char kWarning35[] = "The group ID cannot consist of spaces only.";

// Empty passwords and groups pass; the limits count only once something is entered. With the
// default limits of 4 to 12, three characters fail, twelve pass and thirteen fail, while "4,8" in
// the PPD changes the range quoted in the alert. The table file index 2 swaps the wording to "PIN"
// and "digits". Labels become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidationTest,
    ::testing::Values(
        ValidationCase{"emptyValuesPass", "", "", 0, "", "", nullptr},
        ValidationCase{"loginNameNeedsNoUserID", "", "sales", 0, "", "abcd", nullptr},
        ValidationCase{"spacesOnlyGroup", "", "   ", 0, "x", "", kWarning35},
        ValidationCase{"groupWithSpacesAround", "", " a ", 0, "x", "", nullptr},
        ValidationCase{"passwordTooShort", "", "", 0, "x", "abc", "The password must be 4 to 12 characters long."},
        ValidationCase{"passwordTooLong", "", "", 0, "x", "abcdefghijklm", "The password must be 4 to 12 characters long."},
        ValidationCase{"passwordLongest", "", "", 0, "x", "abcdefghijkl", nullptr},
        ValidationCase{"printersLimits", "*ZTJAPasswdLimit: \"4,8\"\n", "", 0, "x", "abc",
                       "The password must be 4 to 8 characters long."},
        ValidationCase{"limitWithType", "*ZTJAPasswdLimit: \"Byte,6,10\"\n", "", 0, "x", "abcde",
                       "The password must be 6 to 10 characters long."},
        ValidationCase{"printersTable", "*ZTLocalizableFileIndex: \"2\"\n*ZTJAPasswdLimit: \"4,8\"\n", "", 0, "x", "12",
                       "The PIN must be 4 to 8 digits long."},
        ValidationCase{"specifiedUserIDMissing", "", "", 1, "", "ab", kWarning32},
        ValidationCase{"specifiedUserIDGiven", "", "", 1, "acct-7", "abcd", nullptr},
        // One alert names one problem: the user ID before the password before the group.
        ValidationCase{"allThreeWrong", "", "  ", 1, "", "ab", kWarning32},
        ValidationCase{"groupAndPasswordWrong", "", "  ", 0, "", "ab", "The password must be 4 to 12 characters long."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DialogTest, ConfirmKeepsWhatWasTyped) {
  Panel panel(PanelSetup{"*ZTJAUsePassword: True\n"});
  panel.show();
  ModalScript modal;
  modal.Then([&](NSWindow*) {
    // This is the pop-up inside the dialog; "userAccountMode" further down is the one in the
    // panel's view. Both follow the model's userAccountMode, so the choice made here must show
    // there.
    EXPECT_TRUE(ns_cast<NSPopUpButton>(panel.control("userDialogAccountMode"))->userSelectItemAtIndex(1));
  });
  modal.Then([&](NSWindow*) { EXPECT_TRUE(panel.field("userInputUserID")->userEditText(NSSTR("acct-7"))); });
  modal.Then([&](NSWindow*) { EXPECT_TRUE(panel.field("userGroupID")->userEditText(NSSTR("sales"))); });
  modal.Then([&](NSWindow*) { EXPECT_TRUE(panel.field("userPassword")->userEditText(NSSTR("4711"))); });
  modal.Then([&](NSWindow*) { Click(panel, "userOK"); });
  Open(panel, modal, 1);
  NSObject* model = panel.model();
  EXPECT_EQ(Panel::Integer(model, "userAccountMode"), 1);
  EXPECT_EQ(Panel::Text(model, "userInputUserID"), "acct-7");
  EXPECT_EQ(Panel::Text(model, "userGroupID"), "sales");
  EXPECT_EQ(Panel::Text(model, "userPassword"), "4711");
  EXPECT_EQ(ns_cast<NSPopUpButton>(panel.control("userAccountMode"))->indexOfSelectedItem(), 1)
      << "the panel's own choice shows the same model";
  EXPECT_FALSE(ns_cast<NSWindow>(panel.dialogController("userController")->valueForKey("detailedSettingPanel"))->isVisible());
}

// Cancel goes back to the values held when the dialog opened, past both the typed edit and the
// defaults: the group runs from "g1" to "edited" to empty and ends as "g1" again.
TEST_F(DialogTest, CancelAfterDefaultsBringsBackTheValuesOfTheOpening) {
  for (const char* set : {"admin", "user"}) {
    SCOPED_TRACE(set);
    const std::string prefix = set;
    Panel panel(PanelSetup{"*ZTJAUsePassword: True\n"});
    panel.show();
    NSObject* model = panel.model();
    Panel::Set(model, (prefix + "GroupID").c_str(), "g1");
    Panel::Set(model, (prefix + "AccountMode").c_str(), 1);
    Panel::Set(model, (prefix + "InputUserID").c_str(), "id1");
    Panel::Set(model, (prefix + "Password").c_str(), "pw12");

    ModalScript modal;
    modal.Then([&](NSWindow*) { EXPECT_TRUE(panel.field(prefix + "GroupID")->userEditText(NSSTR("edited"))); });
    modal.Then([&](NSWindow*) { Click(panel, (prefix + "Defaults").c_str()); });
    // The defaults go straight into the model while the dialog is still open, and the field on
    // screen shows them too.
    modal.Then([&](NSWindow*) {
      EXPECT_EQ(Panel::Text(model, (prefix + "GroupID").c_str()), "");
      EXPECT_EQ(Panel::Integer(model, (prefix + "AccountMode").c_str()), 0);
      EXPECT_EQ(Panel::Text(model, (prefix + "InputUserID").c_str()), "UnknownUser");
      EXPECT_EQ(Panel::Text(model, (prefix + "Password").c_str()), "");
      EXPECT_EQ(panel.field(prefix + "InputUserID")->stringValue()->utf8(), "UnknownUser");
    });
    modal.Then([&](NSWindow*) { Click(panel, (prefix + "Cancel").c_str()); });
    // Runs only if the dialog is still up after Cancel, which makes reaching it the failure.
    modal.Then([&](NSWindow*) { ADD_FAILURE() << "Cancel closes the dialog"; });
    Open(panel, modal, prefix == "admin" ? 0 : 1);
    EXPECT_EQ(Panel::Text(model, (prefix + "GroupID").c_str()), "g1");
    EXPECT_EQ(Panel::Integer(model, (prefix + "AccountMode").c_str()), 1);
    EXPECT_EQ(Panel::Text(model, (prefix + "InputUserID").c_str()), "id1");
    EXPECT_EQ(Panel::Text(model, (prefix + "Password").c_str()), "pw12");
    // The other set was never touched.
    const std::string other = prefix == "admin" ? "user" : "admin";
    // Still the initial value, so neither Defaults nor Cancel spilled over into the other set.
    EXPECT_EQ(Panel::Text(model, (other + "InputUserID").c_str()), "UnknownUser");
  }
}

// ---- What the fields accept --------------------------------------------------------------------

struct TypingCase {
  const char* label;
  const char* ppdLines;
  const char* field;
  std::string accepted;  // typed after the refused text, and kept
  std::string refused;   // leaves the field as it was
};

class TypingTest : public DialogTest, public ::testing::WithParamInterface<TypingCase> {};

// Types the accepted text first, then the refused one, and expects the first to remain: a refusal
// drops the whole edit rather than cutting it to fit.
TEST_P(TypingTest, FieldRefusesWhatTheDialogWouldReject) {
  const TypingCase& c = GetParam();
  Panel panel(PanelSetup{c.ppdLines});
  panel.show();
  ModalScript modal;
  modal.Then([&](NSWindow*) {
    NSTextField* field = panel.field(c.field);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->userEditText(NSString::stringWithUTF8(c.accepted))) << c.accepted;
    EXPECT_FALSE(field->userEditText(NSString::stringWithUTF8(c.refused))) << c.refused;
    EXPECT_EQ(field->stringValue()->utf8(), c.accepted);
  });
  Open(panel, modal, 1);
}

// The length cases go one past the limit, with 13 characters against 12 or 33 against 32. A scope
// lists pairs of first and last character codes: "48,57,65,70" allows 0 to 9 and A to F, so "09AF"
// is kept and "09AG" is not, G being 71. Group and user ID take ISO 8859-1 text, which has
// accented Latin letters but no euro sign.
INSTANTIATE_TEST_SUITE_P(
    Table, TypingTest,
    ::testing::Values(
        TypingCase{"passwordTwelve", "", "userPassword", "abcdefghijk~", "abcdefghijklm"},
        TypingCase{"passwordPrintableAscii", "", "userPassword", "a b!", "caf\xC3\xA9"},
        TypingCase{"passwordLimitEight", "*ZTJAPasswdLimit: \"4,8\"\n", "userPassword", "abcdefgh", "abcdefghi"},
        TypingCase{"passwordDigitsOnly", "*ZTJAPasswdScope: \"48,57\"\n", "userPassword", "0123456789", "12a4"},
        TypingCase{"passwordDigitsAndLimit", "*ZTJAPasswdLimit: \"4,8\"\n*ZTJAPasswdScope: \"48,57\"\n",
                   "userPassword", "12345678", "123456789"},
        TypingCase{"passwordTwoScopes", "*ZTJAPasswdScope: \"48,57,65,70\"\n", "userPassword", "09AF", "09AG"},
        TypingCase{"groupThirtyTwo", "", "userGroupID", std::string(32, 'g'), std::string(33, 'g')},
        TypingCase{"groupLatin1", "", "adminGroupID", "caf\xC3\xA9", "\xE2\x82\xAC"},
        TypingCase{"userIDThirtyTwo", "", "userInputUserID", std::string(32, 'u'), std::string(33, 'u')},
        TypingCase{"userIDLatin1", "", "userInputUserID", "M\xC3\xBCller", "\xE2\x82\xAC"}),
    [](const auto& info) { return std::string(info.param.label); });

// PPD values that have no sound reading leave the built-in limits and characters.
struct MalformedCase {
  const char* label;
  const char* ppdLines;
  unsigned long long minLength, maxLength;
  const char* log;  // the line that says the value was ignored, or nullptr
};

class MalformedPpdTest : public DialogTest, public ::testing::WithParamInterface<MalformedCase> {};

// A limit or scope that cannot be read is dropped as a whole, with one log line, and the defaults
// stay: 4 to 12 characters, spaces and punctuation included.
TEST_P(MalformedPpdTest, KeepsTheBuiltInLimits) {
  const MalformedCase& c = GetParam();
  Panel panel(PanelSetup{c.ppdLines});
  panel.show();
  // Capturing starts after show(), so the lines compared below are those written from the opening
  // of the dialog on.
  LogCapture log;
  ModalScript modal;
  modal.Then([&](NSWindow*) {
    NSObject* dialog = panel.dialogController("userController");
    EXPECT_EQ(Panel::Integer(dialog, "minPwdLength"), static_cast<long long>(c.minLength));
    EXPECT_EQ(Panel::Integer(dialog, "maxPwdLength"), static_cast<long long>(c.maxLength));
    NSTextField* field = panel.field("userPassword");
    // Ten characters with a space and an exclamation mark: within 4 to 12, yet a digits-only scope
    // would refuse them.
    EXPECT_TRUE(field->userEditText(NSSTR("Pass word!"))) << "the built-in characters";
  });
  modal.Then([&](NSWindow*) { Click(panel, "userCancel"); });
  Open(panel, modal, 1);
  if (c.log != nullptr) {
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.log});
  } else {
    EXPECT_TRUE(log.lines().empty());
  }
}

// In "48,57,65" the first pair is complete, yet the unpaired 65 voids the entire scope. An empty
// value counts as malformed and is logged, whereas a missing attribute is silent.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedPpdTest,
    ::testing::Values(
        MalformedCase{"noAttributes", "", 4, 12, nullptr},
        MalformedCase{"limitOneItem", "*ZTJAPasswdLimit: \"8\"\n", 4, 12,
                      "DetailedSettingController - ZTJAPasswdLimit \"8\" ignored."},
        MalformedCase{"limitEmpty", "*ZTJAPasswdLimit: \"\"\n", 4, 12,
                      "DetailedSettingController - ZTJAPasswdLimit \"\" ignored."},
        MalformedCase{"limitNegative", "*ZTJAPasswdLimit: \"-4,8\"\n", 4, 12,
                      "DetailedSettingController - ZTJAPasswdLimit \"-4,8\" ignored."},
        MalformedCase{"scopeOneItem", "*ZTJAPasswdScope: \"48\"\n", 4, 12,
                      "DetailedSettingController - ZTJAPasswdScope \"48\" ignored."},
        MalformedCase{"scopeOddItems", "*ZTJAPasswdScope: \"48,57,65\"\n", 4, 12,
                      "DetailedSettingController - ZTJAPasswdScope \"48,57,65\" ignored."},
        MalformedCase{"scopeEmpty", "*ZTJAPasswdScope: \"\"\n", 4, 12,
                      "DetailedSettingController - ZTJAPasswdScope \"\" ignored."},
        // 65568 is no code unit; read as one it would wrap round to 32, the space alone
        MalformedCase{"scopeBeyondCodeUnits", "*ZTJAPasswdScope: \"32,65568\"\n", 4, 12,
                      "DetailedSettingController - ZTJAPasswdScope \"32,65568\" ignored."}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Help ---------------------------------------------------------------------------------------

TEST_F(DialogTest, EachDialogOpensItsOwnHelpPage) {
  for (const auto& [mode, button, page] :
       {std::tuple<long long, const char*, const char*>{0, "adminHelp", "AdminModeDialog.html"},
        std::tuple<long long, const char*, const char*>{1, "userHelp", "UserModeDialog.html"}}) {
    Panel panel;
    panel.show();
    HelpCapture help;
    ModalScript modal;
    // Before C++20 a lambda cannot capture a structured binding by name, so the init-capture makes
    // a copy under the same name.
    modal.Then([&, button = button](NSWindow*) { Click(panel, button); });
    Open(panel, modal, mode);
    // A kernel release of 9 gives minor version 5 and the top-level folder; 10 gives 6 and the
    // inner one.
    const std::string expected =
        std::string(MinorSystemVersion() <= 5 ? "/JobAccountHelp/" : "/JobAccountHelp/ZentroJobAccountHelp/") + page;
    ASSERT_EQ(help.pages().size(), 1u) << page;
    // Only the end of the page's path is compared, as its start depends on where the bundle lies.
    // The size test comes first because the subtraction would wrap round for a shorter path.
    EXPECT_TRUE(help.pages()[0].size() > expected.size() &&
                help.pages()[0].compare(help.pages()[0].size() - expected.size(), expected.size(), expected) == 0)
        << help.pages()[0];
  }
}

}  // namespace
}  // namespace zt::test
