// The job-type controller and model behind the panel's controls: whether the printer can hold jobs,
// the flags and label colours of each job type, the input checkers on the three fields, the
// defaults, and the password between the model's plain text and the scrambled print setting.
#include <gtest/gtest.h>

#include "JobTypePanelHarness.h"

namespace {

using zt::test::HoldKey;
using zt::test::JobTypePanel;
using zt::test::PanelSetup;
using zt::test::Scrambled;

// Enough on its own to make a printer able to hold jobs, with no installable option in the PPD.
constexpr char kStorage[] = "*ZTPTSecurePrintDefault: True\n";

// A pick-one option with a default and three choices, as installable options are written.
std::string Option(const char* keyword, const char* defaultChoice) {
  // Option("Option2", "False") opens Option2 as a pick-one, writes "*DefaultOption2: False" and
  // lists True, False, None and HDD80. The default must be one of these four to name a listed
  // choice.
  std::string k = keyword;
  return "*OpenUI *" + k + "/" + k + ": PickOne\n*Default" + k + ": " + defaultChoice + "\n*" + k +
         " True/Installed: \"\"\n*" + k + " False/Not Installed: \"\"\n*" + k + " None/None: \"\"\n*" + k +
         " HDD80/80 GB Disk: \"\"\n*CloseUI: *" + k + "\n";
}

// Key-value coding takes objects, so the tests wrap their integers with this before setting them
// on a model.
Ref<NSNumber> Number(long long v) { return NSNumber::numberWithLongLong(v); }

// ---- Can the printer hold jobs --------------------------------------------------------------

struct StorageCase {
  // Becomes the suffix of the test's name, so it may hold only characters that GoogleTest accepts
  // there and must be unique in the table.
  const char* name;
  std::string ppdLines;
  bool canStore;
};

class StorageDecision : public ::testing::TestWithParam<StorageCase> {};

TEST_P(StorageDecision, FollowsOption2ThenZTHardDiskThenTheSecurePrintDefault) {
  JobTypePanel panel(PanelSetup{GetParam().ppdLines});
  ASSERT_NE(panel.show(), nullptr);
  // The flag is read from the model after the panel is shown.
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "canStore"), GetParam().canStore ? 1 : 0);
  // The job-type menu is usable exactly when the printer can hold jobs.
  auto* jobType = ns_cast<NSPopUpButton>(panel.control("jobType"));
  ASSERT_NE(jobType, nullptr);
  EXPECT_EQ(jobType->isEnabled(), GetParam().canStore);
}

// Any Option2 choice other than False or None means storage, as HDD80 shows. False or None keeps
// ZTHardDisk from being considered, but not the secure print default, which can still say yes.
// That default is matched by the start of its keyword, while its value must be exactly "True".
const StorageCase kStorageCases[] = {
    {"NothingSaysSo", "", false},
    {"Option2True", Option("Option2", "True"), true},
    {"Option2OtherChoice", Option("Option2", "HDD80"), true},
    {"Option2False", Option("Option2", "False"), false},
    {"Option2NoneBeatsZTHardDiskTrue", Option("Option2", "None") + Option("ZTHardDisk", "True"), false},
    {"Option2FalseBeatsZTHardDiskTrue", Option("Option2", "False") + Option("ZTHardDisk", "True"), false},
    {"ZTHardDiskTrue", Option("ZTHardDisk", "True"), true},
    {"ZTHardDiskFalse", Option("ZTHardDisk", "False"), false},
    {"ZTHardDiskNone", Option("ZTHardDisk", "None"), false},
    {"SecurePrintDefaultTrue", kStorage, true},
    {"SecurePrintDefaultFalse", "*ZTPTSecurePrintDefault: False\n", false},
    {"SecurePrintDefaultIsCaseSensitive", "*ZTPTSecurePrintDefault: true\n", false},
    {"SecurePrintDefaultByPrefix", "*ZTPTSecurePrintDefaultModel: True\n", true},
    {"SecurePrintDefaultAfterOption2False", Option("Option2", "False") + kStorage, true},
};

INSTANTIATE_TEST_SUITE_P(Table, StorageDecision, ::testing::ValuesIn(kStorageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StorageDecision, AMarkedChoiceOfTheJobDecidesToo) {
  JobTypePanel panel(PanelSetup{Option("ZTHardDisk", "False")});
  // cupsAddOption() allocates the list itself, so it starts from a null pointer and a count of
  // zero.
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("ZTHardDisk", "True", 0, &options);
  // The PPD's own default is False. Marking True before the panel is shown must win, so the
  // decision follows the marked choice and not the default line.
  cupsMarkOptions(panel.ppd(), count, options);
  // Marking changes the PPD's choices and does not need the list afterwards, so it can be freed
  // before the panel is shown.
  cupsFreeOptions(count, options);
  ASSERT_NE(panel.show(), nullptr);
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "canStore"), 1);
}

TEST(StorageDecision, WithoutAPpdThePrinterHoldsNothing) {
  // nullopt means no PPD at all, unlike "", which is a PPD without extra lines.
  JobTypePanel panel(PanelSetup{std::nullopt});
  ASSERT_NE(panel.show(), nullptr);
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "canStore"), 0);
}

TEST(StorageDecision, WithoutStorageTheJobTypeIsAlwaysNone) {
  // The stored type counts from one, so "5" stands for type 4 in the model. Without storage it
  // must come out as 0.
  JobTypePanel panel(PanelSetup{"", true,
                                {{HoldKey("PrintType"), "5"}, {HoldKey("PrintTypeUserName"), "bob"},
                                 {HoldKey("DocumentNameType"), "2"}}});
  ASSERT_NE(panel.show(), nullptr);
  NSObject* controller = panel.controller();
  EXPECT_EQ(JobTypePanel::Integer(controller, "printType"), 0);
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "printType"), 0) << "the restored type 4 was not ignored";

  // Even a model that holds another type answers 0 through the controller.
  panel.model()->setValue_forKey(Number(2), "printType");
  EXPECT_EQ(JobTypePanel::Integer(controller, "printType"), 0);
  ASSERT_TRUE(panel.Save());
  // Type 0 is written as "1". The save replaces the "5" the job came with, and the 2 in the model
  // does not get through either.
  EXPECT_EQ(panel.Setting(HoldKey("PrintType")), "1");
}

// ---- Flags and colours ----------------------------------------------------------------------

struct FlagCase {
  int printType;
  int documentNameType;
  // Expected flags. The label colours and the enabled state of the controls are derived from these
  // same three values.
  bool stored, secure, customName;
};

class JobTypeFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(JobTypeFlags, FollowTheJobTypeAndTheDocumentNameType) {
  const FlagCase& c = GetParam();
  JobTypePanel panel(PanelSetup{kStorage});
  ASSERT_NE(panel.show(), nullptr);
  NSObject* model = panel.model();
  model->setValue_forKey(Number(c.documentNameType), "documentNameType");
  model->setValue_forKey(Number(c.printType), "printType");

  EXPECT_EQ(JobTypePanel::Integer(model, "isStored"), c.stored);
  EXPECT_EQ(JobTypePanel::Integer(model, "isSecure"), c.secure);
  EXPECT_EQ(JobTypePanel::Integer(model, "isCustomDocName"), c.customName);
  // A label is black while its flag is on and light grey while it is off.
  auto colour = [](bool on) { return std::string(on ? "black" : "lightGray"); };
  // Independent of the job type: this label follows storage alone, which every row of the table
  // has.
  EXPECT_EQ(JobTypePanel::Colour(model, "canStoreColor"), "black");
  EXPECT_EQ(JobTypePanel::Colour(model, "isStoredColor"), colour(c.stored));
  EXPECT_EQ(JobTypePanel::Colour(model, "isSecureColor"), colour(c.secure));
  EXPECT_EQ(JobTypePanel::Colour(model, "isCustomDocNameColor"), colour(c.customName));

  // The controls follow the flags through their bindings.
  EXPECT_EQ(ns_cast<NSControl>(panel.control("userName"))->isEnabled(), c.stored);
  EXPECT_EQ(ns_cast<NSControl>(panel.control("password"))->isEnabled(), c.secure);
  EXPECT_EQ(ns_cast<NSControl>(panel.control("documentName"))->isEnabled(), c.customName);
  EXPECT_EQ(ns_cast<NSControl>(panel.control("passwordLabel"))->textColor()->colorName()->utf8(), colour(c.secure));
}

// Types 1 to 4 are stored, and of these 1 and 4 are secure. A custom name needs both a stored type
// and name type 1: type 2 has it with name type 1 and loses it with 0, and type 0 has none even
// with name type 1.
INSTANTIATE_TEST_SUITE_P(Table, JobTypeFlags,
                         ::testing::Values(FlagCase{0, 1, false, false, false}, FlagCase{1, 1, true, true, true},
                                           FlagCase{2, 1, true, false, true}, FlagCase{2, 0, true, false, false},
                                           FlagCase{3, 1, true, false, true}, FlagCase{4, 0, true, true, false},
                                           FlagCase{4, 1, true, true, true}));

TEST(JobTypeFlags, WithoutStorageEverythingStaysOffAndGrey) {
  JobTypePanel panel;
  ASSERT_NE(panel.show(), nullptr);
  NSObject* model = panel.model();
  // With storage, type 4 would be both stored and secure, so the zeros below come from the missing
  // storage and not from the type.
  model->setValue_forKey(Number(4), "printType");
  for (const char* flag : {"isStored", "isSecure", "isCustomDocName"}) EXPECT_EQ(JobTypePanel::Integer(model, flag), 0) << flag;
  // Unlike in the cases with storage, the storage label itself is grey here as well.
  for (const char* colour : {"canStoreColor", "isStoredColor", "isSecureColor", "isCustomDocNameColor"}) {
    EXPECT_EQ(JobTypePanel::Colour(model, colour), "lightGray") << colour;
  }
}

TEST(JobTypeFlags, ChoosingInThePopUpRecomputesAtOnce) {
  JobTypePanel panel(PanelSetup{kStorage});
  ASSERT_NE(panel.show(), nullptr);
  auto* jobType = ns_cast<NSPopUpButton>(panel.control("jobType"));
  ASSERT_NE(jobType, nullptr);
  // Items are found by tag, which is the type's number, so the test does not depend on their
  // position in the menu. The selection is made as a user would, so it has to travel from the
  // control to the model.
  ASSERT_TRUE(jobType->userSelectItemAtIndex(jobType->indexOfItemWithTag(2)));
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "printType"), 2);
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "isStored"), 1);
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "isSecure"), 0);

  auto* nameType = ns_cast<NSPopUpButton>(panel.control("documentNameType"));
  // Type 2 stays chosen. Name type 0 alone must switch the custom name off and disable its field.
  ASSERT_TRUE(nameType->userSelectItemAtIndex(nameType->indexOfItemWithTag(0)));
  EXPECT_EQ(JobTypePanel::Integer(panel.model(), "isCustomDocName"), 0);
  EXPECT_FALSE(ns_cast<NSControl>(panel.control("documentName"))->isEnabled());
}

// ---- Input checkers -------------------------------------------------------------------------

struct EditCase {
  const char* field;
  // The model's key for the same text, so that the field and the model can be compared separately.
  const char* modelKey;
  const char* text;
  bool accepted;
};

class FieldInput : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldInput, RefusedEditsLeaveFieldAndModelAsTheyWere) {
  const EditCase& c = GetParam();
  JobTypePanel panel(PanelSetup{kStorage});
  ASSERT_NE(panel.show(), nullptr);
  panel.model()->setValue_forKey(Number(1), "printType");  // every field in use
  auto* field = ns_cast<NSTextField>(panel.control(c.field));
  ASSERT_NE(field, nullptr);
  // "12" is valid in all three fields, which gives a refused edit a known text to fall back to.
  ASSERT_TRUE(field->userEditText(NSSTR("12")));

  EXPECT_EQ(field->userEditText(NSString::stringWithUTF8(c.text)), c.accepted);
  // A refused edit is dropped whole: "12a" does not leave its valid part behind, and neither is an
  // overlong text cut to fit.
  const std::string expected = c.accepted ? c.text : "12";
  EXPECT_EQ(field->stringValue()->utf8(), expected);
  // The model is checked too, since a refused text must not reach it even if the field itself
  // looks right.
  EXPECT_EQ(JobTypePanel::Text(panel.model(), c.modelKey), expected);
}

// The password takes digits only, up to 12. The user name takes up to 8 characters and the
// document name up to 12, and each has rows on both sides of its limit. The euro sign and the
// Japanese text are short enough, so they are refused for their characters, as is the tab; é
// passes.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldInput,
    ::testing::Values(EditCase{"password", "password", "0123456789", true},
                      EditCase{"password", "password", "123456789012", true},
                      EditCase{"password", "password", "1234567890123", false},  // a 13th digit
                      EditCase{"password", "password", "12a", false},            // a letter
                      EditCase{"password", "password", "12 ", false},
                      EditCase{"userName", "userName", "alice", true},
                      EditCase{"userName", "userName", "Ren\xC3\xA9 S.", true},  // é is 0xE9
                      EditCase{"userName", "userName", "abcdefgh", true},
                      EditCase{"userName", "userName", "abcdefghi", false},  // a ninth character
                      EditCase{"userName", "userName", "10\xE2\x82\xAC", false},  // the euro sign
                      EditCase{"userName", "userName", "a\tb", false},
                      EditCase{"documentName", "documentName", "Q3 report v2", true},
                      EditCase{"documentName", "documentName", "Q3 report v2!", false},  // 13 characters
                      EditCase{"documentName", "documentName", "\xE6\x97\xA5\xE6\x9C\xAC", false}));

// ---- Defaults -------------------------------------------------------------------------------

TEST(Defaults, TheButtonResetsTypeNameTypeAndTexts) {
  JobTypePanel panel(PanelSetup{kStorage,
                                true,
                                {{HoldKey("PrintType"), "5"},
                                 {HoldKey("PrintTypeUserName"), "bob"},
                                 {HoldKey("PrintTypePassword"), Scrambled("4711")},
                                 {HoldKey("DocumentNameType"), "1"},
                                 {HoldKey("DocumentName"), "Payroll"}}});
  ASSERT_NE(panel.show(), nullptr);
  NSObject* model = panel.model();
  // Checked first so that the reset has something to undo; if the restore had failed, the empty
  // type and password below would prove nothing.
  ASSERT_EQ(JobTypePanel::Integer(model, "printType"), 4);
  ASSERT_EQ(JobTypePanel::Text(model, "password"), "4711");

  ns_cast<NSButton>(panel.control("defaults"))->performClick(nullptr);
  EXPECT_EQ(JobTypePanel::Integer(model, "printType"), 0);
  // The name type ends at 1, the one that allows a custom name, so the custom name flag below is
  // off because of type 0 alone.
  EXPECT_EQ(JobTypePanel::Integer(model, "documentNameType"), 1);
  for (const char* text : {"userName", "password", "documentName"}) EXPECT_EQ(JobTypePanel::Text(model, text), "") << text;
  for (const char* flag : {"isStored", "isSecure", "isCustomDocName"}) EXPECT_EQ(JobTypePanel::Integer(model, flag), 0) << flag;
  // The reset changes the job's values, not what the printer can do, so the storage label stays
  // black.
  EXPECT_EQ(JobTypePanel::Colour(model, "canStoreColor"), "black");
  for (const char* colour : {"isStoredColor", "isSecureColor", "isCustomDocNameColor"}) {
    EXPECT_EQ(JobTypePanel::Colour(model, colour), "lightGray") << colour;
  }
  // The field must be emptied along with the model, through its binding.
  EXPECT_EQ(ns_cast<NSTextField>(panel.control("userName"))->stringValue()->utf8(), "");
}

// ---- The password between model and print settings -----------------------------------------

struct PasswordCase {
  const char* name;
  // nullopt runs the case without a PPD, where the password's bytes are taken as UTF-8.
  std::optional<std::string> ppdLines;
  const char* plain;  // UTF-8, as the model holds it
  std::string bytes;  // what the printer's encoding makes of it
};

class PasswordScrambling : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordScrambling, UsesThePrintersEncodingOrUtf8WithoutAPpd) {
  const PasswordCase& c = GetParam();
  {
    // None of these setups gives the printer storage, so the case also shows that the password is
    // converted and saved while the job type is held at 0.
    JobTypePanel panel(PanelSetup{c.ppdLines});
    ASSERT_NE(panel.show(), nullptr);
    panel.model()->setValue_forKey(NSString::stringWithUTF8(c.plain), "password");
    // The same key answers differently by object: the model gives the plain text, the controller
    // the scrambled form of the encoded bytes.
    EXPECT_EQ(JobTypePanel::Text(panel.controller(), "password"), Scrambled(c.bytes));
    ASSERT_TRUE(panel.Save());
    EXPECT_EQ(panel.Setting(HoldKey("PrintTypePassword")), Scrambled(c.bytes));
  }
  // And back: the stored form unscrambles into the model's plain text.
  JobTypePanel panel(PanelSetup{c.ppdLines, true, {{HoldKey("PrintTypePassword"), Scrambled(c.bytes)}}});
  ASSERT_NE(panel.show(), nullptr);
  EXPECT_EQ(JobTypePanel::Text(panel.model(), "password"), c.plain);
}

// In Windows ANSI ä is the single byte E4 and the euro sign 80, so the first password makes 4
// bytes; without a PPD the same text stays 7 bytes of UTF-8. Digits are the same in both
// encodings.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordScrambling,
    ::testing::Values(PasswordCase{"WindowsAnsi", "*ZTPrinterLanguageEncoding: \"WindowsANSI\"\n", "12\xC3\xA4\xE2\x82\xAC",
                                   "12\xE4\x80"},
                      PasswordCase{"NoPpd", std::nullopt, "12\xC3\xA4\xE2\x82\xAC", "12\xC3\xA4\xE2\x82\xAC"},
                      PasswordCase{"Digits", "*ZTPrinterLanguageEncoding: \"WindowsANSI\"\n", "4711", "4711"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordScrambling, AnEmptyOrUnreadablePasswordBecomesEmpty) {
  // One empty setting and two that do not unscramble; all three must end the same way.
  for (const char* stored : {"", "abc", "!!!!"}) {
    JobTypePanel panel(PanelSetup{kStorage, true, {{HoldKey("PrintTypePassword"), stored}}});
    ASSERT_NE(panel.show(), nullptr);
    EXPECT_EQ(JobTypePanel::Text(panel.model(), "password"), "") << stored;
    // With an empty password the controller answers nil, not an empty string and not the scrambled
    // form of one.
    EXPECT_EQ(JobTypePanel::Text(panel.controller(), "password"), "(nil)") << stored;
    ASSERT_TRUE(panel.Save());
    // The save writes an empty setting, so unreadable text that came with the job is replaced and
    // not passed on.
    EXPECT_EQ(panel.Setting(HoldKey("PrintTypePassword")), "") << stored;
  }
}

}  // namespace
