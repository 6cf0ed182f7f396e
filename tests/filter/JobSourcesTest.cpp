// Accounting and held jobs asked for with the standard job attributes and our PPD options instead
// of the panels' keys: whole jobs on the sample PPDs compared byte for byte, the refusals, which
// source wins, and the logs.
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "JobTicket.h"
#include "PrintSettingsKeys.h"
#include "xspenclib.h"

using namespace zt::test;

namespace {

// Runs whole jobs in the test process with options that ask for accounting or a hold, and compares
// the output with files whose secrets are scrambled at run time. The panels' keys rank first, then
// the PPD options, then the job attributes. Accepted jobs have an empty input, which leaves only
// header and trailer to compare; refused ones get a real job, so that empty output proves
// something. The last test searches the logs for secrets.
ZT_PRINT_CASES_BY_LABEL

const std::string P = zt::key::kPrintSettingsPrefix;
const std::string kSampleCP5000 = std::string(ZT_TEST_DATA) + "/../ppd/zentro-cp5000.ppd";
const std::string kSampleCP7000 = std::string(ZT_TEST_DATA) + "/../ppd/zentro-cp7000.ppd";
// The whole output when the job is empty and no ticket results.
const char kTrailer[] = "\x1b%-12345X@PJL EOJ\n";

// The panels' held-job keys for a secure job of bob's, key "1234".
const std::string kPanelHold = P + "SecureVersion=201 " + P + "PrintType=5 " + P + "PrintTypeUserName=bob " + P +
                               "PrintTypePassword=MTIzNA== " + P + "DocumentNameType=1";
// The panels' accounting keys: user mode, entered ID.
const std::string kPanelAccounting = P + "JBAManageTypeListTicketKey=2 " + P + "JBAUserIDListCtrlTicket=2 " + P +
                                     "JBAAdminUserIDListCtrlTicket=1 " + P + "JBAUserIDTextEditTicket=panel-id";

// Gives the Base64 text that a job carries for a secret. A failed call fails the test but does not
// stop it.
std::string Scrambled(const std::string& plain) {
  char text[64] = {};
  EXPECT_EQ(XspScrambleToB64(reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()),
                             text, sizeof text),
            XSP_SUCCESS);
  return text;
}

// An expected file with each "<scrambled:TEXT>" replaced by the scrambled TEXT, so that the files
// hold for any build key.
std::string Expected(const std::string& name) {
  std::string bytes = ReadFile(DataPath("sources/" + name));
  const std::string mark = "<scrambled:";
  // Each pass replaces one mark and searches again from the start. This ends because Base64 has no
  // less-than sign and so cannot form a new mark. For the text 1234 marked at offset 0, from is 11
  // and end is 15, so four characters are scrambled and 16 replaced.
  for (size_t at; (at = bytes.find(mark)) != std::string::npos;) {
    const size_t end = bytes.find('>', at);
    // An unclosed mark stays in the text, so the comparison fails instead of the loop running on.
    if (end == std::string::npos) break;
    const size_t from = at + mark.size();
    bytes.replace(at, end + 1 - at, Scrambled(bytes.substr(from, end - from)));
  }
  return bytes;
}

struct SourceCase {
  const char* label;
  std::string options;
  std::string expected;  // whole output of a job without PostScript, under sources/; "" for none
  std::string ppd = kSampleCP5000;
  std::string title = "Q1 report";
};

// The CP5000 sample with a site policy (*ZTAccountingPolicy) added, as an administrator would.
std::string PolicyPPD(const std::string& policy) {
  static TempDir dir("zt-policy");
  const std::string path = dir.file(policy + ".ppd");
  WriteFile(path, ReadFile(kSampleCP5000) + "*ZTAccountingPolicy: \"" + policy + "\"\n");
  return path;
}

// Every option of ours at its PPD default, as the GTK dialog sends a job.
const std::string kGtkDefaults =
    "ZTJobType=Normal ZTHoldKey=None ZTHoldUserName=Login ZTHoldDocName=Auto "
    "ZTAccounting=None ZTAccountGroup=None ZTAccountPassword=None";

class StandardSources : public testing::TestWithParam<SourceCase> {};

TEST_P(StandardSources, HeaderAsIfThePanelsHadAsked) {
  const SourceCase& c = GetParam();
  const RunResult r =
      RunFilterInProcess({"jobfilter", "42", "alice", c.title, "1", c.options, "/dev/null"}, c.ppd);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string expected = c.expected.empty() ? kTrailer : Expected(c.expected);
  EXPECT_TRUE(SameBytes(expected, r.out)) << "sources/" << c.expected << ", whole output:\n" << Escaped(r.out);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, StandardSources,
    testing::Values(
        // job-password alone: a secure job of the CUPS user under the job title
        SourceCase{"JobPassword", "job-password=1234", "job-password.pjl"},
        SourceCase{"JobPasswordNoEncryption", "job-password=1234 job-password-encryption=none",
                   "job-password.pjl"},
        SourceCase{"JobPasswordWithoutPPD", "job-password=1234", "job-password-no-ppd.pjl", ""},
        SourceCase{"AccountIDs", "job-account-id=sales job-accounting-user-id=acct-7", "account-ids.pjl"},
        SourceCase{"AccountIDOnly", "job-account-id=sales", "account-id-login.pjl"},
        SourceCase{"AllAttributes", "job-password=1234 job-account-id=sales job-accounting-user-id=acct-7",
                   "all-attributes.pjl"},
        SourceCase{"PPDHold",
                   "ZTJobType=PrivateMailbox ZTHoldKey=Custom.0042 ZTHoldUserName=Custom.carol "
                   "ZTHoldDocName=Custom.Memo",
                   "ppd-hold.pjl"},
        SourceCase{"PPDProof", "ZTJobType=Proof", "ppd-proof.pjl"},
        SourceCase{"PPDAccounting",
                   "ZTAccounting=Custom.acct-9 ZTAccountGroup=Custom.g1 ZTAccountPassword=Custom.abcd",
                   "ppd-accounting.pjl"},
        SourceCase{"PPDAccountingLogin", "ZTAccounting=Login", "ppd-accounting-login.pjl"},
        // our PPD options over the attributes
        SourceCase{"PasscodeOverJobPassword", "job-password=5555 ZTHoldKey=Custom.1234", "job-password.pjl"},
        SourceCase{"EnteredIDOverAttribute",
                   "ZTAccounting=Custom.acct-7 job-accounting-user-id=other "
                   "ZTAccountGroup=Custom.sales job-account-id=other",
                   "account-ids.pjl"},
        // the login choice gives no ID, so the attribute's ID stands
        SourceCase{"LoginChoiceKeepsAttribute",
                   "ZTAccounting=Login job-accounting-user-id=acct-7 job-account-id=sales",
                   "account-ids.pjl"},
        // the panels' keys win, section by section
        SourceCase{"PanelHoldWins", kPanelHold + " job-password=9999 ZTJobType=Proof", "panel-hold.pjl"},
        SourceCase{"PanelAccountingWins", kPanelAccounting + " ZTAccounting=Custom.other job-account-id=x",
                   "panel-accounting.pjl"},
        SourceCase{"PanelAccountingBesideJobPassword", kPanelAccounting + " job-password=1234",
                   "panel-accounting-job-password.pjl"},
        // nothing asked for: the job is as before
        SourceCase{"NormalChoices",
                   "ZTJobType=Normal ZTAccounting=None ZTHoldUserName=Custom.x "
                   "ZTAccountGroup=Custom.g",
                   ""},
        SourceCase{"EmptyAttributes", "job-account-id= job-accounting-user-id=", ""},
        SourceCase{"Latin1Printer", "job-password=1234 ZTHoldUserName=Custom.Jos\xC3\xA9", "latin1.pjl",
                   kSampleCP7000},
        // ZTHoldDocName=Auto: as much of the title as the printer takes, cut after a whole character
        SourceCase{"TitleCut", "job-password=1234", "title-cut.pjl", kSampleCP5000, "Quarterly-report-final"},
        SourceCase{"TitleKanjiCut", "job-password=1234", "title-kanji-cut.pjl", kSampleCP5000,
                   "\u56DB\u534A\u671F\u55B6\u696D\u5831\u544A\u66F8\u6700\u7D42\u7248\u8349\u6848\u4E00"},
        // the site policy: a job that asks for no accounting is accounted under its CUPS user name
        SourceCase{"PolicyGtkDefaults", kGtkDefaults, "ppd-accounting-login.pjl", PolicyPPD("Required")},
        SourceCase{"PolicyNothingAsked", "", "ppd-accounting-login.pjl", PolicyPPD("Required")},
        SourceCase{"PolicyPanelVersionAlone", P + "JBAVersion=201", "ppd-accounting-login.pjl",
                   PolicyPPD("Required")},
        SourceCase{"PolicyPanelModeOutOfRange", kPanelAccounting + " " + P + "JBAManageTypeListTicketKey=7",
                   "ppd-accounting-login.pjl", PolicyPPD("Required")},
        SourceCase{"PolicyRequiredKeepsEnteredID", "ZTAccounting=Custom.acct-7 ZTAccountGroup=Custom.sales",
                   "account-ids.pjl", PolicyPPD("Required")},
        SourceCase{"PolicyUserIsLoginGtkDefaults", kGtkDefaults, "ppd-accounting-login.pjl",
                   PolicyPPD("UserIsLogin")},
        SourceCase{"PolicyUserIsLoginOwnName", "job-accounting-user-id=alice",
                   "ppd-accounting-login-entered.pjl", PolicyPPD("UserIsLogin")},
        // a policy the filter does not know is no policy
        SourceCase{"PolicyUnknown", kGtkDefaults, "", PolicyPPD("Sometimes")}),
    CaseName<SourceCase>);

// ---- Refusals ----

struct RefusalCase {
  const char* label;
  std::string options;
  std::string error;  // the whole status output
  std::string ppd = kSampleCP5000;
  std::string user = "alice";
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NothingPrintedAndOneErrorLine) {
  const RefusalCase& c = GetParam();
  const RunResult r = RunFilterInProcess(
      {"jobfilter", "42", c.user, "Q1 report", "1", c.options, DataPath("job-ep.ps")}, c.ppd);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(SameBytes("", r.out));
  EXPECT_TRUE(SameBytes(c.error, r.err));
}

const std::string kBadPin = "ERROR: job-password must be 1 to 12 digits\n";
const std::string kSecureNeedsPasscode =
    "ERROR: Job Type (ZTJobType) \"Secure Print\" needs a passcode (Passcode (ZTHoldKey) or job-password)\n";
const std::string kBadAccountPassword =
    "ERROR: Accounting Password (ZTAccountPassword) cannot be sent: the printer takes 4 to 12 bytes in its "
    "character "
    "set, and it is shorter, longer or has characters that the set lacks\n";
const std::string kLoginNotSent =
    "ERROR: Accounted job not printed: its user ID (" + P +
    "JBAUserIDListCtrlTicket), the CUPS user name (no user ID entered with Job Accounting (ZTAccounting) or "
    "job-accounting-user-id), cannot be sent: it is empty or has characters that the printer's character set "
    "lacks; the job is not accounted, so it is not printed\n";
std::string PasscodeConflict(const std::string& source) {
  return "ERROR: the job carries a passcode (" + source +
         ") but its held-printing settings from the print dialog hold it under no password (they print it at "
         "once, or hold it for anyone); it is neither printed so nor held under settings it did not choose\n";
}
const std::string kPasscodeConflict = PasscodeConflict("job-password");
std::string NotTheLogin(const std::string& setting) {
  return "ERROR: Accounted job not printed: this queue accounts every job under its CUPS user name, and the "
         "job enters another user ID (" +
         P + "JBAUserIDTextEditTicket), set as " + setting + "\n";
}
const std::string kNotTheLogin = NotTheLogin("Job Accounting (ZTAccounting) or job-accounting-user-id");
// The panels' keys for printing at once, as the job-type panel always writes them.
const std::string kPanelNormal = P + "SecureVersion=201 " + P + "PrintType=1 " + P +
                                 "PrintTypeUserName=alice " + P + "PrintTypePassword= " + P +
                                 "DocumentNameType=1";

INSTANTIATE_TEST_SUITE_P(
    Values, Refusals,
    testing::Values(
        RefusalCase{
            "HashedPassword", "job-password=1234 job-password-encryption=md5",
            "ERROR: job-password-encryption must be none: a hashed job-password cannot release the job "
            "at the printer\n"},
        RefusalCase{"ThirteenDigits", "job-password=1234567890123", kBadPin},
        RefusalCase{"NotDigits", "job-password=12a4", kBadPin},
        RefusalCase{"Empty", "job-password=", kBadPin},
        RefusalCase{"SignedNumber", "job-password=+1234", kBadPin},
        RefusalCase{"ThirteenDigitPasscode", "ZTHoldKey=Custom.1234567890123",
                    "ERROR: Passcode (ZTHoldKey) must be 1 to 12 digits\n"},
        RefusalCase{"SecureWithoutPasscode", "ZTJobType=Secure", kSecureNeedsPasscode},
        RefusalCase{
            "MailboxWithoutPasscode", "ZTJobType=PrivateMailbox job-account-id=sales",
            "ERROR: Job Type (ZTJobType) \"Private Mailbox\" needs a passcode (Passcode (ZTHoldKey) or "
            "job-password)\n"},
        RefusalCase{"LongAccountPassword", "ZTAccounting=Login ZTAccountPassword=Custom.1234567890abc",
                    kBadAccountPassword},
        RefusalCase{"ShortAccountPassword", "ZTAccounting=Login ZTAccountPassword=Custom.ab",
                    kBadAccountPassword},
        RefusalCase{"AccountPasswordNotLatin1", "ZTAccounting=Login ZTAccountPassword=Custom.\xE5\xB1\xB1",
                    kBadAccountPassword, kSampleCP7000},
        // 17 bytes where *ZTJAUserIDLimit says 16: a cut ID would charge another user
        RefusalCase{
            "LongUserID", "ZTAccounting=Custom.abcdefghijklmnopq",
            "ERROR: Job Accounting (ZTAccounting) cannot be sent: it is longer than the printer takes "
            "(16 bytes) or has characters that the printer's character set lacks; the job is not "
            "accounted, so it is not printed\n"},
        RefusalCase{
            "LongAccountID", "job-account-id=" + std::string(39, 'a'),
            "ERROR: job-account-id cannot be sent: it is longer than the printer takes (32 bytes) or has "
            "characters that the printer's character set lacks; the job is not accounted, so it is not "
            "printed\n"},
        RefusalCase{"AccountingUserNotLatin1", "job-accounting-user-id=\xC5\x81ukasz",
                    "ERROR: job-accounting-user-id cannot be sent: it is longer than the printer takes (16 "
                    "bytes) or has characters that the printer's character set lacks; the job is not "
                    "accounted, so it is not printed\n",
                    kSampleCP7000},
        RefusalCase{"LoginNameNotLatin1", "job-account-id=sales", kLoginNotSent, kSampleCP7000,
                    "\xC5\x81ukasz"},
        // a passcode beside the panels' keys for printing at once: neither printed unheld nor held
        RefusalCase{"PanelNormalWithJobPassword", kPanelNormal + " job-password=4821", kPasscodeConflict},
        RefusalCase{"PanelNormalWithPasscode", kPanelNormal + " ZTHoldKey=Custom.4821",
                    PasscodeConflict("Passcode (ZTHoldKey)")},
        // a proof or public mailbox job, which anyone at the printer may print, is no place for a PIN
        RefusalCase{"PanelProofWithJobPassword",
                    P + "SecureVersion=201 " + P + "PrintType=3 " + P + "PrintTypeUserName=bob " + P +
                        "DocumentNameType=1 job-password=4821",
                    kPasscodeConflict},
        RefusalCase{"PanelVersionKeyAlone", P + "SecureVersion=201 job-password=1234", kPasscodeConflict},
        // the panels' secure job without a password, where the sample says the printer needs one
        RefusalCase{
            "PanelSecureWithoutPassword",
            P + "SecureVersion=201 " + P + "PrintType=5 " + P + "PrintTypeUserName=bob " + P +
                "PrintTypePassword= " + P + "DocumentNameType=1",
            "ERROR: Held job not printed: its password (" + P +
                "PrintTypePassword), set as the job-type panel's Password, is empty, and this printer "
                "holds no such job without one (*ZTPTAllowNullPassword)\n"},
        RefusalCase{"PolicyOtherUserID", "job-accounting-user-id=acct-7", kNotTheLogin,
                    PolicyPPD("UserIsLogin")},
        RefusalCase{"PolicyOtherUserIDOption", kGtkDefaults + " ZTAccounting=Custom.bob", kNotTheLogin,
                    PolicyPPD("UserIsLogin")},
        RefusalCase{"PolicyPanelOtherUserID", kPanelAccounting, NotTheLogin("the accounting panel's User ID"),
                    PolicyPPD("UserIsLogin")},
        RefusalCase{"PanelAccountingVersionAlone", P + "JBAVersion=201 job-account-id=sales",
                    "ERROR: the job asks for accounting (job attributes or Job Accounting options), but its "
                    "accounting settings from the print dialog choose no user; the job is not printed\n"}),
    CaseName<RefusalCase>);

// ---- Options that do not read cleanly ----

struct ParseCase {
  const char* label;
  std::string options;
  std::string error;  // the start of the one status line
};

class UncleanOptions : public testing::TestWithParam<ParseCase> {};

// Direct runs with the texts cupsd writes for these jobs: nothing printed, never a job without
// the hold it asked for.
TEST_P(UncleanOptions, NothingPrinted) {
  const ParseCase& c = GetParam();
  const RunResult r = RunFilterInProcess(
      {"jobfilter", "42", "alice", "Q1 report", "1", c.options, DataPath("job-ep.ps")}, kSampleCP5000);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(SameBytes("", r.out));
  EXPECT_EQ(r.err.rfind("ERROR: " + c.error, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.find("4821"), std::string::npos) << r.err;
}

const std::string kSwallows = "the value of the job's option job-account-id begins with \"{\"";
const std::string kCut = "the job's options end in a lone backslash";

INSTANTIATE_TEST_SUITE_P(
    Texts, UncleanOptions,
    testing::Values(
        ParseCase{"BraceSwallowsPassword", "job-account-id={sales job-password=4821", kSwallows},
        // as cupsd writes a job's options: in the order of its attributes, not by name
        ParseCase{"CupsdOrder", "finishings=3 job-account-id={sales number-up=1 job-password=4821 job-uuid=x",
                  kSwallows},
        ParseCase{"BraceSwallowsPanelKeys", "job-account-id={x " + kPanelHold, kSwallows},
        ParseCase{"ClosedBraceAcrossOptions", "job-account-id={sales job-password=4821}", kSwallows},
        ParseCase{"BraceAfterQuotedPart", "job-account-id='x',{y job-password=4821", kSwallows},
        ParseCase{"UserIdBrace", "job-accounting-user-id={x job-password=4821",
                  "the value of the job's option job-accounting-user-id begins with"},
        // cupsd writes a NUL in a value as a backslash, and the text ends there
        ParseCase{"NulBackslash", "job-password=4821 job-account-id=sales\\", kCut},
        ParseCase{"NulBackslashFirst", "job-account-id=sales\\", kCut},
        ParseCase{"UnclosedQuote", "job-account-id=\"sales job-password=4821",
                  "the value of the job's option job-account-id opens a quote"},
        ParseCase{"NoName", "=x job-password=4821", "the job's options hold an option without a name"},
        ParseCase{"WholeTextInBraces", "{job-password=4821 job-account-id=sales}",
                  "the value of the job's option"},
        // names that CUPS keeps apart from ours, and the filter's lookups would not
        ParseCase{"JobPasswordCase", "Job-Password=778899",
                  "the job's option Job-Password is job-password in another case of letters"},
        ParseCase{"HoldKeyCase", "ztholdkey=Custom.3344",
                  "the job's option ztholdkey is ZTHoldKey in another case of letters"},
        ParseCase{"BothSpellings", "job-password=4821 JOB-PASSWORD=1111",
                  "the job's option JOB-PASSWORD is job-password in another case"},
        ParseCase{"JobTypeCase", "zTJobType=Secure job-password=4821",
                  "the job's option zTJobType is ZTJobType in another case"},
        ParseCase{"PanelKeyCase", P + "printtypepassword=MTIzNA==",
                  "the job's option " + P + "printtypepassword is " + P + "PrintTypePassword"}),
    CaseName<ParseCase>);

// What reads cleanly still prints: a closed brace within one value, escaped spaces, quotes.
TEST(CleanOptions, PrintAsBefore) {
  for (const std::string& options : {std::string("job-account-id={sales} job-password=4821"),
                                     std::string("job-account-id=a\\ b job-password=4821"),
                                     std::string("job-account-id=\"a b\" job-password=4821"),
                                     std::string("job-password=4821 number-up=1")}) {
    const RunResult r = RunFilterInProcess(
        {"jobfilter", "42", "alice", "Q1 report", "1", options, "/dev/null"}, kSampleCP5000);
    EXPECT_EQ(r.exitStatus, 0) << options << ": " << r.err;
    EXPECT_NE(r.out.find("@PJL SET HOLDKEY=\"" + Scrambled("4821") + "\"\n"), std::string::npos) << options;
  }
}

// ---- A job that cannot be spooled ----

// The CP7000 sample spools the job for its feature attributes. When the spool file cannot grow (a
// full TMPDIR, here a file size limit), the printer gets nothing: no job start, no hold or
// accounting lines, no feature commands, no end of job.
TEST(FullSpoolFolder, HeldDecompositionJobSendsNothing) {
  TempDir dir;
  std::string job =
      "%!PS-Adobe-3.0\n%%BeginFeature: *ZTColorMode Black\nuserdict /ZTColorMode /Black put\n"
      "%%EndFeature\n%%Page: 1 1\n";
  for (int i = 0; i < 4000; ++i) job += "%% some PostScript of the page that takes room\n";
  job += "showpage\n%%EOF\n";
  WriteFile(dir.file("job.ps"), job);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 32 * 1024;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const RunResult r = RunFilterInProcess({"jobfilter", "42", "alice", "Q1 report", "1",
                                          "job-password=4821 job-account-id=sales", dir.file("job.ps")},
                                         kSampleCP7000);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(SameBytes("", r.out));
  EXPECT_EQ(r.err.rfind("ERROR: cannot write the spool file ", 0), 0u) << r.err;
}

// ---- Logs ----

class SecretsInLogs : public testing::Test {};

TEST_F(SecretsInLogs, NeitherPlainNorScrambled) {
  struct Job {
    std::string options;
    std::string secret;
  };
  for (const Job& job : {Job{"job-password=80417293 job-account-id=sales", "80417293"},
                         Job{"ZTJobType=PrivateMailbox ZTHoldKey=Custom.61830527", "61830527"},
                         Job{"ZTAccounting=Login ZTAccountPassword=Custom.pw-Qx7!z", "pw-Qx7!z"}}) {
    TempDir dir;
    const FilterRun logs = SwitchLogsOn(dir);
    const RunResult r =
        RunFilterInProcess(FilterArgs(job.options, DataPath("job-ep.ps")), kSampleCP5000, logs);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    ASSERT_NE(r.out.find(Scrambled(job.secret) + "\"\n"), std::string::npos) << "the printer gets it scrambled";
    const std::string log = ReadFile(dir.file("FFLOG")) + ReadFile(dir.file("FFERR"));
    ASSERT_NE(log.find("LOG: options"), std::string::npos) << "the log was written";
    ExpectNoPieceOf(job.secret, log);
    ExpectNoPieceOf(Scrambled(job.secret), log);
    EXPECT_NE(log.find("=(hidden)"), std::string::npos) << log;
  }
}

}  // namespace
