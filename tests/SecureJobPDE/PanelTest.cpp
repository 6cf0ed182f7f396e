// The job-type panel between the print settings and the print dialog: restore and save of the hold
// keys, the check before saving, the summary, the interface file and the help page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "JobTypePanelHarness.h"

namespace {

using zt::test::AlertCapture;
using zt::test::HelpCapture;
using zt::test::HoldKey;
using zt::test::JobTypePanel;
using zt::test::TempDir;
using zt::test::PanelSetup;
using zt::test::Scrambled;

using Settings = zt::test::SettingList;

constexpr char kStorage[] = "*ZTPTSecurePrintDefault: True\n";
constexpr char kUtf8[] = "*ZTPrinterLanguageEncoding: \"UTF-8\"\n";

// Asks the built bundle's own string table with no fallback value, so a key without a text comes
// back unchanged; the check of refused saves relies on that to notice a missing entry.
std::string Localized(const char* key) {
  return JobTypePanel::Bundle()->localizedStringForKey_value_table(NSString::stringWithUTF8(key), nullptr, nullptr)->utf8();
}

// The hold keys of a print-settings store, full names, in the order they were set.
Settings HoldSettings(const JobTypePanel& panel) {
  Settings hold;
  for (const auto& entry : panel.Settings()) {
    if (entry.first.rfind(zt::test::kPrintSettingsPrefix, 0) == 0) hold.push_back(entry);
  }
  return hold;
}

// Turns short names into full keys and keeps the order given, which counts where a save into an
// empty store is compared entry by entry.
Settings Hold(std::initializer_list<std::pair<const char*, std::string>> values) {
  Settings out;
  for (const auto& [name, value] : values) out.emplace_back(HoldKey(name), value);
  return out;
}

// ---- Restore and save -----------------------------------------------------------------------

struct RoundTripCase {
  const char* name;
  std::string ppdLines;
  Settings stored;    // what an earlier save left in the print settings
  Settings expected;  // what restore then save writes
  // What the panel holds after the restore.
  int printType;
  const char* userName;
  // One less than the stored number: "2" in the settings is 1 here, as with printType, where "5"
  // is 4.
  int documentNameType;
  const char* documentName;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {
 protected:
  // Expects the stored values to be in the panel already and ends with a save, so it has to be the
  // last step of a test.
  void Check(JobTypePanel& panel) {
    const RoundTripCase& c = GetParam();
    PDEPanel* p = panel.panel();
    EXPECT_EQ(JobTypePanel::Integer(p, "printType"), c.printType);
    EXPECT_EQ(JobTypePanel::Text(p, "userName"), c.userName);
    EXPECT_EQ(JobTypePanel::Integer(p, "documentNameType"), c.documentNameType);
    EXPECT_EQ(JobTypePanel::Text(p, "documentName"), c.documentName);
    ASSERT_TRUE(panel.Save());
    // Keys written into an empty store stand in table order; a key already there keeps its place.
    Settings written = HoldSettings(panel), expected = c.expected;
    if (!c.stored.empty()) {
      std::sort(written.begin(), written.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(written, expected);
  }
};

TEST_P(RoundTrip, WithoutTheInterfaceLoaded) {
  JobTypePanel panel(PanelSetup{GetParam().ppdLines, true, GetParam().stored});
  ASSERT_TRUE(panel.Restore());
  Check(panel);
}

// There is no Restore call here: showing the view has to bring the stored values in. The SecureJob
// case also shows that 4 survives the default interface file, whose job-type items carry only the
// tags 0 to 3.
TEST_P(RoundTrip, ThroughTheControls) {
  JobTypePanel panel(PanelSetup{GetParam().ppdLines, true, GetParam().stored});
  ASSERT_NE(panel.show(), nullptr);
  Check(panel);
}

// Names in slash form list their bytes as signed decimals. "/81/51/47/52" is Q, 3, / and 4; in
// "/82/101/110/-23/39" the -23 is byte 233, which is é in Latin-1 and C3 A9 in the UTF-8 text the
// panel holds. The last case starts from an empty store, the only one in which the order of the
// written keys is compared too; its defaults 0 and 1 are written as "1" and "2".
const RoundTripCase kRoundTrips[] = {
    {"SecureJob", kStorage + std::string(kUtf8),
     Hold({{"PrintType", "5"}, {"PrintTypeUserName", "bob"}, {"PrintTypePassword", Scrambled("4711")},
           {"DocumentNameType", "2"}, {"DocumentName", "Payroll"}}),
     Hold({{"SecureVersion", "201"}, {"PrintType", "5"}, {"PrintTypeUserName", "bob"},
           {"PrintTypePassword", Scrambled("4711")}, {"DocumentNameType", "2"}, {"DocumentName", "Payroll"}}),
     4, "bob", 1, "Payroll"},
    {"ProofWithTheJobTitle", kStorage + std::string(kUtf8),
     Hold({{"SecureVersion", "201"}, {"PrintType", "3"}, {"PrintTypeUserName", "ann"}, {"PrintTypePassword", ""},
           {"DocumentNameType", "1"}, {"DocumentName", ""}}),
     Hold({{"SecureVersion", "201"}, {"PrintType", "3"}, {"PrintTypeUserName", "ann"}, {"PrintTypePassword", ""},
           {"DocumentNameType", "1"}, {"DocumentName", ""}}),
     2, "ann", 0, ""},
    {"SlashDecimalNames", kStorage + std::string(kUtf8),
     Hold({{"PrintType", "4"}, {"PrintTypeUserName", "/97/44/98"}, {"DocumentNameType", "2"},
           {"DocumentName", "/81/51/47/52"}}),
     Hold({{"SecureVersion", "201"}, {"PrintType", "4"}, {"PrintTypeUserName", "/97/44/98"},
           {"PrintTypePassword", ""}, {"DocumentNameType", "2"}, {"DocumentName", "/81/51/47/52"}}),
     3, "a,b", 1, "Q3/4"},
    {"LatinOneBytes", kStorage + std::string("*ZTPrinterLanguageEncoding: \"ISOLatin1\"\n"),
     Hold({{"PrintType", "2"}, {"PrintTypeUserName", "/82/101/110/-23/39"}, {"DocumentNameType", "1"}}),
     Hold({{"SecureVersion", "201"}, {"PrintType", "2"}, {"PrintTypeUserName", "/82/101/110/-23/39"},
           {"PrintTypePassword", ""}, {"DocumentNameType", "1"}, {"DocumentName", ""}}),
     1, "Ren\xC3\xA9'", 0, ""},
    {"AbsentKeysGiveTheDefaults", kStorage, {},
     Hold({{"SecureVersion", "201"}, {"PrintType", "1"}, {"PrintTypeUserName", ""}, {"PrintTypePassword", ""},
           {"DocumentNameType", "2"}, {"DocumentName", ""}}),
     0, "", 1, ""},
};

// The case name ends the test name, as in Table/RoundTrip.ThroughTheControls/SecureJob, so it must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// Both forms are brought down by one in the same way: the number 3 gives 2 and the text "1" gives
// 0.
TEST(Restore, AStoredNumberIsReadAsTextOrNumber) {
  JobTypePanel panel(PanelSetup{kStorage});
  // Goes straight to the printing call because SetSetting is used for text and the value must be
  // an NSNumber here; the final false leaves the entry unlocked.
  PMPrintSettingsSetValue(panel.settings(), NSString::stringWithUTF8(HoldKey("PrintType")),
                          NSNumber::numberWithInt(3), false);
  panel.SetSetting(HoldKey("DocumentNameType"), "1");
  ASSERT_TRUE(panel.Restore());
  EXPECT_EQ(JobTypePanel::Integer(panel.panel(), "printType"), 2);
  EXPECT_EQ(JobTypePanel::Integer(panel.panel(), "documentNameType"), 0);
}

// The first restore puts known values in the panel, so that the second one has something to leave
// alone; on a fresh panel an ignored name and an empty one would look the same.
TEST(Restore, ANameThatDoesNotDecodeLeavesTheValueAsItWas) {
  JobTypePanel panel(PanelSetup{kUtf8, true, Hold({{"PrintTypeUserName", "bob"}, {"DocumentName", "Memo"}})});
  ASSERT_TRUE(panel.Restore());
  // Byte 255 is no UTF-8 text.
  panel.SetSetting(HoldKey("PrintTypeUserName"), "/98/-1");
  panel.SetSetting(HoldKey("DocumentName"), "/-1");
  ASSERT_TRUE(panel.Restore());
  // "/98/-1" begins with a good byte, b, yet the whole name is dropped: a partial decode would
  // show "b" here.
  EXPECT_EQ(JobTypePanel::Text(panel.panel(), "userName"), "bob");
  EXPECT_EQ(JobTypePanel::Text(panel.panel(), "documentName"), "Memo");
}

// A missing store is no error for a restore, which reports success and leaves type 0 and document
// name type 1; a save then has no place to write and reports failure.
TEST(Restore, WithoutPrintSettingsTheDefaultsStay) {
  JobTypePanel panel(PanelSetup{kStorage, false});
  EXPECT_TRUE(panel.Restore());
  EXPECT_EQ(JobTypePanel::Integer(panel.panel(), "printType"), 0);
  EXPECT_EQ(JobTypePanel::Integer(panel.panel(), "documentNameType"), 1);
  EXPECT_FALSE(panel.Save()) << "nothing to save into";
}

TEST(Save, ANameThePrinterCannotTakeIsNotWritten) {
  // Japanese has no Latin-1 form: the earlier user name stays in the print settings.
  JobTypePanel panel(PanelSetup{kStorage + std::string("*ZTPrinterLanguageEncoding: \"ISOLatin1\"\n"), true,
                                Hold({{"PrintTypeUserName", "old"}})});
  ASSERT_NE(panel.show(), nullptr);
  panel.model()->setValue_forKey(NSNumber::numberWithInt(2), "printType");
  panel.model()->setValue_forKey(NSString::stringWithUTF8("\xE6\x97\xA5\xE6\x9C\xAC"), "userName");
  panel.model()->setValue_forKey(NSString::stringWithUTF8("Caf\xC3\xA9"), "documentName");
  // The save reports success even though one name is skipped, so the result does not tell the
  // caller that every key was written.
  ASSERT_TRUE(panel.Save());
  EXPECT_EQ(panel.Setting(HoldKey("PrintTypeUserName")), "old");
  // é exists in Latin-1, so this name is stored, and as plain text. The names in slash form in the
  // round-trip table also hold a comma, a slash or an apostrophe.
  EXPECT_EQ(panel.Setting(HoldKey("DocumentName")), "Caf\xC3\xA9");
}

// ---- The check before saving ----------------------------------------------------------------

struct ValidationCase {
  const char* name;
  std::string ppdLines;
  Settings values;
  const char* message;  // nullptr: the values are saved
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, RefusesWithOneAlertAndWritesNothing) {
  const ValidationCase& c = GetParam();
  JobTypePanel panel(PanelSetup{c.ppdLines, true, c.values});
  ASSERT_TRUE(panel.Restore());
  const Settings before = panel.Settings();
  AlertCapture alerts;
  const bool saved = panel.Save();
  if (c.message == nullptr) {
    EXPECT_TRUE(saved);
    EXPECT_TRUE(alerts.alerts().empty());
    // No case stores SecureVersion, so finding it proves that this save wrote its keys.
    EXPECT_EQ(panel.Setting(HoldKey("SecureVersion")), "201");
    return;
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(panel.Settings(), before) << "a refused save wrote a key";
  ASSERT_EQ(alerts.alerts().size(), 1u);
  const auto& alert = alerts.alerts().front();
  EXPECT_EQ(alert.message, Localized(c.message));
  EXPECT_NE(alert.message, c.message) << "the string table has no text for " << c.message;
  EXPECT_EQ(alert.informative, "");
  EXPECT_EQ(alert.buttons, std::vector<std::string>{Localized("OK")});
}

// A missing keyword and the value True allow an empty password; False does not, and neither does a
// value such as "yes".
const char kRequirePassword[] = "*ZTPTAllowNullPassword: False\n";

// In stored numbers, 1 needs neither name nor password, 3 and 4 need a user name, and 2 and 5 need
// a password as well if the PPD asks for one. A name of spaces and tabs counts as empty. In the
// last case both are missing, and the single alert is about the user name.
const ValidationCase kValidations[] = {
    {"NoHoldNeedsNothing", kRequirePassword, Hold({{"PrintType", "1"}, {"PrintTypeUserName", ""}}), nullptr},
    {"EmptyPasswordAllowedWithoutTheKeyword", "", Hold({{"PrintType", "5"}, {"PrintTypeUserName", "bob"}}), nullptr},
    {"EmptyPasswordAllowedWhenTrue", "*ZTPTAllowNullPassword: True\n",
     Hold({{"PrintType", "5"}, {"PrintTypeUserName", "bob"}}), nullptr},
    {"SecureNeedsAPassword", kRequirePassword, Hold({{"PrintType", "5"}, {"PrintTypeUserName", "bob"}}),
     "Password Message"},
    {"PrivateMailboxNeedsAPassword", kRequirePassword, Hold({{"PrintType", "2"}, {"PrintTypeUserName", "bob"}}),
     "Password Message"},
    {"AnyOtherValueRequiresOne", "*ZTPTAllowNullPassword: yes\n",
     Hold({{"PrintType", "5"}, {"PrintTypeUserName", "bob"}}), "Password Message"},
    {"PasswordGiven", kRequirePassword,
     Hold({{"PrintType", "5"}, {"PrintTypeUserName", "bob"}, {"PrintTypePassword", Scrambled("1")}}), nullptr},
    {"PublicMailboxNeedsNoPassword", kRequirePassword, Hold({{"PrintType", "4"}, {"PrintTypeUserName", "bob"}}),
     nullptr},
    {"ProofNeedsAUserName", "", Hold({{"PrintType", "3"}}), "User Name Message"},
    {"BlankUserName", "", Hold({{"PrintType", "3"}, {"PrintTypeUserName", "   "}}), "User Name Message"},
    {"SpacesAndTabs", "", Hold({{"PrintType", "4"}, {"PrintTypeUserName", " \t "}}), "User Name Message"},
    {"UserNameMessageReplacesThePasswordMessage", kRequirePassword,
     Hold({{"PrintType", "5"}, {"PrintTypeUserName", " "}}), "User Name Message"},
};

INSTANTIATE_TEST_SUITE_P(Table, Validation, ::testing::ValuesIn(kValidations),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Summary --------------------------------------------------------------------------------

struct SummaryCase {
  const char* name;
  Settings values;
  std::vector<std::string> lines;
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, ListsTheJobTypeAndWhatItUses) {
  JobTypePanel panel(PanelSetup{kStorage, true, GetParam().values});
  ASSERT_NE(panel.show(), nullptr);  // the default interface file
  EXPECT_EQ(panel.Summary(), GetParam().lines);
}

// Holds no PrintType, so WithType adds the only one. The three-character password is what the
// summaries show as ***.
const Settings kBob = Hold({{"PrintTypeUserName", "bob"}, {"PrintTypePassword", Scrambled("123")},
                            {"DocumentNameType", "2"}, {"DocumentName", "Payroll"}});

// Works on its own copy, so kBob stays as it is for the next case. Passing {} means an empty list,
// not the default.
Settings WithType(const char* type, Settings values = kBob) {
  values.emplace_back(HoldKey("PrintType"), type);
  return values;
}

// The password line appears only for the stored types 2 and 5 and only if one is set, and the name
// at the printer only with document name type 2 and a name that is not empty. So TitleAsName drops
// its "x", and NothingEntered keeps just two lines. Type 1 ends after the first line, while the
// unknown 9 borrows its label but still lists the user and document names.
const SummaryCase kSummaries[] = {
    {"None", WithType("1"), {"Job type: Normal print"}},
    {"PrivateInTheSecurePrintInterface", WithType("2"),
     {"Job type: Secure print", "User name: bob", "Password: ***", "Document name: Enter a name",
      "Name at the printer: Payroll"}},
    {"Proof", WithType("3"),
     {"Job type: Proof print", "User name: bob", "Document name: Enter a name", "Name at the printer: Payroll"}},
    {"Public", WithType("4"),
     {"Job type: Public mailbox", "User name: bob", "Document name: Enter a name", "Name at the printer: Payroll"}},
    {"Secure", WithType("5"),
     {"Job type: Secure print", "User name: bob", "Password: ***", "Document name: Enter a name",
      "Name at the printer: Payroll"}},
    {"TitleAsName", WithType("5", Hold({{"PrintTypeUserName", "bob"}, {"DocumentNameType", "1"}, {"DocumentName", "x"}})),
     {"Job type: Secure print", "User name: bob", "Document name: Use the job title"}},
    {"NothingEntered", WithType("3", {}), {"Job type: Proof print", "Document name: Enter a name"}},
    {"UnknownType", WithType("9"), {"Job type: Normal print", "User name: bob", "Document name: Enter a name",
                                    "Name at the printer: Payroll"}},
};

INSTANTIATE_TEST_SUITE_P(Table, Summary, ::testing::ValuesIn(kSummaries),
                         [](const auto& info) { return std::string(info.param.name); });

// Stored "2" is type 1 in the panel. The default interface file labels tag 1 as secure print,
// while the mailbox file has a private mailbox there and gives secure print tag 4, so the summary
// follows the file that is loaded.
TEST(SummaryJobType, TypeOneReadsSecureOnlyWithTheSecurePrintInterface) {
  const Settings privateJob = WithType("2");
  {
    JobTypePanel panel(PanelSetup{kStorage, true, privateJob});
    ASSERT_TRUE(panel.Restore());
    EXPECT_EQ(panel.Summary().front(), "Job type: Private mailbox") << "no interface file loaded yet";
    ASSERT_NE(panel.view(), nullptr);
    EXPECT_EQ(panel.Summary().front(), "Job type: Secure print");
  }
  JobTypePanel panel(PanelSetup{kStorage + std::string("*ZTJobTypeNibName: \"MailboxPrint\"\n"), true, privateJob});
  ASSERT_NE(panel.show(), nullptr);
  EXPECT_EQ(panel.Summary().front(), "Job type: Private mailbox");
}

// ---- Interface file -------------------------------------------------------------------------

std::vector<std::string> JobTypeItems(JobTypePanel& panel) {
  // Writes every item as title=tag, for example "Secure print=1". The tag is the type the panel
  // holds, one less than the stored number.
  std::vector<std::string> items;
  auto* popup = ns_cast<NSPopUpButton>(panel.control("jobType"));
  if (popup == nullptr) return items;
  for (NSInteger i = 0; i < popup->numberOfItems(); ++i) {
    items.push_back(popup->itemAtIndex(i)->title()->utf8() + "=" + std::to_string(popup->itemAtIndex(i)->tag()));
  }
  return items;
}

TEST(InterfaceFile, TheDefaultOffersSecureProofAndPublicPrinting) {
  JobTypePanel panel(PanelSetup{kStorage});
  ASSERT_NE(panel.show(), nullptr);
  EXPECT_EQ(JobTypeItems(panel), (std::vector<std::string>{"Normal print=0", "Secure print=1", "Proof print=2",
                                                            "Public mailbox=3"}));
  EXPECT_EQ(panel.panel()->panelName()->utf8(), "Job Type");
  EXPECT_EQ(ns_cast<NSTextField>(panel.control("passwordHint"))->stringValue()->utf8(), "Up to 12 digits");
}

TEST(InterfaceFile, ThePpdCanNameTheMailboxInterface) {
  JobTypePanel panel(PanelSetup{kStorage + std::string("*ZTJobTypeNibName: \"MailboxPrint\"\n")});
  ASSERT_NE(panel.show(), nullptr);
  // Tags do not follow position here: the second item has tag 4 and the fourth has tag 1, so an
  // item's index cannot stand for its type.
  EXPECT_EQ(JobTypeItems(panel), (std::vector<std::string>{"Normal print=0", "Secure print=4", "Proof print=2",
                                                            "Private mailbox=1", "Public mailbox=3"}));
}

TEST(InterfaceFile, AMissingFileLeavesThePanelWithoutAView) {
  JobTypePanel panel(PanelSetup{kStorage + std::string("*ZTJobTypeNibName: \"NoSuchPanel\"\n"),
                                true, WithType("5")});
  EXPECT_EQ(panel.view(), nullptr);
  EXPECT_EQ(panel.view(), nullptr) << "a second call tries again";
  // The panel still works on its own values.
  ASSERT_TRUE(panel.Restore());
  ASSERT_TRUE(panel.Save());
  EXPECT_EQ(panel.Setting(HoldKey("PrintType")), "5");
}

// A copy of the built bundle with one more interface file, which loads but connects no controller.
// In the sanitizer build LeakSanitizer sees whether its objects are given up again.
TEST(InterfaceFile, AFileWithoutTheControllerLeavesNothingBehind) {
  // Working on a copy keeps the additional file out of the bundle the other tests load.
  TempDir copy("securejob-nocontroller");
  const std::filesystem::path bundle = copy.path() / "SecureJobPDE.plugin";
  std::filesystem::copy(ZT_SECUREJOB_BUNDLE, bundle, std::filesystem::copy_options::recursive);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the panel looks for it. It describes a model and a view, but its list of connections is
  // empty, so nothing ties them to a controller.
  std::ofstream(bundle / "Contents/Resources/English.lproj/NoController.nib")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
         "<key>objects</key><array>\n"
         "<dict><key>class</key><string>com_zentro_print_pde_ZentroFCJobType_VmbModel</string>"
         "<key>id</key><string>model</string></dict>\n"
         "<dict><key>class</key><string>NSView</string><key>id</key><string>view</string></dict>\n"
         "</array><key>connections</key><array/></dict></plist>\n";

  JobTypePanel panel(bundle.c_str(), PanelSetup{kStorage + std::string("*ZTJobTypeNibName: \"NoController\"\n"),
                                                true, WithType("3")});
  EXPECT_EQ(panel.view(), nullptr);
  EXPECT_EQ(panel.view(), nullptr) << "a second call tries again";
  ASSERT_TRUE(panel.Restore());
  ASSERT_TRUE(panel.Save());
  EXPECT_EQ(panel.Setting(HoldKey("PrintType")), "3");
}

TEST(InterfaceFile, APathFromThePpdIsNotFollowed) {
  JobTypePanel panel(PanelSetup{kStorage + std::string("*ZTJobTypeNibName: \"../../English.lproj/MailboxPrint\"\n")});
  ASSERT_NE(panel.show(), nullptr);
  // The mailbox file has five items and the default four, so the count tells which one was loaded.
  EXPECT_EQ(JobTypeItems(panel).size(), 4u) << "the default interface file is used";
}

// ---- Help -----------------------------------------------------------------------------------

TEST(Help, TheHostShowsItsOwnUntilTheInterfaceIsLoaded) {
  JobTypePanel panel(PanelSetup{kStorage});
  HelpCapture help;
  EXPECT_TRUE(panel.panel()->shouldShowHelp());
  EXPECT_TRUE(help.pages().empty());
}

// On systems up to 10.5 (ZT_KERNEL_RELEASE 9.x) the page lies at the top of the book, later in its
// folder; ctest runs this test once for each.
TEST(Help, OpensTheJobTypePage) {
  const char* release = std::getenv("ZT_KERNEL_RELEASE");
  // Only the leading number counts: "9.8.0" reads as 9 and gives the older layout, "10.0" gives
  // the later one, and so does an unset variable.
  const bool upTo105 = release != nullptr && std::atoi(release) < 10;
  JobTypePanel panel(PanelSetup{kStorage});
  ASSERT_NE(panel.show(), nullptr);
  HelpCapture help;
  // False says that the panel has dealt with the request, which opens the first page; the click on
  // its help button opens the second.
  EXPECT_FALSE(panel.panel()->shouldShowHelp());
  ns_cast<NSButton>(panel.control("help"))->performClick(nullptr);
  const std::string page = upTo105 ? "/SecureJobHelp/SecureJobType.html"
                                   : "/SecureJobHelp/ZentroSecurePrintHelp/SecureJobType.html";
  ASSERT_EQ(help.pages().size(), 2u);
  for (const std::string& opened : help.pages()) {
    // Tests whether the opened address ends in the page path. The minimum keeps the start at 0
    // when the address is shorter; the unsigned subtraction would otherwise wrap and substr would
    // throw.
    EXPECT_EQ(opened.substr(opened.size() - std::min(opened.size(), page.size())), page) << opened;
  }
}

}  // namespace
