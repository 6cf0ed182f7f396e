// The accounting and held-job sections of the PJL header, written from real CUPS option strings,
// and whole jobs of the jobfilter program compared byte for byte.
#include <ostream>
#include <string>
#include <vector>

#include "CommandTables.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "JobTicket.h"
#include "PrintSettingsKeys.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

const std::string P = zt::key::kPrintSettingsPrefix;
const char kJobStart[] = "\x1b%-12345X@PJL COMMENT ===from OS X===\n";
const char kEnterPS[] = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
const char kTrailer[] = "\x1b%-12345X@PJL EOJ\n";

// ---- Sections ----

struct SectionCase {
  const char* label;
  std::string options;
  std::string expected;  // golden file with the lines between job start and enter
                         // PostScript; "" when no header is due at all
  std::string user = "user1";
  std::string title = "Report";
};

// The job runs without PostScript on a Latin-1 printer without a string-code-set name, so its
// output is the job start, the sections, the enter-PostScript line and the end of job.
class Sections : public testing::TestWithParam<SectionCase> {};

TEST_P(Sections, WrittenAsTheTicketSays) {
  const SectionCase& c = GetParam();
  const RunResult r = RunFilterInProcess({"jobfilter", "42", c.user, c.title, "1", c.options, "/dev/null"},
                                         DataPath("plain.ppd"));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  if (c.expected.empty()) {
    EXPECT_TRUE(SameBytes(kTrailer, r.out)) << "no header expected";
    return;
  }
  const std::string head = kJobStart;
  const std::string tail = std::string(kEnterPS) + kTrailer;
  ASSERT_GE(r.out.size(), head.size() + tail.size()) << Escaped(r.out);
  EXPECT_TRUE(SameBytes(head, r.out.substr(0, head.size())));
  EXPECT_TRUE(SameBytes(tail, r.out.substr(r.out.size() - tail.size())));
  const std::string sections = r.out.substr(head.size(), r.out.size() - head.size() - tail.size());
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath(c.expected)), sections))
      << ExpectedPath(c.expected) << ", whole output:\n"
      << Escaped(r.out);
}

// The three keys that make the accounting ticket present, with the mode and the two user types.
std::string Accounting(int mode, int userType, int adminType) {
  return P + "JBAManageTypeListTicketKey=" + std::to_string(mode) + " " + P +
         "JBAUserIDListCtrlTicket=" + std::to_string(userType) + " " + P +
         "JBAAdminUserIDListCtrlTicket=" + std::to_string(adminType);
}

// As the colour-accounting panel writes them: date, time and the version of its encoding.
const std::string kStamp = P + "JBAVersion=201 " + P + "JBADateStringTicket=/48/52/47/48/49/47/50/48/50/54 " +
                           P + "JBATimeStringTicket=10:11:12";
const std::string kUserPassword = P + "JBAUserPasswordTextEditTicket=dXNlcnB3";
const std::string kAdminPassword = P + "JBAAdminUserPasswordTextEditTicket=YWRtaW5wdw==";
const std::string kNoUserPassword = P + "JBAUserPasswordTextEditTicket=";

INSTANTIATE_TEST_SUITE_P(
    Accounting, Sections,
    testing::Values(
        SectionCase{"UserLoginEmptyPassword", Accounting(2, 1, 1) + " " + kStamp + " " + kNoUserPassword,
                    "acct-user-login-empty-password.pjl"},
        SectionCase{"UserLoginPassword",
                    Accounting(2, 1, 1) + " " + kStamp + " " + kUserPassword + " " + kAdminPassword,
                    "acct-user-login-password.pjl"},
        SectionCase{"UserEnteredID",
                    Accounting(2, 2, 1) + " " + P + "JBAUserIDTextEditTicket=u-42 " + kUserPassword,
                    "acct-user-entered-id.pjl"},
        SectionCase{"UserGroup",
                    Accounting(2, 1, 1) + " " + kNoUserPassword + " " + P + "JBAGroupIDTextEditTicket=grp " +
                        P + "JBAAdminGroupIDTextEditTicket=agrp",
                    "acct-user-group.pjl"},
        SectionCase{"AdminGroup",
                    Accounting(1, 1, 2) + " " + P + "JBAAdminUserIDTextEditTicket=adm " + kAdminPassword +
                        " " + P + "JBAGroupIDTextEditTicket=grp " + P + "JBAAdminGroupIDTextEditTicket=acct7",
                    "acct-admin-group.pjl"},
        // administrator mode ignores the user mode's group and password
        SectionCase{"AdminIgnoresUserGroup",
                    Accounting(1, 1, 2) + " " + P + "JBAAdminUserIDTextEditTicket=adm " + kUserPassword +
                        " " + P + "JBAGroupIDTextEditTicket=grp " + P + "JBAAdminGroupIDTextEditTicket=",
                    "acct-admin-ignores-user-group.pjl"},
        SectionCase{"AdminLoginPassword", Accounting(1, 2, 1) + " " + kUserPassword + " " + kAdminPassword,
                    "acct-admin-login-password.pjl"},
        SectionCase{"BothHostNames",
                    Accounting(2, 1, 1) + " " + kNoUserPassword + " " + P +
                        "JBAMacHostNameStringTicket=AliceMac " + P + "JBAHostNameStringTicket=alice.local",
                    "acct-both-host-names.pjl"},
        SectionCase{"NetworkHostNameOnly",
                    Accounting(2, 1, 1) + " " + kNoUserPassword + " " + P +
                        "JBAMacHostNameStringTicket= " + P + "JBAHostNameStringTicket=alice.local",
                    "acct-network-host-name.pjl"},
        SectionCase{
            "Address",
            Accounting(2, 1, 1) + " " + kNoUserPassword + " " + P + "JBAIPAddressStringTicket=IC0A80001",
            "acct-address.pjl"},
        SectionCase{"NumberUp4", Accounting(2, 1, 1) + " " + kNoUserPassword + " number-up=4",
                    "acct-number-up.pjl"},
        // no date comment, the lines after it all the same
        SectionCase{"EmptyDate",
                    Accounting(2, 1, 1) + " " + kNoUserPassword + " " + P + "JBADateStringTicket= " + P +
                        "JBATimeStringTicket=10:11:12",
                    "acct-empty-date.pjl"},
        SectionCase{"LongTitleCut", Accounting(2, 1, 1) + " " + kNoUserPassword, "acct-long-title.pjl",
                    "user1", "Quarterly report for the whole sales department"},
        // quote, line feed and escape go; the tab stays: one line, one pair of quotes
        SectionCase{"UserIDWithControls",
                    Accounting(2, 2, 1) + " " + P +
                        "JBAUserIDTextEditTicket='ab\"c\nd\x1b"
                        "e\tf' " +
                        kNoUserPassword,
                    "acct-user-id-controls.pjl", "user1", "Re\"port\x1b"},
        SectionCase{"SlashDecimalUserID",
                    Accounting(2, 2, 1) + " " + kStamp + " " + P + "JBAUserIDTextEditTicket=/97/47/98 " +
                        kUserPassword,
                    "acct-slash-decimal-user-id.pjl"},
        // two of the three integer keys: no accounting ticket, so no header, even in user mode
        SectionCase{"TwoOfThreeKeys",
                    P + "JBAManageTypeListTicketKey=2 " + P + "JBAUserIDListCtrlTicket=1 " + kUserPassword,
                    ""}),
    CaseName<SectionCase>);

// A hold ticket of the job-type panel.
std::string Hold(int printType, const std::string& user, const std::string& password, int nameType = 1,
                 const std::string& name = "") {
  return P + "SecureVersion=201 " + P + "PrintType=" + std::to_string(printType) + " " + P +
         "PrintTypeUserName=" + user + " " + P + "PrintTypePassword=" + password + " " + P +
         "DocumentNameType=" + std::to_string(nameType) + " " + P + "DocumentName=" + name;
}

const char kPass[] = "c2VjcmV0";

INSTANTIATE_TEST_SUITE_P(
    Hold, Sections,
    testing::Values(
        SectionCase{"None", Hold(1, "alice", kPass, 2, "Budget"), "hold-none.pjl"},
        SectionCase{"NoneWithoutUser", Hold(1, "", ""), "hold-none.pjl"},
        // no held type: a name the printer cannot hold does not stop the job
        SectionCase{"NoneUnrepresentableUser", Hold(1, "\xE5\xB1\xB1\xE7\x94\xB0", kPass), "hold-none.pjl"},
        SectionCase{"PrivateUserPassword", Hold(2, "alice", kPass), "hold-private.pjl"},
        SectionCase{"PrivateUser", Hold(2, "alice", ""), "hold-store-user.pjl"},
        SectionCase{"ProofUserPassword", Hold(3, "alice", kPass), "hold-proof.pjl"},
        SectionCase{"ProofUser", Hold(3, "alice", ""), "hold-proof.pjl"},
        SectionCase{"PublicUserPassword", Hold(4, "alice", kPass), "hold-public.pjl"},
        SectionCase{"PublicUser", Hold(4, "alice", ""), "hold-public.pjl"},
        SectionCase{"SecuredUserPassword", Hold(5, "alice", kPass), "hold-secured.pjl"},
        SectionCase{"SecuredUser", Hold(5, "alice", ""), "hold-store-user.pjl"},
        SectionCase{"Type6UserPassword", Hold(6, "alice", kPass), "hold-store-key.pjl"},
        SectionCase{"Type6User", Hold(6, "alice", ""), "hold-store-user.pjl"},
        SectionCase{"Type6PasswordOnly", Hold(6, "", kPass), "hold-job-name-only.pjl"},
        SectionCase{"EnteredName", Hold(5, "alice", kPass, 2, "Budget"), "hold-entered-name.pjl"},
        SectionCase{"EnteredNameEmpty", Hold(5, "alice", kPass, 2, ""), "hold-no-job-name.pjl"},
        SectionCase{"NameTypeOther", Hold(5, "alice", kPass, 3, "Budget"), "hold-no-job-name.pjl"},
        // the title does not fit the 12 of a held job's name: an empty quoted name
        SectionCase{"TitleTooLong", Hold(5, "alice", kPass), "hold-empty-job-name.pjl", "user1",
                    "Quarterly Rep"},
        SectionCase{"TitleEmpty", Hold(5, "alice", kPass), "hold-empty-job-name.pjl", "user1", ""},
        SectionCase{"TitleWithLineFeed", Hold(5, "alice", kPass), "hold-empty-job-name.pjl", "user1",
                    "Re\nport"},
        SectionCase{"SlashDecimalUser", Hold(5, "/97/47/98", kPass), "hold-slash-decimal-user.pjl"},
        SectionCase{"UserWithControls",
                    Hold(5,
                         "'al\"i\x1b"
                         "ce'",
                         kPass),
                    "hold-secured.pjl"},
        // "abc" is no number: type 0, which is none of the five and so treated like 6
        SectionCase{"TypeNotANumber",
                    P + "PrintType=abc " + P + "PrintTypeUserName=alice " + P + "PrintTypePassword=" + kPass +
                        " " + P + "DocumentNameType=1",
                    "hold-store-key.pjl"},
        // accounting first, then the held job
        SectionCase{"AccountingAndHold",
                    Accounting(2, 1, 1) + " " + kStamp + " " + kUserPassword + " " + Hold(5, "alice", kPass),
                    "both.pjl"}),
    CaseName<SectionCase>);

TEST(TextOperands, LoseQuotesDelAndControlBytesButTheTab) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : {Case{"plain", "plain"}, Case{"a\"b\r\nc\x1b\td", "abc\td"},
                        Case{"\x01\x1f\x7f\xC3\xA9", "\xC3\xA9"}, Case{"bo\x7f" "b", "bob"},
                        Case{"\x80\x9f\xff", "\x80\x9f\xff"}, Case{"\"\"", ""}, Case{"", ""}}) {
    char text[16] = {};
    c.in.copy(text, sizeof text - 1);
    RemoveUnsafeTextBytes(text, sizeof text);
    EXPECT_EQ(Escaped(text), Escaped(c.out)) << Escaped(c.in);
  }
  char full[4] = {'a', '\n', 'b', 'c'};  // no terminator within the buffer
  RemoveUnsafeTextBytes(full, sizeof full);
  EXPECT_STREQ(full, "abc");
}

// A PPD limit above what a command holds: the value is cut so that the line keeps its closing
// quote and line feed, and the next command starts on a line of its own.
TEST(HeaderLines, LongValueCutInsideItsQuotes) {
  TempDir dir;
  WriteFile(dir.file("long.ppd"), ReadFile(DataPath("plain.ppd")) + "*ZTJAUserIDLimit: \"Byte,1,5000\"\n");
  const RunResult r = RunFilterInProcess(
      {"jobfilter", "42", "user1", "Report", "1",
       Accounting(2, 2, 1) + " " + P + "JBAUserIDTextEditTicket=" + std::string(1100, 'u') + " " + kNoUserPassword,
       "/dev/null"},
      dir.file("long.ppd"));
  ASSERT_EQ(r.exitStatus, 0);
  const std::string user = "@PJL SET JOBATTR=\"@JOAU=";
  const size_t at = r.out.find(user);
  ASSERT_NE(at, std::string::npos) << Escaped(r.out);
  const std::string expected = user + std::string(1023 - user.size() - 2, 'u') + "\"\n@PJL SET JOBATTR=\"@JOEP=\"\n";
  EXPECT_TRUE(SameBytes(expected, r.out.substr(at, expected.size())));
}

// ---- Held jobs that cannot keep their hold ----

struct RefusalCase {
  std::string label;
  const char* ppd;  // fixture
  std::string options;
  const char* field;   // the ticket key the error line names
  std::string secret;  // a value the error line must not show ("" for none)
  std::string user = "user1";
};

// The job fails before it writes anything: no byte on the printer stream, one error line.
class HeldJobRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(HeldJobRefusal, SendsNothingAndNamesTheField) {
  const RefusalCase& c = GetParam();
  const RunResult r = RunFilterInProcess(
      {"jobfilter", "42", c.user, "Report", "1", c.options, DataPath("job-ep.ps")}, DataPath(c.ppd));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(SameBytes("", r.out));
  EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_NE(r.err.find(" (" + P + c.field + ")"), std::string::npos) << r.err;
  if (!c.secret.empty()) {
    EXPECT_EQ(r.err.find(c.secret), std::string::npos) << r.err;
  }
}

const std::string kYamada = "\xE5\xB1\xB1\xE7\x94\xB0";  // not in Latin-1
const std::string kEmoji = "\xF0\x9F\x98\x80";                // two UTF-16 code units

// Each held type with each way its user name (and for types 2 and 5 a given password) is lost.
std::vector<RefusalCase> RefusalCases() {
  const char* const typeNames[] = {"", "", "Private", "Proof", "Public", "Secured"};
  const char* user = "PrintTypeUserName";
  const char* password = "PrintTypePassword";
  std::vector<RefusalCase> cases;
  for (int type = 2; type <= 5; ++type) {
    const std::string t = typeNames[type];
    cases.push_back({t + "Unrepresentable", "plain.ppd", Hold(type, kYamada, kPass), user, kYamada});
    cases.push_back({t + "Empty", "plain.ppd", Hold(type, "", kPass), user, ""});
    cases.push_back({t + "Missing", "plain.ppd",
                     P + "PrintType=" + std::to_string(type) + " " + P + "DocumentNameType=1", user, ""});
    // E6 2C is no Shift_JIS text, the set the panels write in for this PPD
    cases.push_back({t + "NotThePanelsBytes", "plain.ppd", Hold(type, "/-26/44", kPass), user, ""});
    cases.push_back({t + "OnlyUnsafeBytes", "plain.ppd", Hold(type, "'\x01\x7f\"'", kPass), user, ""});
    // one character of two code units against a limit of one: too long, so cut to nothing
    cases.push_back({t + "TooLong", "hold-tiny-limits.ppd", Hold(type, kEmoji, ""), user, kEmoji});
    if (type == 2 || type == 5) {
      // a limit of 0 bytes leaves nothing of a given password
      cases.push_back({t + "PasswordTooLong", "hold-tiny-limits.ppd", Hold(type, "a", kPass), password, kPass});
      cases.push_back({t + "PasswordOnlyUnsafeBytes", "plain.ppd", Hold(type, "alice", "'\x01\x02'"), password,
                       ""});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Hold, HeldJobRefusal, testing::ValuesIn(RefusalCases()), CaseName<RefusalCase>);

// A printer that holds no secure or private job without a password (*ZTPTAllowNullPassword "False").
INSTANTIATE_TEST_SUITE_P(PasswordRequired, HeldJobRefusal,
                         testing::Values(RefusalCase{"SecuredEmpty", "hold-password-required.ppd",
                                                     Hold(5, "alice", ""), "PrintTypePassword", ""},
                                         RefusalCase{"PrivateEmpty", "hold-password-required.ppd",
                                                     Hold(2, "alice", ""), "PrintTypePassword", ""},
                                         RefusalCase{"SecuredMissing", "hold-password-required.ppd",
                                                     P + "PrintType=5 " + P + "PrintTypeUserName=alice " + P +
                                                         "DocumentNameType=1",
                                                     "PrintTypePassword", ""}),
                         CaseName<RefusalCase>);

// Accounting sections that would charge nobody, or another user: refused like held jobs.
INSTANTIATE_TEST_SUITE_P(
    Accounting, HeldJobRefusal,
    testing::Values(
        RefusalCase{"UserEnteredEmptyID", "plain.ppd",
                    Accounting(2, 2, 1) + " " + P + "JBAUserIDTextEditTicket= " + kUserPassword,
                    "JBAUserIDTextEditTicket", ""},
        RefusalCase{"UserLoginEmptyUserName", "plain.ppd", Accounting(2, 1, 1) + " " + kUserPassword,
                    "JBAUserIDListCtrlTicket", "", ""},
        // a login name that the printer's Latin-1 cannot hold converts to nothing
        RefusalCase{"UserLoginUnrepresentable", "plain.ppd", Accounting(2, 1, 1) + " " + kUserPassword,
                    "JBAUserIDListCtrlTicket", kYamada, kYamada},
        RefusalCase{"UserTypeOther", "plain.ppd", Accounting(2, 3, 1) + " " + kUserPassword,
                    "JBAUserIDListCtrlTicket", ""},
        RefusalCase{"AdminTypeOther", "plain.ppd", Accounting(1, 1, 3), "JBAAdminUserIDListCtrlTicket", ""},
        RefusalCase{"ModeOther", "plain.ppd",
                    Accounting(3, 1, 1) + " " + kUserPassword + " " + P + "JBAGroupIDTextEditTicket=grp",
                    "JBAManageTypeListTicketKey", ""},
        RefusalCase{"UserIDOnlyControls", "plain.ppd",
                    Accounting(2, 2, 1) + " " + P + "JBAUserIDTextEditTicket='\"\r\n\x1b' " + kUserPassword,
                    "JBAUserIDTextEditTicket", ""},
        // 33 bytes: more than the 32 of a group ID, which is dropped rather than cut
        RefusalCase{"GroupTooLong", "plain.ppd",
                    Accounting(2, 1, 1) + " " + P + "JBAGroupIDTextEditTicket=" + std::string(33, 'g'),
                    "JBAGroupIDTextEditTicket", std::string(33, 'g')},
        RefusalCase{"AdminGroupUnrepresentable", "plain.ppd",
                    Accounting(1, 1, 1) + " " + P + "JBAAdminGroupIDTextEditTicket=" + kYamada,
                    "JBAAdminGroupIDTextEditTicket", kYamada},
        // *ZTJAPasswdLimit "Byte,4,12": "abc" (3 bytes) and 13 bytes are outside
        RefusalCase{"PasswordTooShort", "ticket-limits.ppd",
                    Accounting(2, 1, 1) + " " + P + "JBAUserPasswordTextEditTicket=YWJj",
                    "JBAUserPasswordTextEditTicket", "YWJj"},
        RefusalCase{"PasswordTooLong", "ticket-limits.ppd",
                    Accounting(2, 1, 1) + " " + P + "JBAUserPasswordTextEditTicket=MTIzNDU2Nzg5MDEyMw==",
                    "JBAUserPasswordTextEditTicket", "MTIzNDU2Nzg5MDEyMw=="}),
    CaseName<RefusalCase>);

// ---- Logs ----

struct SecretCase {
  const char* label;
  int mode;  // accounting mode: which password the JOEP line carries
};

class PasswordsInLogs : public testing::TestWithParam<SecretCase> {};

TEST_P(PasswordsInLogs, NeverShown) {
  // one that looks slash-decimal, one longer than its limit
  const std::string userPassword = "/VXNlcg==";
  const std::string adminPassword = "QWRtaW5TZWNyZXRLZXkxMjM0";
  const std::string holdPassword = "SG9sZEtleQ==";
  TempDir dir;
  const FilterRun logs = SwitchLogsOn(dir);
  const std::string options = "number-up=1 " + Accounting(GetParam().mode, 1, 1) + " " + kStamp + " " + P +
                              "JBAUserPasswordTextEditTicket=" + userPassword + " " + P +
                              "JBAAdminUserPasswordTextEditTicket='" + adminPassword + "' " +
                              Hold(5, "alice", holdPassword);
  const RunResult r =
      RunFilterInProcess(FilterArgs(options, DataPath("job-ep.ps")), DataPath("plain.ppd"), logs);
  ASSERT_EQ(r.exitStatus, 0);
  const std::string sent = GetParam().mode == 2 ? userPassword : adminPassword.substr(0, 16);
  ASSERT_NE(r.out.find("@JOEP=" + sent + "\""), std::string::npos) << "the printer gets the password";
  ASSERT_NE(r.out.find("HOLDKEY=\"" + holdPassword + "\""), std::string::npos);

  const std::string log = ReadFile(dir.file("FFLOG")) + ReadFile(dir.file("FFERR"));
  ASSERT_NE(log.find("LOG: options"), std::string::npos) << "the log was written";
  for (const std::string& secret : {userPassword, adminPassword, holdPassword}) ExpectNoPieceOf(secret, log);
  // each place names the password as hidden instead
  for (const std::string& line :
       {std::string("JBAUserPasswordTextEditTicket=(hidden) "),
        std::string(".PrintTypePassword\nLOG: options"), std::string("ticketData(Converted) = (hidden) in"),
        std::string("LOG:BuildPrintComand  outPrintCommand = @PJL SET JOBATTR=\"@JOEP=(hidden)\"\n\n"),
        std::string("LOG:BuildPrintComand  outPrintCommand = @PJL SET HOLDKEY=\"(hidden)\"\n\n"),
        // other lines stay as they are
        std::string("LOG:BuildPrintComand  outPrintCommand = @PJL SET USERNAME=\"alice\"\n\n")}) {
    EXPECT_NE(log.find(line), std::string::npos) << Escaped(line);
  }
}

// A password key in another case of letters is refused (cupsGetOption would find it, CUPS would
// keep it apart from the key), and the logs hide it in every spelling.
TEST_F(PasswordsInLogs, KeysSpelledInAnotherCase) {
  const std::string userPassword = "VXNlcjEyMzQ1";
  const std::string holdPassword = "SG9sZDk4NzY1";
  TempDir dir;
  const FilterRun logs = SwitchLogsOn(dir);
  const std::string options = Accounting(2, 1, 1) + " " + P + "jbauserpasswordtexteditticket=" + userPassword +
                              " " + P + "PrintType=5 " + P + "PrintTypeUserName=alice " + P +
                              "DocumentNameType=1 " + P + "PRINTTYPEPASSWORD=" + holdPassword;
  const RunResult r =
      RunFilterInProcess(FilterArgs(options, DataPath("job-ep.ps")), DataPath("plain.ppd"), logs);
  ASSERT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(SameBytes("", r.out));
  EXPECT_NE(r.err.find(P + "jbauserpasswordtexteditticket is " + P +
                       "JBAUserPasswordTextEditTicket in another case"),
            std::string::npos)
      << r.err;
  const std::string log = ReadFile(dir.file("FFLOG")) + ReadFile(dir.file("FFERR"));
  ASSERT_NE(log.find("LOG: argv[5] = "), std::string::npos) << "the log was written";
  for (const std::string& secret : {userPassword, holdPassword}) ExpectNoPieceOf(secret, log);
}

INSTANTIATE_TEST_SUITE_P(Modes, PasswordsInLogs,
                         testing::Values(SecretCase{"UserMode", 2}, SecretCase{"AdminMode", 1}),
                         CaseName<SecretCase>);

// ---- Whole jobs ----

struct GoldenCase {
  const char* label;
  std::string options;
  const char* expected;
};

// The program as CUPS runs it, on a UTF-8 printer, with the options that cupsd passes on.
class GoldenJob : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenJob, SameBytesAsExpected) {
  const GoldenCase& c = GetParam();
  const RunResult r =
      RunFilterProcess({"jobfilter", "17", "alice", "Budget 2026", "1", c.options, DataPath("job-ep.ps")},
                       DataPath("utf8.ppd"));
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath(c.expected)), r.out)) << c.expected;
}

const std::string kCupsOptions =
    "job-uuid=urn:uuid:4c3a1e9e-0c55-3c0a-6b5e-1d3c1c3e2f10 "
    "job-originating-host-name=localhost PageSize=A4 number-up=2 ";

INSTANTIATE_TEST_SUITE_P(
    Jobs, GoldenJob,
    testing::Values(
        GoldenCase{"AccountingOnly",
                   kCupsOptions + Accounting(2, 2, 1) + " " + kStamp + " " + P +
                       "JBAUserIDTextEditTicket=/115/97/108/101/115/47/101/117 " + kUserPassword + " " + P +
                       "JBAGroupIDTextEditTicket=acct-7 " + P +
                       "JBAMacHostNameStringTicket=/65/108/105/99/101/39/115/32/77/97/99 " + P +
                       "JBAHostNameStringTicket=alice.local " + P + "JBAIPAddressStringTicket=IC0A80001",
                   "golden-accounting.pjl"},
        GoldenCase{"HoldOnly", kCupsOptions + Hold(5, "alice", kPass), "golden-hold.pjl"},
        GoldenCase{"AccountingAndHold",
                   kCupsOptions + Accounting(1, 1, 1) + " " + kStamp + " " + kAdminPassword + " " + P +
                       "JBAAdminGroupIDTextEditTicket=acct-7 " + Hold(2, "alice", kPass, 2, "Q1\\ figures"),
                   "golden-both.pjl"}),
    CaseName<GoldenCase>);

}  // namespace
