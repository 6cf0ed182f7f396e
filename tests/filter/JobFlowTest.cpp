// The job flow: arguments, per-job values, mode selection and the stream of a job without tickets.
#include <cups/ppd.h>

#include <memory>
#include <string>

#include "CommandTables.h"
#include "FilterState.h"
#include "FilterTestSupport.h"
#include "Job.h"
#include "JobFilter.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"

using namespace zt::test;

namespace {

// gtest finds PrintTo by argument-dependent lookup, so this must stand in the same namespace as
// the case types below; without it a failure message would dump a case as raw bytes.
ZT_PRINT_CASES_BY_LABEL

const char kUsage[] = "ERROR: (filter) job-id user title copies options [file]\n";
// ESC %-12345X is PJL's universal exit sequence, which must come directly before the @PJL that
// follows it; the job's last line, below, opens the same way.
const char kJobStart[] = "\x1b%-12345X@PJL COMMENT ===from OS X===\n";
const char kTrailer[] = "\x1b%-12345X@PJL EOJ\n";

struct ArgCountCase {
  const char* label;
  // Takes that many entries from the front of the test's values array, so it can be at most 7, the
  // length of that array.
  int afterProgram;  // arguments after the program name
  bool accepted;
};

class ArgumentCount : public testing::TestWithParam<ArgCountCase> {};

// Goes through the real program, so that argument checking, exit status and both output streams
// are seen as the print system would see them.
TEST_P(ArgumentCount, OnlyFiveOrSixArgumentsRunAJob) {
  const ArgCountCase c = GetParam();
  std::vector<std::string> args = {"jobfilter"};
  const std::string job = DataPath("job-ep.ps");
  const std::string values[] = {"42", "user1", "title", "1", "", job, "extra"};
  for (int i = 0; i < c.afterProgram; ++i) args.push_back(values[i]);

  // The same fixture is on standard input and in argument 6. With five arguments the job comes
  // from standard input, with six from the file, and both must give the same bytes.
  const RunResult r = RunFilterProcess(args, "", job);
  if (c.accepted) {
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("job-ep.pjl")), r.out));
  } else {
    EXPECT_EQ(r.exitStatus, 1);
    // Compared whole, not searched: a refused call writes the usage line and nothing else.
    EXPECT_EQ(r.err, kUsage);
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ArgumentCount,
                         testing::Values(ArgCountCase{"Four", 4, false}, ArgCountCase{"Five", 5, true},
                                         ArgCountCase{"Six", 6, true}, ArgCountCase{"Seven", 7, false}),
                         CaseName<ArgCountCase>);

struct JobFileCase {
  const char* label;
  // Empty in the Folder case, which makes the path that of the data folder itself: it exists but
  // is no job file.
  const char* file;  // below the test data folder
  const char* ppd;   // a test PPD, or "" for none
  const char* options;
};

class UnreadableJobFile : public testing::TestWithParam<JobFileCase> {};

// A job file that cannot be read fails the job before any byte reaches the printer, held or not,
// on either path.
TEST_P(UnreadableJobFile, FailsWithNothingSent) {
  const JobFileCase c = GetParam();
  const std::string file = DataPath(c.file);
  std::vector<std::string> args = {"jobfilter", "42", "user1", "title", "1", c.options, file};
  // Standard input is /dev/null here. A filter that fell back to it would see an empty job and
  // could end with status 0, which the first check below catches.
  const RunResult r = RunFilterProcess(args, *c.ppd ? DataPath(c.ppd) : "", "");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  // The text after the last colon is left open, since the system's reason differs between a
  // missing file and a folder.
  EXPECT_NE(r.err.find("ERROR: cannot open the job file " + file + ": "), std::string::npos) << r.err;
}

// The held case and the one with decomp.ppd matter most: such jobs have header lines to send ahead
// of the PostScript, so they fail here if anything is sent before the file has been opened.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableJobFile,
    testing::Values(JobFileCase{"Missing", "no-such-job.ps", "", ""},
                    JobFileCase{"MissingWithPpd", "no-such-job.ps", "plain.ppd", ""},
                    JobFileCase{"Folder", "", "", ""},
                    JobFileCase{"MissingHeld", "no-such-job.ps", "",
                                ZT_PRINT_SETTINGS_PREFIX "SecureVersion=201 " ZT_PRINT_SETTINGS_PREFIX
                                "PrintType=3 " ZT_PRINT_SETTINGS_PREFIX "PrintTypeUserName=bob "
                                ZT_PRINT_SETTINGS_PREFIX "DocumentNameType=0"},
                    JobFileCase{"MissingDecomposition", "no-such-job.ps", "decomp.ppd", ""}),
    CaseName<JobFileCase>);

struct NUpCase {
  const char* label;
  const char* options;
  // "1" when the option is absent or its number is 1, so "01" counts too; otherwise "N" and the
  // option's text as given, number or not: "4" gives "N4" and "abc" gives "Nabc".
  const char* nup;
};

class NumberUp : public testing::TestWithParam<NUpCase> {};

TEST_P(NumberUp, BillingTextFromOption) {
  JobOptions options;
  options.ParseUnchecked(GetParam().options);
  auto records = std::make_unique<JobRecords>();
  GetNUp(*records, options);
  EXPECT_STREQ(records->NUp, GetParam().nup);
}

INSTANTIATE_TEST_SUITE_P(
    Options, NumberUp,
    testing::Values(NUpCase{"Absent", "", "1"}, NUpCase{"OtherOptions", "copies=2 sides=one-sided", "1"},
                    NUpCase{"One", "number-up=1", "1"}, NUpCase{"ZeroOne", "number-up=01", "1"},
                    NUpCase{"Four", "number-up=4", "N4"}, NUpCase{"Zero", "number-up=0", "N0"},
                    NUpCase{"Letters", "number-up=abc", "Nabc"},
                    // cut to the 23 bytes that fit
                    NUpCase{"TooLong", "number-up=12345678901234567890123456789", "N1234567890123456789012"}),
    CaseName<NUpCase>);

struct NameCase {
  const char* label;
  std::string user;
  std::string title;
  std::string expectedUser;
  // A title with a CR or LF anywhere gives an empty name, not a trimmed one: "Report\r" becomes
  // "", not "Report". Longer names are cut to 1023 bytes.
  std::string expectedDocument;
};

class JobNames : public testing::TestWithParam<NameCase> {};

TEST_P(JobNames, UserAndDocumentName) {
  const NameCase& c = GetParam();
  // The whole job has to succeed with each name, even an empty or overlong one; the steps are then
  // repeated by hand to look into the records, which a finished run does not hand back.
  EXPECT_EQ(RunFilterInProcess({"jobfilter", "1", c.user, c.title, "1", "", "/dev/null"}).exitStatus, 0);
  std::vector<std::string> args = {"jobfilter", "1", c.user, c.title, "1", ""};
  std::vector<char*> argv = Argv(args);
  // The count of 6 is the program name and five arguments, with no job file. The steps run in the
  // job's own order: arguments, PPD, tickets.
  Job job(6, argv.data(), FilterStreams{});
  ASSERT_TRUE(job.ReadArguments());
  EXPECT_EQ(std::string(job.records().StdUserName), c.expectedUser);
  EXPECT_EQ(std::string(job.records().StdDocumentName), c.expectedDocument);
  // A job without accounting or hold converts no name; derived, the accounting document name is the
  // document name, cut at 32 bytes.
  job.OpenPPD();
  ASSERT_TRUE(job.ReadTickets());
  EXPECT_EQ(std::string(job.records().JBADocumentName), "");
  // The derivation writes into the records it is given, so it works on a copy and the job's own
  // stay as ReadTickets left them.
  auto records = std::make_unique<JobRecords>(job.records());
  InializeDescriptionTable(FilterStreams{}, *records);
  // For the LongCut title the 1023 bytes of the document name become 32; shorter names, the empty
  // one included, pass unchanged.
  EXPECT_EQ(std::string(records->JBADocumentName), c.expectedDocument.substr(0, 32));
}

INSTANTIATE_TEST_SUITE_P(Titles, JobNames,
                         testing::Values(NameCase{"Plain", "alice", "Report", "alice", "Report"},
                                         NameCase{"EndsInCR", "alice", "Report\r", "alice", ""},
                                         NameCase{"HoldsLF", "alice", "Re\nport", "alice", ""},
                                         NameCase{"HoldsCRLF", "alice", "a\r\nb", "alice", ""},
                                         NameCase{"Empty", "", "", "", ""},
                                         NameCase{"LongCut", std::string(2000, 'u'), std::string(2000, 't'),
                                                  std::string(1023, 'u'), std::string(1023, 't')}),
                         CaseName<NameCase>);

struct ModeCase {
  const char* label;
  const char* ppd;  // fixture name; "" for no PPD, "missing" for a path that does not exist
  // Follows from the keyword being there, not from its value: the ValueFalse case still expects
  // true. A longer keyword that begins with the name counts as well.
  bool decomposition;
};

class DecompositionMode : public testing::TestWithParam<ModeCase> {
 protected:
  std::string PPDPath() const {
    const std::string name = GetParam().ppd;
    if (name.empty()) return "";
    if (name == "missing") return DataPath("no-such.ppd");
    return DataPath(name);
  }
};

TEST_P(DecompositionMode, SelectedByKeywordPresence) {
  const std::string path = PPDPath();
  ppd_file_t* ppd = path.empty() ? nullptr : ppdOpenFile(path.c_str());
  // ppd is null both without a PPD and when the file cannot be opened, so the lookup has to take
  // null and find nothing.
  EXPECT_EQ(ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPSDecompMode) != nullptr, GetParam().decomposition);
  if (ppd != nullptr) ppdClose(ppd);

  // A decomposition job always carries the PJL job start, even without tickets.
  const RunResult r = RunFilterInProcess(FilterArgs("", DataPath("job-ep.ps")), path);
  EXPECT_EQ(r.exitStatus, 0);
  // rfind with position 0 matches only at the very start, so this asks whether the output begins
  // with the job start. Jobs outside decomposition mode must not begin with it.
  EXPECT_EQ(r.out.rfind(kJobStart, 0) == 0, GetParam().decomposition) << Escaped(r.out.substr(0, 60));
  EXPECT_EQ(r.out.substr(r.out.size() - strlen(kTrailer)), kTrailer);
}

INSTANTIATE_TEST_SUITE_P(PPDs, DecompositionMode,
                         testing::Values(ModeCase{"NoPPD", "", false},
                                         ModeCase{"Unreadable", "missing", false},
                                         ModeCase{"Plain", "plain.ppd", false},
                                         ModeCase{"ValueFalse", "decomp.ppd", true},
                                         ModeCase{"LongerKeyword", "decomp-prefix.ppd", true}),
                         CaseName<ModeCase>);

// The lookup differs from libcups's ppdFindAttr, which compares whole keywords, so one cannot
// stand in for the other.
TEST(PPDPrefixLookup, FirstAttributeWhoseKeywordBeginsWithName) {
  ppd_file_t* ppd = ppdOpenFile(DataPath("decomp-prefix.ppd").c_str());
  ASSERT_NE(ppd, nullptr);
  ppd_attr_t* attr = ppdFindAttr_ALT(ppd, "ZTPSDecomp");
  ASSERT_NE(attr, nullptr);
  EXPECT_STREQ(attr->name, "ZTPSDecompModeX");
  EXPECT_STREQ(ppdFindAttr_ALT(ppd, "Language")->name, "LanguageVersion");  // file order, not sorted
  // One letter longer than the keyword in the file: the name must be a prefix of the keyword,
  // never the other way round.
  EXPECT_EQ(ppdFindAttr_ALT(ppd, "ZTPSDecompModeXY"), nullptr);
  EXPECT_EQ(ppdFindAttr_ALT(nullptr, "ZTPSDecompMode"), nullptr);
  ppdClose(ppd);
}

struct StreamCase {
  const char* label;
  const char* options;
  const char* input;      // fixture given as argument 6; "" reads standard input
  const char* stdinFile;  // fixture on standard input
  const char* expected;   // fixture with the expected standard output
};

class JobWithoutTickets : public testing::TestWithParam<StreamCase> {};

TEST_P(JobWithoutTickets, IsThePostScriptAndTheEndOfJob) {
  const StreamCase& c = GetParam();
  // A path that starts with a slash, such as /dev/null, is used as it is; other names are looked
  // up among the fixtures. An empty one stays empty, so FilterArgs leaves the argument out and the
  // filter reads standard input.
  const std::string input = c.input[0] == '\0' ? "" : (c.input[0] == '/' ? c.input : DataPath(c.input));
  const std::string in = c.stdinFile[0] == '\0' ? "" : DataPath(c.stdinFile);
  const RunResult r = RunFilterProcess(FilterArgs(c.options, input), DataPath("plain.ppd"), in);
  EXPECT_EQ(r.exitStatus, 0);
  // A file argument and standard input share one expected file, so the way a job arrives must not
  // change a byte of the output.
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath(c.expected)), r.out));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, JobWithoutTickets,
    testing::Values(StreamCase{"FileArgument", "", "job-ep.ps", "", "job-ep.pjl"},
                    StreamCase{"StandardInput", "", "", "job-ep.ps", "job-ep.pjl"},
                    // options that fall short of an accounting or hold ticket change nothing
                    StreamCase{"IncompleteTickets", "number-up=2 " ZT_PRINT_SETTINGS_PREFIX "PrintType=2",
                               "job-ep.ps", "", "job-ep.pjl"},
                    StreamCase{"EmptyInput", "", "/dev/null", "", "trailer-only.pjl"}),
    CaseName<StreamCase>);

}  // namespace
