// Reading the job ticket: presence, the version gate of slash-decimal texts, limits, defaults and
// the log lines of the readers.
#include <cups/ppd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CommandTables.h"
#include "FilterState.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "JobTicket.h"
#include "PrintSettingsKeys.h"
#include "TicketRecords.h"
#include "TicketTables.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

const std::string P = zt::key::kPrintSettingsPrefix;
const std::string W = zt::key::kWatermarkSettingsPrefix;

// The three integer keys that make an accounting ticket present.
const std::string kAccountingKeys = P + "JBAManageTypeListTicketKey=2 " + P + "JBAUserIDListCtrlTicket=2 " +
                                    P + "JBAAdminUserIDListCtrlTicket=1";
// The two that make a hold ticket present.
const std::string kHoldKeys = P + "PrintType=5 " + P + "DocumentNameType=2";

// Streams with both logs of the filter on temporary files for the life of the object.
struct CapturedLogs : CapturedStreams {
  CapturedLogs() : CapturedStreams(true) {}
  std::string log() const { return logged(); }
  std::string err() const { return errors(); }
};

// Reads the three tickets from options the way the job flow does, from a fresh state, with both
// logs captured.
struct TicketRead {
  int accounting = -1;
  int hold = -1;
  int watermark = -1;
  std::string log;
  std::string err;
};

TicketRead ReadTickets(const std::string& options, const std::string& ppdPath = "") {
  ClearSignals();
  EmptyTestRecords();
  JobOptions parsed;
  parsed.ParseUnchecked(options.c_str());
  ppd_file_t* ppd = ppdPath.empty() ? nullptr : ppdOpenFile(ppdPath.c_str());
  if (!ppdPath.empty()) {
    EXPECT_NE(ppd, nullptr) << ppdPath;
  }
  TicketRead r;
  {
    CapturedLogs logs;
    r.accounting = GetJBATicketFromPDE(logs, TestRecords(), parsed, ppd);
    r.hold = GetSecureTicketFromPDE(logs, TestRecords(), parsed, ppd);
    r.watermark = GetWaterMarkTicketFromPDE(logs, TestRecords(), parsed, ppd);
    r.log = logs.log();
    r.err = logs.err();
  }
  if (ppd != nullptr) ppdClose(ppd);
  return r;
}

// ---- Presence and the early stop ----

struct PresenceCase {
  const char* label;
  std::string options;
  int accounting;
  int hold;
  std::string userID;  // TestRecords().jba.JBAUserIDTextEditTicket afterwards
  std::string date;    // TestRecords().jba.JBADateStringTicket afterwards
  int printType;
  std::string holdUser;  // TestRecords().hold.PrintTypeUserName afterwards
};

class TicketPresence : public testing::TestWithParam<PresenceCase> {};

TEST_P(TicketPresence, DecidedByTheIntegerKeys) {
  const PresenceCase& c = GetParam();
  const TicketRead r = ReadTickets(c.options);
  EXPECT_EQ(r.accounting, c.accounting);
  EXPECT_EQ(r.hold, c.hold);
  EXPECT_EQ(std::string(TestRecords().jba.JBAUserIDTextEditTicket), c.userID);
  EXPECT_EQ(std::string(TestRecords().jba.JBADateStringTicket), c.date);
  EXPECT_EQ(TestRecords().hold.PrintType, c.printType);
  EXPECT_EQ(std::string(TestRecords().hold.PrintTypeUserName), c.holdUser);
}

INSTANTIATE_TEST_SUITE_P(
    Options, TicketPresence,
    testing::Values(
        PresenceCase{"AllThreeAccountingKeys", kAccountingKeys + " " + P + "JBAUserIDTextEditTicket=u1", 1, 0,
                     "u1", "", 0, ""},
        // the user ID row lies before the missing one, so it is read; the ticket is absent all the same
        PresenceCase{"NoAdminUserType",
                     P + "JBAManageTypeListTicketKey=2 " + P + "JBAUserIDListCtrlTicket=2 " + P +
                         "JBAUserIDTextEditTicket=u1",
                     0, 0, "u1", "", 0, ""},
        // the reading stops at the mode: the date before it is read, the user ID after it is not
        PresenceCase{"NoManageType",
                     P + "JBADateStringTicket=04/01/2026 " + P + "JBAUserIDListCtrlTicket=2 " + P +
                         "JBAAdminUserIDListCtrlTicket=1 " + P + "JBAUserIDTextEditTicket=u1",
                     0, 0, "", "04/01/2026", 0, ""},
        PresenceCase{"PrintTypeNotANumber", P + "PrintType=abc " + P + "DocumentNameType=1", 0, 1, "", "", 0,
                     ""},
        PresenceCase{"NoDocumentNameType", P + "PrintType=5 " + P + "PrintTypeUserName=alice", 0, 0, "", "",
                     5, "alice"},
        PresenceCase{"NoPrintType", P + "PrintTypeUserName=alice " + P + "DocumentNameType=1", 0, 0, "", "",
                     0, ""},
        PresenceCase{"Both", kAccountingKeys + " " + P + "PrintType=2 " + P + "DocumentNameType=2", 1, 1, "",
                     "", 2, ""},
        PresenceCase{"Nothing", "number-up=2 media=A4", 0, 0, "", "", 0, ""}),
    CaseName<PresenceCase>);

// ---- Version gate of slash-decimal texts ----

struct VersionCase {
  const char* label;
  std::string options;  // besides the accounting keys
  std::function<const char*()> field;
  std::string expected;
  bool numstrtocharError;  // "ERR: numstrtochar ..." in the error log
};

const char kNumstrtocharError[] = "ERR: numstrtochar char does not start / charactor\n";

class VersionGate : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionGate, DecodesOnlyAbove199AndNeverBase64) {
  const VersionCase& c = GetParam();
  const TicketRead r = ReadTickets(kAccountingKeys + " " + kHoldKeys + " " + c.options);
  EXPECT_EQ(std::string(c.field()), c.expected);
  EXPECT_EQ(r.err.find(kNumstrtocharError) != std::string::npos, c.numstrtocharError) << r.err;
}

const auto kUserID = [] { return TestRecords().jba.JBAUserIDTextEditTicket; };
const auto kHostName = [] { return TestRecords().jba.JBAHostNameStringTicket; };
const auto kUserPassword = [] { return TestRecords().jba.JBAUserPasswordTextEditTicket; };
const auto kHoldUser = [] { return TestRecords().hold.PrintTypeUserName; };
const auto kHoldPassword = [] { return TestRecords().hold.PrintTypePassword; };
const auto kWatermarkText = [] { return TestRecords().watermark.WMARKTextTicket; };
const auto kWatermarkFilePath = [] { return TestRecords().watermark.WMARKFilePathTicket; };

INSTANTIATE_TEST_SUITE_P(
    Tickets, VersionGate,
    testing::Values(
        VersionCase{"Version201", P + "JBAVersion=201 " + P + "JBAUserIDTextEditTicket=/97/47/98", kUserID,
                    "a/b", false},
        VersionCase{"Version200", P + "JBAVersion=200 " + P + "JBAUserIDTextEditTicket=/97/47/98", kUserID,
                    "a/b", false},
        VersionCase{"Version199", P + "JBAVersion=199 " + P + "JBAUserIDTextEditTicket=/97/47/98", kUserID,
                    "/97/47/98", false},
        VersionCase{"NoVersion", P + "JBAUserIDTextEditTicket=/97/47/98", kUserID, "/97/47/98", false},
        VersionCase{"PlainValueAt201", P + "JBAVersion=201 " + P + "JBAHostNameStringTicket=host1", kHostName,
                    "host1", true},
        // a scrambled password that happens to look slash-decimal stays as it is
        VersionCase{"PasswordAt201", P + "JBAVersion=201 " + P + "JBAUserPasswordTextEditTicket=/97/98",
                    kUserPassword, "/97/98", false},
        VersionCase{"HoldPasswordAt201", P + "SecureVersion=201 " + P + "PrintTypePassword=/Ym9i",
                    kHoldPassword, "/Ym9i", false},
        // each ticket has its own version key
        VersionCase{"HoldUserAt201", P + "SecureVersion=201 " + P + "PrintTypeUserName=/97/47/98", kHoldUser,
                    "a/b", false},
        VersionCase{"HoldUserUnderAccountingVersion",
                    P + "JBAVersion=201 " + P + "PrintTypeUserName=/97/47/98", kHoldUser, "/97/47/9",
                    false},  // literal, cut to its limit of 8
        VersionCase{"WatermarkTextAt201",
                    W + "WaterMarkVersion=201 " + W + "WMARKTextTicket=/68/114/97/102/116", kWatermarkText,
                    "Draft", false}),
    CaseName<VersionCase>);

// ---- Slash-decimal bytes read in the panels' character set ----

struct PanelBytesCase {
  const char* label;
  const char* ppdLines;  // appended to encoding_base.ppd
  std::string value;     // PrintTypeUserName, as the panel wrote it for this PPD
  std::string expected;  // the field's bytes, in the printer's set
};

class PanelBytes : public testing::TestWithParam<PanelBytesCase> {};

TEST_P(PanelBytes, ReadInTheSetTheyWereWrittenIn) {
  const PanelBytesCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.file("printer.ppd"), ReadFile(DataPath("encoding_base.ppd")) + c.ppdLines +
                                         "*ZTPTUserIDLimit: \"Byte,1,64\"\n");
  ReadTickets(kHoldKeys + " " + P + "SecureVersion=201 " + P + "PrintTypeUserName=" + c.value,
              dir.file("printer.ppd"));
  EXPECT_EQ(Escaped(TestRecords().hold.PrintTypeUserName), Escaped(c.expected));
}

// "Jos\u00E9,A" and "caf\u00E9,x" in Shift_JIS (JIS X 0213): \u00E9 is 85 7E.
const std::string kJoseSJIS = "/74/111/115/-123/126/44/65";
// E3 81 82 E3 81 82 2C: three Shift_JIS characters and a comma, and by accident also UTF-8 "\u3042\u3042,".
const std::string kSJISLikeUTF8 = "/-29/-127/-126/-29/-127/-126/44";

INSTANTIATE_TEST_SUITE_P(
    Printers, PanelBytes,
    testing::Values(
        PanelBytesCase{"Latin1", "*ZTPrinterLanguageEncoding: \"ISOLatin1\"\n", "/74/111/115/-23/44/65",
                       "Jos\xE9,A"},
        PanelBytesCase{"ShiftJISName", "*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n",
                       "/-114/82/-109/99/44/-111/-66/-104/89", "\x8E\x52\x93\x63,\x91\xBE\x98\x59"},
        // read as Shift_JIS, never guessed to be UTF-8: the printer gets its own bytes back
        PanelBytesCase{"ShiftJISThatLooksLikeUTF8", "*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n", kSJISLikeUTF8,
                       "\xE3\x81\x82\xE3\x81\x82,"},
        PanelBytesCase{"UTF8", "*ZTPrinterLanguageEncoding: \"UTF-8\"\n", kSJISLikeUTF8,
                       "\xE3\x81\x82\xE3\x81\x82,"},
        // the panels write Shift_JIS for the spelling "UTF8"; the printer gets UTF-8
        PanelBytesCase{"UTF8SpelledWithoutHyphen", "*ZTPrinterLanguageEncoding: \"UTF8\"\n", kJoseSJIS,
                       "Jos\xC3\xA9,A"},
        PanelBytesCase{"UTF8BytesOnUTF8WithoutHyphen", "*ZTPrinterLanguageEncoding: \"UTF8\"\n",
                       "/-29/-127/-126/44", ""},
        PanelBytesCase{"WindowsANSI", "*ZTPrinterLanguageEncoding: \"WindowsANSI\"\n", "/-128/44/-23",
                       "\x80,\xE9"},
        // no vendor keyword: the panels write Shift_JIS, the printer takes Latin-1
        PanelBytesCase{"NoKeywordLatin1Printer", "*LanguageEncoding: ISOLatin1\n", kJoseSJIS, "Jos\xE9,A"},
        PanelBytesCase{"MacStandard", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n",
                       "/99/97/102/-123/126/44/120", "caf\x8E,x"},
        // the single bytes 5C and 7E are the backslash and the tilde the panels wrote them for
        PanelBytesCase{"ShiftJISBackslashAndTilde", "*LanguageEncoding: ISOLatin1\n", "/100/92/98/126", "d\\b~"},
        PanelBytesCase{"Latin1ControlBytesKept", "*ZTPrinterLanguageEncoding: \"ISOLatin1\"\n", "/-29/-127/-126",
                       "\xE3\x81\x82"},
        PanelBytesCase{"NotShiftJIS", "*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n", "/-26/44", ""}),
    CaseName<PanelBytesCase>);

// ---- numstrtochar ----

struct SlashDecimalCase {
  const char* label;
  std::string text;
  std::string expected;  // the text up to its terminator afterwards
};

class SlashDecimal : public testing::TestWithParam<SlashDecimalCase> {};

TEST_P(SlashDecimal, DecodesInPlace) {
  char text[kTicketWorkSize] = {};
  ASSERT_LT(GetParam().text.size(), sizeof text);
  GetParam().text.copy(text, sizeof text - 1);
  numstrtochar(FilterStreams{}, text, sizeof text);
  EXPECT_EQ(Escaped(text), Escaped(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Texts, SlashDecimal,
                         testing::Values(SlashDecimalCase{"Punctuation", "/47/97/98/44", "/ab,"},
                                         SlashDecimalCase{"NegativeBytes", "/-29/-127/-126", "\xE3\x81\x82"},
                                         SlashDecimalCase{"AboveByteRange", "/300/65", ""},
                                         SlashDecimalCase{"SlashAlone", "/", "/"},
                                         SlashDecimalCase{"Value256EndsTheText", "/65/256/66", "A"},
                                         SlashDecimalCase{"NotSlashDecimal", "abc/97", "abc/97"},
                                         SlashDecimalCase{"TrailingSlash", "/65/", "A"},
                                         SlashDecimalCase{"EmptyElement", "//65", ""},
                                         SlashDecimalCase{"LeadingNumberOfAnElement", "/65x/66", "AB"},
                                         SlashDecimalCase{"HugeNumber", "/99999999999999999999/65", ""},
                                         SlashDecimalCase{"LongestText",
                                                          [] {
                                                            std::string s;
                                                            while (s.size() + 3 <= kTicketWorkSize - 1)
                                                              s += "/65";
                                                            return s;
                                                          }(),
                                                          std::string((kTicketWorkSize - 1) / 3, 'A')}),
                         CaseName<SlashDecimalCase>);

// A text that fills its whole buffer has no terminator; its last element ends at the buffer's end,
// not at the digits that follow it in memory.
TEST(SlashDecimal, ReadsNothingPastTheBuffer) {
  char area[] = "/65/667";
  numstrtochar(FilterStreams{}, area, 6);
  EXPECT_EQ(Escaped(area), Escaped("AB"));
}

TEST(SlashDecimalLog, NamesEveryElementAndItsValue) {
  CapturedLogs logs;
  char text[kTicketWorkSize] = "/47/-3";
  numstrtochar(logs, text, sizeof text);
  char plain[kTicketWorkSize] = "host1";
  numstrtochar(logs, plain, sizeof plain);
  EXPECT_TRUE(
      SameBytes("LOG: numstrtochar source char = /47/-3\n"
                "LOG: numstrtochar char = 47\nLOG: numstrtochar atoi val = 47\n"
                "LOG: numstrtochar char = -3\nLOG: numstrtochar atoi val = -3\n"
                "LOG: numstrtochar dest char = /\xFD\n",
                logs.log()));
  EXPECT_TRUE(SameBytes(kNumstrtocharError, logs.err()));
}

// ---- Limits ----

struct LimitCase {
  const char* label;
  const char* ppd;  // fixture, or "" for none
  std::string options;
  std::function<const char*()> field;
  std::string expected;
};

class TicketLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(TicketLimits, CutOrDropWithinTheField) {
  const LimitCase& c = GetParam();
  ReadTickets(kAccountingKeys + " " + kHoldKeys + " " + c.options, c.ppd[0] != '\0' ? DataPath(c.ppd) : "");
  EXPECT_EQ(std::string(c.field()), c.expected);
}

const std::string k24Base64 = "QUJDREVGR0hJSktMTU5PUFFS";  // 24 characters
const std::string k300 = [] {
  std::string s;
  for (int i = 0; i < 300; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Fields, TicketLimits,
    testing::Values(
        LimitCase{"DocumentNameOf12Kept", "", P + "DocumentName=abcdefghijkl",
                  [] { return TestRecords().hold.DocumentName; }, "abcdefghijkl"},
        LimitCase{"DocumentNameOf13Dropped", "", P + "DocumentName=abcdefghijklm",
                  [] { return TestRecords().hold.DocumentName; }, ""},
        LimitCase{"GroupIDOf33Dropped", "", P + "JBAGroupIDTextEditTicket=" + std::string(33, 'g'),
                  [] { return TestRecords().jba.JBAGroupIDTextEditTicket; }, ""},
        LimitCase{"UserIDOf40Cut", "", P + "JBAUserIDTextEditTicket=" + std::string(40, 'u'), kUserID,
                  std::string(32, 'u')},
        // the default limit counts Base64 characters and is not scaled
        LimitCase{"PasswordDefaultLimit", "", P + "JBAUserPasswordTextEditTicket=" + k24Base64, kUserPassword,
                  k24Base64.substr(0, 16)},
        // "Byte,4,12": 12 plain bytes are 16 Base64 characters, not 12
        LimitCase{"PasswordPPDLimitScaled", "ticket-limits.ppd",
                  P + "JBAUserPasswordTextEditTicket=" + k24Base64, kUserPassword, k24Base64.substr(0, 16)},
        // "Byte,1,8": 12 Base64 characters
        LimitCase{"HoldPasswordPPDLimitScaled", "ticket-limits.ppd", P + "PrintTypePassword=" + k24Base64,
                  kHoldPassword, k24Base64.substr(0, 12)},
        LimitCase{"FontOf300Keeps255", "", W + "WMARKFontTicket=" + k300,
                  [] { return TestRecords().watermark.WMARKFontTicket; }, k300.substr(0, 255)},
        LimitCase{"NameOf300Keeps255", "", W + "WMARKNameTicket=" + k300,
                  [] { return TestRecords().watermark.WMARKNameTicket; }, k300.substr(0, 255)},
        // converted texts are cut too, not dropped because the field is smaller than the limit (the
        // watermark text has a cut of its own, in WatermarkTest)
        LimitCase{"WatermarkFilePathOf300Keeps255", "", W + "WMARKFilePathTicket=" + k300, kWatermarkFilePath,
                  k300.substr(0, 255)},
        // longer than the 1024-byte work area: cut, never written past it
        LimitCase{"WorkAreaOverflowCut", "", P + "JBAHostNameStringTicket=" + std::string(5000, 'h'),
                  kHostName, std::string(32, 'h')},
        // a cut of the work area never splits a UTF-8 character, so the kept part still converts
        LimitCase{"WorkAreaCutInsideCharacter", "utf8.ppd",
                  W + "WMARKFilePathTicket=" + std::string(1022, 'x') + "\xC3\xA9", kWatermarkFilePath,
                  std::string(255, 'x')}),
    CaseName<LimitCase>);

// ---- Readers: return values and defaults ----

TEST(TicketReaders, MissingKeysTakeTheirDefaults) {
  ClearSignals();
  EmptyTestRecords();
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions("a=12abc b=abc c=99999999999 d=0.5 e=xyz f=2.5e300", 0, &options);
  int32_t number = 7;
  float real = 7.0f;
  char text[16] = "keep";

  struct IntCase {
    const char* key;
    int result;
    int32_t value;
  };
  for (const IntCase& c :
       {IntCase{"missing", 0, 0}, IntCase{"a", 1, 12}, IntCase{"b", 1, 0}, IntCase{"c", 1, INT_MAX}}) {
    number = 7;
    EXPECT_EQ(
        GetTicketInteger(FilterStreams{}, c.key, count, options, &number, 4, 0, false, nullptr, "v", false),
        c.result)
        << c.key;
    EXPECT_EQ(number, c.value) << c.key;
  }
  struct FloatCase {
    const char* key;
    int result;
    float value;
  };
  for (const FloatCase& c : {FloatCase{"missing", 0, -1.0f}, FloatCase{"d", 1, 0.5f}, FloatCase{"e", 1, 0.0f},
                             FloatCase{"f", 1, INFINITY}}) {
    real = 7.0f;
    EXPECT_EQ(GetTicketFloat(FilterStreams{}, c.key, count, options, &real, 4, 0, false, nullptr, "v", false),
              c.result)
        << c.key;
    EXPECT_EQ(real, c.value) << c.key;
  }
  EXPECT_EQ(GetTicketString(FilterStreams{}, "missing", count, options, text, sizeof text, 256, false,
                            nullptr, "v", false),
            0);
  EXPECT_STREQ(text, "keep");
  // a converted text is never a failure, present or not
  EXPECT_EQ(GetTicketStringConvertedToPrtLang(FilterStreams{}, "missing", count, options, text, sizeof text,
                                              8, true, nullptr, "v", false),
            1);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(GetTicketString(FilterStreams{}, "b", count, options, text, sizeof text, 256, false, nullptr, "v",
                            false),
            1);
  EXPECT_STREQ(text, "abc");
  cupsFreeOptions(count, options);
}

TEST(TicketReaders, WatermarkDefaultsWhenMissing) {
  const TicketRead r = ReadTickets(W + "WMARKAngleTicket=45 " + W + "WMARKColorGTicket=0.25");
  EXPECT_EQ(r.watermark, 0);  // some keys are missing
  EXPECT_EQ(TestRecords().watermark.WMARKColorRTicket, -1.0f);
  EXPECT_EQ(TestRecords().watermark.WMARKColorGTicket, 0.25f);
  EXPECT_EQ(TestRecords().watermark.WMARKAngleTicket, 45);
  EXPECT_EQ(TestRecords().watermark.WMARKDensityTicket, 0);
  EXPECT_STREQ(TestRecords().watermark.WMARKFontTicket, "");
}

TEST(TicketTables, EveryFieldFilledByExactlyOneRow) {
  const auto check = [](const TicketDataRow* rows, int count, size_t record, size_t recordSize) {
    std::vector<bool> seen(recordSize, false);
    size_t covered = 0;
    for (int i = 0; i < count; ++i) {
      const size_t at = rows[i].dest - record;
      ASSERT_LE(at + static_cast<size_t>(rows[i].destSize), recordSize) << rows[i].key;
      for (int b = 0; b < rows[i].destSize; ++b) {
        EXPECT_FALSE(seen[at + b]) << rows[i].key << " overlaps another field";
        seen[at + b] = true;
      }
      covered += static_cast<size_t>(rows[i].destSize);
    }
    EXPECT_EQ(covered, recordSize) << "a field without a row";
  };
  check(JBAticketData, JBATicketDataNum, offsetof(JobRecords, jba), sizeof(JobRecords::jba));
  check(secureTicketData, secureTicketDataNum, offsetof(JobRecords, hold), sizeof(JobRecords::hold));
  check(waterMarkTicketData, waterMarkTicketDataNum, offsetof(JobRecords, watermark),
        sizeof(JobRecords::watermark));
  // exactly the password rows are Base64
  for (const auto& [rows, count] :
       {std::pair{JBAticketData, JBATicketDataNum}, std::pair{secureTicketData, secureTicketDataNum},
        std::pair{waterMarkTicketData, waterMarkTicketDataNum}}) {
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(rows[i].isBase64, IsPasswordTicketKey(rows[i].key)) << rows[i].key;
  }
}

// ---- Log lines ----

// Every line of the hold ticket's reading, in both logs: options, integers, the version, the
// slash-decimal decoding, the conversions and the missing document name; the password masked.
TEST(TicketLog, HoldTicketReading) {
  ClearSignals();
  EmptyTestRecords();
  JobOptions options;
  options.ParseUnchecked((P + "SecureVersion=201 " + P + "PrintType=5 " + P + "PrintTypeUserName=/97/47 " +
                          P + "PrintTypePassword=c2VjcmV0 " + P + "DocumentNameType=1")
                             .c_str());
  CapturedLogs logs;
  EXPECT_EQ(GetSecureTicketFromPDE(logs, TestRecords(), options, nullptr), 1);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("hold-ticket.log")), logs.log()));
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("hold-ticket.err")), logs.err()));
}

}  // namespace
