// printdialog as a program: fixture plug-ins, scripted actions, refusal, outputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestProcesses.h"

namespace {

// The outcome of one run. printdialog() folds the way the process ended into the single number in
// status and keeps the two streams apart, so a test can demand both a message in err and an empty
// out.
struct Result {
  int status = -1;
  std::string out, err;
};

// Runs printdialog with the fixture folder and the letter PPD unless the arguments name others.
Result printdialog(std::vector<std::string> args, bool defaults = true) {
  // The defaults go in front of the test's own words, so {"--draw"} is run as --plugins DIR --ppd
  // FILE --draw. Command line tests pass false: a missing printer then stays missing, and the
  // argument positions in the messages count from the test's own first word.
  if (defaults) {
    args.insert(args.begin(),
                {"--plugins", ZT_FIXTURE_PLUGINS, "--ppd", std::string(ZT_TEST_DATA) + "/printdialog/data/Letter.ppd"});
  }
  // Inserted after the defaults and also at the front, so the program's path ends up first.
  args.insert(args.begin(), PRINTDIALOG);
  const zt::test::ProcessResult run = zt::test::RunProcess(args);
  Result r;
  // A normal exit keeps its status. A death by signal becomes 128 plus the signal, as in a shell:
  // signal 6 gives 134, which cannot be mistaken for the 1 or 2 that the tests expect of a
  // refusal. -1 is left for a run with neither.
  r.status = run.exitStatus >= 0 ? run.exitStatus : run.termSignal != 0 ? 128 + run.termSignal : -1;
  r.out = run.out;
  r.err = run.err;
  return r;
}

class PrintDialog : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs with an empty HOME path.
  // The variables are set in the test process itself, and the last argument 1 replaces values
  // already there.
  void SetUp() override {
    ASSERT_FALSE(homeDir.path().empty());
    setenv("HOME", homeDir.path().c_str(), 1);
    setenv("ZT_HELP_OPENER", "", 1);
    setenv("LANG", "C.UTF-8", 1);
  }
  // gtest builds a new fixture object for each test, and members are constructed before SetUp, so
  // the path is ready when HOME is set and no test shares the object with another.
  zt::test::TempDir homeDir{"printdialog-home"};
};

}  // namespace

namespace {

// The identifiers are also the prefix of each plug-in's settings: kA + ".Mode" is the key
// com.zentro.test.HostFixtureA.Mode. They have to match the fixture plug-ins' own.
const std::string kA = "com.zentro.test.HostFixtureA";
const std::string kB = "com.zentro.test.HostFixtureB";

// One -o may hold several settings, and nocollate comes back as collate=false. PageSize=A4 follows
// from media=A4 for both plug-ins. Printer is the base name of Letter.ppd here, while the next
// test gets Office from --printer. B is given nothing and reports Mode=1 and an empty name.
TEST_F(PrintDialog, OptionsWithFixturePlugIns) {
  // Restored from the initial settings, saved unchanged; keys in the order set.
  Result r = printdialog({"-o", "media=A4 nocollate sides=two-sided-long-edge", "-o", kA + ".Mode=2 " + kA + ".Name=ann", "--options"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "media=A4\ncollate=false\nsides=two-sided-long-edge\n" +
            kA + ".Mode=2\n" + kA + ".Name=ann\n" + kA + ".Printer=Letter\n" + kA + ".PageSize=A4\n" +
            kB + ".Mode=1\n" + kB + ".Name=\n" + kB + ".Printer=Letter\n" + kB + ".PageSize=A4\n");
}

// The order of the actions matters. The field "name" is disabled while "Print now" is chosen, so
// the mode is chosen before the name is typed. After the click on "note", the actions address the
// dialog until OK closes it. OK is found by its title; the button's ID is noteOK.
TEST_F(PrintDialog, ScriptedActionsIncludingAModalDialog) {
  Result r = printdialog({"--printer", "Office", "--show", kA,
                       "--choose", "mode=Hold at printer",
                       "--type", "name=bob",
                       "--click", "draft",
                       "--click", "note",               // opens the modal note dialog
                       "--type", "noteText=hi there",
                       "--draw",
                       "--click", "OK",                 // closes it; actions go to the panel again
                       "--show", "HostFixtureA Panel",
                       "--options"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Three drawings come before the settings: the untouched panel, the open dialog, and the panel
  // after the changes. Asterisks mark the chosen pop-up item. Choosing "Hold at printer" takes
  // away both (disabled) and {lightGray}. Draft and Note are listed for A, where they were set,
  // and not for B.
  EXPECT_EQ(r.out,
            "panel \"HostFixtureA Panel\" (" + kA + ")\n"
            "  view #root\n"
            "    label #nameLabel \"Name:\" {lightGray}\n"
            "    field #name \"\" (disabled)\n"
            "    popup #mode \"Print now\" [*Print now* | Hold at printer]\n"
            "    checkbox #draft [ ] \"Draft\"\n"
            "    button #defaults \"Defaults\"\n"
            "    button #note \"Note...\"\n"
            "window \"Note\"\n"
            "  view\n"
            "    field #noteText \"hi there\"\n"
            "    button #noteOK \"OK\"\n"
            "    button #noteCancel \"Cancel\"\n"
            "panel \"HostFixtureA Panel\" (" + kA + ")\n"
            "  view #root\n"
            "    label #nameLabel \"Name:\"\n"
            "    field #name \"bob\"\n"
            "    popup #mode \"Hold at printer\" [Print now | *Hold at printer*]\n"
            "    checkbox #draft [x] \"Draft\"\n"
            "    button #defaults \"Defaults\"\n"
            "    button #note \"Note...\"\n" +
            kA + ".Mode=2\n" + kA + ".Name=bob\n" + kA + ".Draft=True\n" + kA + ".Note=hi there\n" +
            kA + ".Printer=Office\n" + kA + ".PageSize=Letter\n" +
            kB + ".Mode=1\n" + kB + ".Name=\n" + kB + ".Printer=Office\n" + kB + ".PageSize=Letter\n");
}

// Here the button is found by its ID, noteCancel. The text was typed before the cancel, so a
// dialog that stored it while typing would show up as a Note setting.
TEST_F(PrintDialog, CancelInTheDialogRestores) {
  Result r = printdialog({"--panel", kB, "--click", "note", "--type", "noteText=draft text", "--click", "noteCancel", "--options"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Searched without a plug-in prefix, so it covers the keys of A and B alike.
  EXPECT_EQ(r.out.find(".Note="), std::string::npos) << r.out;
}

// Every action that cannot be done as written stops the run at once: its message, status 1,
// nothing written, and the actions after it not run (the click on Defaults would clear the name).
TEST_F(PrintDialog, AnActionThatCannotBeDoneStopsTheRun) {
  // In the first row the mode is chosen first so that the name field is enabled and the refusal
  // concerns the text; the second row leaves out that step and meets the disabled field. "draft"
  // does exist, but as a checkbox, so --choose does not accept it.
  struct Case {
    std::vector<std::string> actions;
    const char* err;
  } cases[] = {
      {{"--panel", kA, "--choose", "mode=Hold at printer", "--type", "name=tooLongName1", "--click", "defaults"}, "printdialog: the field \"name\" refused \"tooLongName1\"\n"},
      {{"--panel", kA, "--type", "name=bob"}, "printdialog: the field \"name\" is disabled\n"},
      {{"--panel", kA, "--type", "nothere=x"}, "printdialog: no text field \"nothere\" to type into\n"},
      {{"--panel", kB, "--click", "nothere", "--click", "defaults"}, "printdialog: no button \"nothere\" to click\n"},
      {{"--panel", kB, "--choose", "mode=Sideways"}, "printdialog: the pop-up \"mode\" has no item \"Sideways\"\n"},
      {{"--panel", kB, "--choose", "draft=#1"}, "printdialog: no pop-up or tab view \"draft\" to choose from\n"},
      {{"--show", "No Such Panel"}, "printdialog: no panel \"No Such Panel\" (--list names them)\n"},
      {{"--panel", kB, "--answer", "OK"}, "printdialog: no alert to answer with \"OK\"\n"},
      {{"--panel", kB, "--click", "note", "--type", "noteText=x"},
       "printdialog: the dialog \"Note\" is still open after the last action (close it with one of its buttons)\n"},
      {{"--draw"}, "printdialog: no panel is shown to draw (--show or --panel first)\n"},
      {{"--help-button"}, "printdialog: no panel is shown for the help button (--show or --panel first)\n"},
  };
  for (const Case& c : cases) {
    // The output option is appended after the actions, which gives 11 rows times 3 outputs, 33
    // runs. Even --list, which needs no panel settings, must print nothing after a failed action.
    for (const char* output : {"--options", "--summary", "--list"}) {
      std::vector<std::string> args = c.actions;
      args.push_back(output);
      Result r = printdialog(args);
      EXPECT_EQ(r.status, 1) << c.err << output;
      // Only the beginning is compared. If err is shorter than the expected message, substr
      // returns what there is and the comparison fails.
      EXPECT_EQ(r.err.substr(0, strlen(c.err)), c.err) << output;  // a dialog left open also logs its abort
      EXPECT_EQ(r.out, "") << c.err << output;
    }
  }
}

// The actions themselves succeed here; the refusal comes from the panel when the output is due.
// "#1" picks an item by position counted from zero: the alert about a held job shows that it is
// "Hold at printer", the second item. The name was left empty.
TEST_F(PrintDialog, ARefusingPanelShowsItsAlertAndWritesNothing) {
  for (const char* mode : {"--options", "--summary"}) {
    Result r = printdialog({"--panel", kB, "--choose", "mode=#1", mode});
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_EQ(r.out, "") << mode;
    EXPECT_EQ(r.err, "A held job needs a name.\n") << mode;
  }
}

// Only B is shown, yet A comes first with its default job type. A has no Name line, as no name was
// entered for it.
TEST_F(PrintDialog, SummaryOfEveryPanelInDisplayOrder) {
  Result r = printdialog({"--panel", kB, "--choose", "mode=Hold at printer", "--type", "name=carl", "--summary"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "HostFixtureA Panel\n"
            "  Job: Print now\n"
            "HostFixtureB Panel\n"
            "  Job: Hold at printer\n"
            "  Name: carl\n");
}

// The help line goes to err, so unlike other successful runs this one does not expect err to be
// empty. The path is matched from the plug-in's folder on, because what precedes it depends on
// where the fixtures are.
TEST_F(PrintDialog, HelpButtonOpensThePanelsPage) {
  Result r = printdialog({"--panel", kA, "--help-button", "--options"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Help: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/HostFixtureA.plugin/Contents/Resources/English.lproj/FixtureHelp/Fixture.html"), std::string::npos) << r.err;
}

// Status 2 means that the command line itself is wrong, status 1 that a well-formed one names a
// PPD or folder that cannot be read. Positions count from 1 after the program's name: in -d Q
// s3cret the stray word is argument 3.
TEST_F(PrintDialog, BadCommandLinesAndPrinters) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // a part of the message
  } cases[] = {
      {{"--options"}, 2, "name a printer"},
      {{"--ppd"}, 2, "missing FILE after --ppd"},
      {{"--foo"}, 2, "unknown option --foo"},
      // A stray argument may be a password typed in the wrong place: only a long option's shape
      // is repeated, else the message names the argument's position (and never a terminal control).
      {{"--foo\n\x1b[2Jbar"}, 2, "unknown option (argument 1)\n"},
      {{"stray"}, 2, "unexpected argument (argument 1)\n"},
      {{"-d", "Q", "s3cret"}, 2, "unexpected argument (argument 3)\n"},
      {{"-d", "Q", "-s3cret"}, 2, "unknown option (argument 3)\n"},
      {{"-d", "Q", "--s3cret!"}, 2, "unknown option (argument 3)\n"},
      {{"-d", "Q", "--ppd", "x.ppd"}, 2, "-d and --ppd name two printers"},
      {{"-d", "Q/"}, 2, "bad queue name \"Q/\""},
      {{"--ppd", "/nonexistent.ppd"}, 1, "cannot read the PPD /nonexistent.ppd"},
      {{"--ppd", std::string(ZT_TEST_DATA) + "/printdialog/data/Letter.ppd", "--plugins", "/nonexistent"},
       1,
       "cannot read the plug-in folder"},
      {{"--ppd", std::string(ZT_TEST_DATA) + "/printdialog/data/Letter.ppd", "--print", "/etc/hostname"},
       2,
       "--print needs a CUPS queue"},
      {{"--ppd", std::string(ZT_TEST_DATA) + "/printdialog/data/Letter.ppd", "--type", "noequals"},
       2,
       "bad argument --type (ID=TEXT)"},
      {{"--ppd", std::string(ZT_TEST_DATA) + "/printdialog/data/Letter.ppd", "--choose", "noequals"},
       2,
       "bad argument --choose noequals"},
  };
  for (const Case& c : cases) {
    Result r = printdialog(c.args, false);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Checked for each row, but it matters for the three that contain this word: the message must
    // not repeat it, not even for --s3cret!, whose last character does not fit a long option.
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// --help names every option the parser takes; --version says what this is.
TEST_F(PrintDialog, HelpAndVersion) {
  Result help = printdialog({"--help"}, false);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // The strings include the argument names, so the documented form is checked too. The list is
  // kept by hand: an option added to the parser needs an entry here to be covered.
  for (const char* option : {"-d QUEUE", "--ppd FILE", "--printer NAME", "-o name=value", "--plugins DIR", "--options",
                             "--summary", "--list", "--print FILE", "-t TITLE", "--show PANEL", "--panel PANEL", "--draw",
                             "--type ID=TEXT", "ID=-", "--choose ID=ITEM", "--click ID", "--answer BUTTON", "--help-button",
                             "--help", "--version", "printdialog(1)"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  Result version = printdialog({"--version"}, false);
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 can match only at the very start, so this is a "starts with" test: 0 if
  // the prefix is there, npos if not.
  EXPECT_EQ(version.out.rfind("printdialog (", 0), 0u) << version.out;
  EXPECT_EQ(printdialog({"-h"}, false).out, help.out);
}

}  // namespace
