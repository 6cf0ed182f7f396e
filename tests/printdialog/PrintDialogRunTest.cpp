// printdialog as a library, run in this process: the steps of a run, a panel saved when another
// is shown, the --options lines, the texts read from standard input, and the panels' initial
// state from our PPD options and the standard job attributes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Arguments.h"
#include "InitialSettings.h"
#include "PrintDialog.h"
#include "PrintSettingsKeys.h"
#include "TestFiles.h"

namespace {

const std::string kA = "com.zentro.test.HostFixtureA";
const std::string kB = "com.zentro.test.HostFixtureB";

// What a FILE* written by the run holds.
class Capture {
 public:
  Capture() : file_(open_memstream(&data_, &size_)) {}
  ~Capture() {
    fclose(file_);
    free(data_);
  }
  FILE* file() { return file_; }
  std::string text() {
    fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

struct Outcome {
  int status = -1;
  std::string out, err;
};

class PrintDialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home_.path().c_str(), 1);
    setenv("ZT_HELP_OPENER", "", 1);
  }

  // One run with the fixture plug-ins and the letter PPD; in is what standard input holds.
  Outcome run(std::vector<std::string> args, FILE* in = stdin) {
    args.insert(args.begin(),
                {"--plugins", ZT_FIXTURE_PLUGINS, "--ppd", std::string(ZT_TEST_DATA) + "/printdialog/data/Letter.ppd"});
    printdialog::Arguments parsed;
    std::string error;
    EXPECT_EQ(printdialog::parseArguments(args, "/nonexistent", parsed, error), 0) << error;
    Capture out, err;
    Outcome r;
    r.status = printdialog::PrintDialog(std::move(parsed), {in, out.file(), err.file()}).run();
    r.out = out.text();
    r.err = err.text();
    return r;
  }

  zt::test::TempDir home_{"printdialog-run-home"};
};

TEST_F(PrintDialogRun, TheStepsOfOneRun) {
  Outcome r = run({"-o", "media=A4", "-o", kA + ".Name=ann", "--options"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "media=A4\n" + kA + ".Name=ann\n" + kA + ".Mode=1\n" + kA + ".Printer=Letter\n" + kA +
                       ".PageSize=A4\n" + kB + ".Mode=1\n" + kB + ".Name=\n" + kB + ".Printer=Letter\n" + kB +
                       ".PageSize=A4\n");
}

// The dialog asks a panel to save before it hides it for another, so that showing it again (which
// calls its willShow) keeps what was done in it.
TEST_F(PrintDialogRun, APanelShownAgainKeepsItsEdits) {
  for (const char* again : {"--panel", "--show"}) {
    Outcome r = run({"--panel", kB, "--choose", "mode=Hold at printer", "--type", "name=carl", "--panel", kA, again, kB,
                     "--options"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(kB + ".Mode=2\n" + kB + ".Name=carl\n"), std::string::npos) << again << "\n" << r.out;
  }
}

TEST_F(PrintDialogRun, APanelThatCannotSaveCannotBeLeft) {
  Outcome r = run({"--panel", kB, "--choose", "mode=Hold at printer", "--panel", kA, "--options"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("the panel \"HostFixtureB Panel\" refused to be left"), std::string::npos) << r.err;
}

// Every line of --options is one setting, whatever bytes a value holds.
TEST_F(PrintDialogRun, OptionsWritesEverySettingOnOneLine) {
  // In lp's syntax a backslash escapes the next character: the value ends in a, backslash, b.
  Outcome r = run({"-o",
                   kA + ".Name='x\n" + kB +
                       ".Mode=2\r\t\x01"
                       "a\\\\b'",
                   "--options"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(kA + ".Name=x\\n" + kB +
                       ".Mode=2\\r\\t\\x01"
                       "a\\\\b\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("\n" + kB + ".Mode=2\n"), std::string::npos) << r.out;
}

TEST(EscapedSetting, ControlBytesAndBackslashes) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain text, ü", "plain text, ü"}, {"a\nb", "a\\nb"},       {"a\r\tb", "a\\r\\tb"},
      {"back\\slash", "back\\\\slash"},   {"\x1b[2J", "\\x1B[2J"}, {"\x7f", "\\x7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(printdialog::escapedSetting(c.text), c.escaped) << c.text;
}

// --type ID=- takes one line of standard input, of bounded length, from a file or from an endless
// device alike.
TEST_F(PrintDialogRun, TypedTextsAreReadWithinBounds) {
  struct Case {
    std::string input;  // null: /dev/zero
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {"carl\nrest\n", 0, ".Name=carl\n", ""},
      {"carl\r\n", 0, ".Name=carl\n", ""},
      {"carl", 0, ".Name=carl\n", ""},
      {"", 1, "", "no text for the field \"name\" on standard input"},
      {std::string(printdialog::kLongestTypedText + 1, 'a') + "\n", 1, "", "longer than 4096 bytes"},
      {std::string(), 1, "", "longer than 4096 bytes"},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const bool endless = k + 1 == std::size(cases);
    FILE* in = endless ? fopen("/dev/zero", "r") : fmemopen(const_cast<char*>(c.input.data()), c.input.size(), "r");
    if (!endless && c.input.empty()) in = fopen("/dev/null", "r");
    ASSERT_NE(in, nullptr);
    Outcome r = run({"--panel", kB, "--choose", "mode=Hold at printer", "--type", "name=-", "--options"}, in);
    fclose(in);
    EXPECT_EQ(r.status, c.status) << k << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << k << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << k << r.err;
  }
}

}  // namespace

namespace {

using printdialog::PanelSettingsFromOptions;
using printdialog::Settings;

// The sample PPD, marked with the options as applyOptions marks it.
class InitialSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ppd_ = ppdOpenFile((std::string(ZT_SOURCE_DIR) + "/ppd/zentro-cp5000.ppd").c_str());
    ASSERT_NE(ppd_, nullptr);
    ppdMarkDefaults(ppd_);
  }
  void TearDown() override { ppdClose(ppd_); }

  Settings from(const Settings& options, std::vector<std::string>* problems = nullptr) {
    std::vector<cups_option_t> marks;
    for (const auto& [name, value] : options)
      marks.push_back({const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});
    cupsMarkOptions(ppd_, static_cast<int>(marks.size()), marks.data());
    return PanelSettingsFromOptions(options, ppd_, "dora", problems);
  }

  ppd_file_t* ppd_ = nullptr;
};

std::string Key(const char* name) { return std::string(ZT_PRINT_SETTINGS_PREFIX) + name; }

TEST_F(InitialSettings, OurPPDOptionsAndTheStandardAttributes) {
  struct Case {
    Settings options;
    Settings panelKeys;
  } cases[] = {
      {{{"media", "A4"}}, {}},
      {{{"ZTJobType", "Proof"}},
       {{Key("PrintType"), "3"}, {Key("PrintTypeUserName"), "dora"}, {Key("DocumentNameType"), "1"}}},
      {{{"ZTJobType", "PrivateMailbox"},
        {"ZTHoldKey", "Custom.0042"},
        {"ZTHoldUserName", "Custom.carol"},
        {"ZTHoldDocName", "Custom.Memo, 2"}},
       {{Key("PrintType"), "2"},
        {Key("PrintTypeUserName"), "carol"},
        {Key("PrintTypePassword"), ""},  // scrambled: checked apart
        {Key("DocumentNameType"), "2"},
        {Key("DocumentName"), "Memo, 2"}}},
      {{{"job-password", "4821"}},
       {{Key("PrintType"), "5"},
        {Key("PrintTypeUserName"), "dora"},
        {Key("PrintTypePassword"), ""},
        {Key("DocumentNameType"), "1"}}},
      {{{"job-account-id", "sales"}, {"job-accounting-user-id", "acct-7"}},
       {{Key("JBAManageTypeListTicketKey"), "2"},
        {Key("JBAUserIDListCtrlTicket"), "2"},
        {Key("JBAUserIDTextEditTicket"), "acct-7"},
        {Key("JBAGroupIDTextEditTicket"), "sales"}}},
      {{{"ZTAccounting", "Login"}}, {{Key("JBAManageTypeListTicketKey"), "2"}, {Key("JBAUserIDListCtrlTicket"), "1"}}},
      {{{"ZTAccounting", "Custom./acct"}, {"ZTAccountGroup", "Custom.g1"}},
       {{Key("JBAManageTypeListTicketKey"), "2"},
        {Key("JBAUserIDListCtrlTicket"), "2"},
        {Key("JBAUserIDTextEditTicket"), "/47/97/99/99/116"},  // a text that begins with / goes slash-decimal
        {Key("JBAGroupIDTextEditTicket"), "g1"}}},
      // A section that the panels' keys set is theirs alone.
      {{{Key("PrintType"), "1"}, {"ZTJobType", "Proof"}, {"job-account-id", "sales"}},
       {{Key("JBAManageTypeListTicketKey"), "2"},
        {Key("JBAUserIDListCtrlTicket"), "1"},
        {Key("JBAGroupIDTextEditTicket"), "sales"}}},
      {{{Key("JBAVersion"), "201"}, {"job-account-id", "sales"}}, {}},
  };
  for (const Case& c : cases) {
    Settings got = from(c.options);
    ASSERT_EQ(got.size(), c.panelKeys.size()) << c.options.front().first;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first, c.panelKeys[k].first);
      if (got[k].first == Key("PrintTypePassword")) {
        EXPECT_FALSE(got[k].second.empty());  // scrambled, as the panels keep it
        EXPECT_EQ(got[k].second.find("0042"), std::string::npos);
        EXPECT_EQ(got[k].second.find("4821"), std::string::npos);
      } else {
        EXPECT_EQ(got[k].second, c.panelKeys[k].second) << got[k].first;
      }
    }
    ppdMarkDefaults(ppd_);
  }
}

TEST_F(InitialSettings, APasscodeThatCannotReleaseTheJobIsLeftOutAndNotRepeated) {
  std::vector<std::string> problems;
  Settings got = from({{"job-password", "12ab-secret"}}, &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "job-password is not 1 to 12 digits: the job type panel starts without it");
  for (const auto& [name, value] : got) {
    EXPECT_NE(name, Key("PrintTypePassword"));
    EXPECT_EQ(value.find("secret"), std::string::npos);
  }
}

}  // namespace
