// Printer character set lookup, length limits and text conversion for PJL values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FilterState.h"
#include "PrintSettingsKeys.h"
#include "PrinterEncoding.h"
#include "TestFiles.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // libcups PPD API

namespace {

using zt::test::ReadFile;

// The ticket key decides which PPD limit keyword GetPPDLimitLength reads, so a case must pair its
// key with the matching keyword line. With this key, a PPD holding "*ZTPTUserIDLimit:
// \"Char,1,3\"" replaces the caller's limit of 8 by 3.
constexpr const char* kUserKey = zt::key::kPrintTypeUserName;    // ZTPTUserIDLimit
// Besides having its own limit keyword, this key makes the debug log hide the input text, which
// LongInputDumpsAreBoundedAndPasswordsHidden checks.
constexpr const char* kPasswdKey = zt::key::kPrintTypePassword;  // ZTPTPasswdLimit
// The caller's limit stands for this key whatever the PPD says: kScaledCases sets the user ID,
// password and document name limits to 4 and still expects the default of 256.
constexpr const char* kWatermarkKey = zt::key::kWMARKTextTicket;  // no limit row

// Deleter that ties the PPD's lifetime to the PPDPtr. unique_ptr does not call its deleter for a
// null pointer, so a PPD that failed to open never reaches ppdClose.
struct PPDCloser {
  void operator()(ppd_file_t* p) const { ppdClose(p); }
};
using PPDPtr = std::unique_ptr<ppd_file_t, PPDCloser>;

// The base fixture with the case's keyword lines appended, opened through libcups.
PPDPtr OpenPPD(const std::string& extraLines) {
  // Static, so the fixture is read from disk once and shared by the many cases that open a PPD of
  // their own.
  static const std::string base = ReadFile(std::string(ZT_TEST_DATA) + "/filter/data/encoding_base.ppd");
  EXPECT_FALSE(base.empty()) << "missing fixture encoding_base.ppd";
  const char* tmpdir = std::getenv("TMPDIR");
  // An unset TMPDIR and an empty one both fall back to /tmp. The six X's must stay at the end of
  // the path, since mkstemp replaces them in place with the unique part.
  std::string path = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/ztenc-XXXXXX";
  const int fd = mkstemp(path.data());
  EXPECT_GE(fd, 0);
  const std::string text = base + extraLines;
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // The descriptor was needed only to fill the file; libcups opens it again by name on the next
  // line, so the text has to be written before that.
  close(fd);
  PPDPtr ppd(ppdOpenFile(path.c_str()));
  // ppdOpenFile has parsed the file into memory by now, so the name can go. Doing this before the
  // null check removes the file also when libcups refuses it.
  unlink(path.c_str());
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be used
  // in a function that returns one. Callers therefore check the pointer with ASSERT_NE themselves.
  EXPECT_NE(ppd, nullptr) << "libcups refused the PPD:\n" << text;
  return ppd;
}

// Turns each byte into two upper-case digits and a space, so "caf\xE9" becomes "63 61 66 E9 ".
// Failures then stay readable for bytes that are not valid text in the terminal's character set.
std::string Hex(const std::string& s) {
  std::string out;
  // Exactly two digits, the space and the terminator.
  char b[4];
  // The bytes must be taken as unsigned. A signed 0xE9 would be widened to a negative int, print
  // as FFFFFFE9 and be cut to "FFF" by the four-byte buffer.
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// Byte-for-byte comparison with both sides shown in hex on failure.
#define EXPECT_BYTES(actual, expected) \
  EXPECT_EQ(Hex(actual), Hex(expected)) << "actual \"" << (actual) << "\" expected \"" << (expected) << "\""

// ---------------------------------------------------------------------------------------------
// Encoding lookup

struct LookupCase {
  const char* name;
  const char* ppdLines;
  // Code expected from the vendor keyword ZTPrinterLanguageEncoding; 0 means that no known value
  // was found.
  int customCode;
  // Code expected from the standard keywords, where a known LanguageEncoding goes before
  // LanguageVersion. It is looked up independently of the vendor keyword: the last row expects 3
  // from one and 2 from the other.
  int standardCode;
  // The PJL name follows the vendor code alone. A PPD with just "LanguageVersion: Polish" has the
  // standard code 4 but still expects an empty name.
  const char* pjlName;
};

// Values are matched exactly, case included, and unknown ones are passed over until a known one
// turns up: "Latin9" followed by "ISOLatin2" gives 4. Codes and names are not one to one, since 2,
// 5 and 7 share HPROMAN8, so a code cannot be recovered from its name.
const LookupCase kLookupCases[] = {
    {"no keywords", "", 0, 0, ""},
    {"UTF-8", "*ZTPrinterLanguageEncoding: \"UTF-8\"\n", 1, 0, "UTF8"},
    {"UTF8", "*ZTPrinterLanguageEncoding: \"UTF8\"\n", 1, 0, "UTF8"},
    {"lower case utf8", "*ZTPrinterLanguageEncoding: \"utf8\"\n", 0, 0, ""},
    {"lower case utf-8", "*ZTPrinterLanguageEncoding: \"utf-8\"\n", 0, 0, ""},
    {"ISOLatin1", "*ZTPrinterLanguageEncoding: \"ISOLatin1\"\n", 2, 0, "HPROMAN8"},
    {"JIS83-RKSJ", "*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n", 3, 0, "JISX02011976"},
    {"ISOLatin2", "*ZTPrinterLanguageEncoding: \"ISOLatin2\"\n", 4, 0, "ISO88592"},
    {"MacStandard", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", 5, 0, "HPROMAN8"},
    {"ISOLatin5", "*ZTPrinterLanguageEncoding: \"ISOLatin5\"\n", 6, 0, "ISO88595"},
    {"WindowsANSI", "*ZTPrinterLanguageEncoding: \"WindowsANSI\"\n", 7, 0, "HPROMAN8"},
    {"unknown then ISOLatin2",
     "*ZTPrinterLanguageEncoding: \"Latin9\"\n*ZTPrinterLanguageEncoding: \"ISOLatin2\"\n", 4, 0,
     "ISO88592"},
    {"unknown with option spec then UTF8",
     "*ZTPrinterLanguageEncoding Main: \"Klingon\"\n*ZTPrinterLanguageEncoding Alt: \"UTF8\"\n", 1,
     0, "UTF8"},
    {"first known value wins",
     "*ZTPrinterLanguageEncoding: \"ISOLatin5\"\n*ZTPrinterLanguageEncoding: \"UTF8\"\n", 6, 0,
     "ISO88595"},
    {"longer keyword is not the keyword", "*ZTPrinterLanguageEncodingX: \"UTF8\"\n", 0, 0, ""},
    {"LanguageEncoding over LanguageVersion",
     "*LanguageEncoding: ISOLatin1\n*LanguageVersion: Japanese\n", 0, 2, ""},
    {"unknown LanguageEncoding, Turkish", "*LanguageEncoding: Latin9\n*LanguageVersion: Turkish\n",
     0, 6, ""},
    {"unknown LanguageEncoding, Korean", "*LanguageEncoding: Latin9\n*LanguageVersion: Korean\n", 0,
     1, ""},
    {"LanguageVersion alone", "*LanguageVersion: Polish\n", 0, 4, ""},
    {"LanguageVersion is case-sensitive", "*LanguageVersion: japanese\n", 0, 0, ""},
    {"vendor keyword and standard keywords apart",
     "*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n*LanguageVersion: English\n", 3, 2, "JISX02011976"},
};

// Runs the three lookups on one PPD per row, so that the vendor code, the standard code and the
// PJL name are checked against the same keyword lines.
TEST(PrinterEncodingLookup, CodesAndPJLNamesFromPPD) {
  for (const LookupCase& c : kLookupCases) {
    SCOPED_TRACE(c.name);
    PPDPtr ppd = OpenPPD(c.ppdLines);
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(GetPrinterLanguageEncodingFromPPDCustomKeyword(FilterStreams{}, ppd.get()), c.customCode);
    EXPECT_EQ(GetPrinterLanguageEncodingFromPPDKeyword(FilterStreams{}, ppd.get()), c.standardCode);
    // The rows expect their names uncut, so the constant must leave room for the longest one:
    // "JISX02011976" has 12 characters and needs 13 bytes.
    char name[kPrtLanguageEncodingSize];
    // Filling the buffer first shows that the function writes the terminator itself. Rows that
    // expect "" would otherwise pass on a buffer that happened to start with a zero.
    std::memset(name, 'x', sizeof name);
    SetPrinterEncodingStr(FilterStreams{}, ppd.get(), name, sizeof name);
    EXPECT_STREQ(name, c.pjlName);
  }
}

// A null PPD counts as one without keywords: both codes are 0 and the name is set to the empty
// string, not left as it was.
TEST(PrinterEncodingLookup, NullPPDAndSmallNameBuffer) {
  EXPECT_EQ(GetPrinterLanguageEncodingFromPPDCustomKeyword(FilterStreams{}, nullptr), 0);
  EXPECT_EQ(GetPrinterLanguageEncodingFromPPDKeyword(FilterStreams{}, nullptr), 0);
  char name[8];
  std::memset(name, 'x', sizeof name);
  SetPrinterEncodingStr(FilterStreams{}, nullptr, name, sizeof name);
  EXPECT_STREQ(name, "");

  // "JISX02011976" is longer than the buffer: cut at size minus one, nothing past it.
  PPDPtr ppd = OpenPPD("*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n");
  // Eight bytes are offered to the function and four more behind them act as a guard.
  char small[8 + 4];
  std::memset(small, 'x', sizeof small);
  // The size passed is 8 and not sizeof small, or the guard bytes would be part of the usable
  // buffer. Seven characters and the terminator fit, which leaves "JISX020".
  SetPrinterEncodingStr(FilterStreams{}, ppd.get(), small, 8);
  EXPECT_STREQ(small, "JISX020");
  // The explicit length is needed because the guard bytes have no terminator after them.
  EXPECT_EQ(std::string(small + 8, 4), "xxxx");
}

// ---------------------------------------------------------------------------------------------
// Limit keywords

struct ScopeCase {
  const char* text;
  // When false, the bounds in the row are placeholders and are not compared.
  bool ok;
  int lower;
  int upper;
};

// Commas and spaces separate the two numbers, in any mixture and number, as in "1, ,,16"; a
// semicolon does not. The text must begin with a digit, so a leading space fails, while text after
// the second number is ignored. Equal bounds are accepted, a lower bound above the upper one is
// not, and a number too big for an int is held at INT_MAX.
const ScopeCase kScopeCases[] = {
    {"1,16", true, 1, 16},   {"4 32", true, 4, 32},     {"1, ,,16", true, 1, 16},
    {"5,5", true, 5, 5},     {"0,0", true, 0, 0},       {"1,16xyz", true, 1, 16},
    {"16", false, 0, 0},     {"1,", false, 0, 0},       {"1, ", false, 0, 0},
    {"20,10", false, 0, 0},  {"a,1", false, 0, 0},      {" 1,16", false, 0, 0},
    {"", false, 0, 0},       {"1;16", false, 0, 0},
    {"1,99999999999999999999", true, 1, INT_MAX},
};

TEST(PrinterEncodingLimit, ScopeKeywordBounds) {
  for (const ScopeCase& c : kScopeCases) {
    SCOPED_TRACE(c.text);
    // Starting from -1 makes the "0,0" row meaningful: with variables already at 0 it would pass
    // even if nothing were stored.
    int lower = -1;
    int upper = -1;
    EXPECT_EQ(scopekeywordatoi(c.text, &lower, &upper), c.ok);
    if (c.ok) {
      EXPECT_EQ(lower, c.lower);
      EXPECT_EQ(upper, c.upper);
    }
  }
  int lower = 0;
  int upper = 0;
  EXPECT_FALSE(scopekeywordatoi(nullptr, &lower, &upper));
}

// One value of the limit keyword and the limit that should come out of it. A value that is refused
// shows as the default of 8.
struct LimitValueCase {
  const char* value;
  int expected;  // the default is 8
};

// An accepted value is a unit, a separator and two bounds, and the upper bound becomes the limit.
// The unit is "Byte" or "Char" in exactly that case, or the digit 1 or 2; "3,1,20" and "Byte32"
// are refused. Zero is a real bound and not a missing one, so "Char,,0,,0" gives 0 instead of the
// default.
const LimitValueCase kLimitValueCases[] = {
    {"Byte 1,16", 16},  {"Char 4 32", 32},   {"2,1,8", 8},  {"1,1,20", 20},
    {"Byte,1,32", 32},  {"Char,,0,,0", 0},   {"Byte 1,16 extra", 16},
    {"Byte 16", 8},     {"Byte32", 8},       {"Bytes 1,16", 8}, {"Byte 20,10", 8},
    {"byte,1,16", 8},   {"3,1,20", 8},       {"Byte", 8},       {"", 8},
    {" Byte,1,16", 8},  {"Byte,1,", 8},      {"Byte,x,16", 8},  {"4,12", 8},
    {"Byte,1,99999999999", INT_MAX},
};

TEST(PrinterEncodingLimit, LimitKeywordValues) {
  for (const LimitValueCase& c : kLimitValueCases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    PPDPtr ppd = OpenPPD(std::string("*ZTPTUserIDLimit: \"") + c.value + "\"\n");
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(GetPPDLimitLength(FilterStreams{}, kUserKey, ppd.get(), 8, false), c.expected);
  }
  // "2,1,8" gives 8 also when the default differs.
  PPDPtr ppd = OpenPPD("*ZTPTUserIDLimit: \"2,1,8\"\n");
  // With a default of 8 an accepted "2,1,8" and a refused one look the same. A default of 30 tells
  // them apart and proves that 2 is a valid unit.
  EXPECT_EQ(GetPPDLimitLength(FilterStreams{}, kUserKey, ppd.get(), 30, false), 8);
}

// One limit lookup with its key, default and Base64 flag, for the rules that depend on more than
// the keyword's value.
struct ScaledCase {
  const char* ppdLines;
  const char* key;
  int defaultLimit;
  // True when the text is Base64. A bound from the PPD then counts the bytes before encoding and
  // has to be enlarged to the encoded length.
  bool isBase64;
  int expected;
};

// Base64 turns every started group of three bytes into four characters, so a bound n becomes 4 *
// ceil(n / 3): 16 gives 6 groups and 24 characters, 32 gives 11 groups and 44. A result beyond the
// int range is held at INT_MAX. The last three rows pin down which keyword belongs to which key,
// so that the ZTPT and ZTJA limits are not mixed up.
const ScaledCase kScaledCases[] = {
    {"*ZTPTPasswdLimit: \"Byte,1,16\"\n", kPasswdKey, 16, true, 24},
    {"*ZTPTPasswdLimit: \"Byte,1,16\"\n", kPasswdKey, 16, false, 16},
    {"*ZTJAPasswdLimit: \"Byte,4,12\"\n", zt::key::kJBAUserPasswordTextEditTicket, 16, true, 16},
    {"*ZTPTPasswdLimit: \"Byte,1,8\"\n", kPasswdKey, 16, true, 12},
    {"*ZTPTPasswdLimit: \"Byte,1,32\"\n", kPasswdKey, 16, true, 44},
    {"*ZTPTPasswdLimit: \"Byte,0,0\"\n", kPasswdKey, 16, true, 0},
    {"*ZTPTPasswdLimit: \"Byte,1,2147483647\"\n", kPasswdKey, 16, true, INT_MAX},
    {"", kPasswdKey, 16, true, 16},                                     // default never scaled
    {"*ZTPTPasswdLimit: \"Byte 16\"\n", kPasswdKey, 16, true, 16},        // malformed: default
    {"*ZTPTPasswdLimitX: \"Byte,1,4\"\n", kPasswdKey, 16, true, 16},      // exact keyword only
    {"*ZTPTUserIDLimit: \"Byte,1,4\"\n*ZTPTPasswdLimit: \"Byte,1,4\"\n*ZTJADocNameLimit: \"Byte,1,4\"\n",
     kWatermarkKey, 256, false, 256},                                    // key without a row
    {"*ZTPTDocNameLimit: \"Char,1,6\"\n", "SecureAutoRetrieveDocName", 12, false, 6},
    {"*ZTJALoginIDLimit: \"Char,1,6\"\n", "JBAAutoRetrieveUserName", 32, false, 6},
    {"*ZTJADocNameLimit: \"Char,1,6\"\n", "JBAAutoRetrieveDocName", 32, false, 6},
};

TEST(PrinterEncodingLimit, KeysBase64ScalingAndDefaults) {
  for (const ScaledCase& c : kScaledCases) {
    SCOPED_TRACE(std::string(c.key) + " with " + c.ppdLines);
    PPDPtr ppd = OpenPPD(c.ppdLines);
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(GetPPDLimitLength(FilterStreams{}, c.key, ppd.get(), c.defaultLimit, c.isBase64), c.expected);
  }
  // Without a PPD there is no bound to read, so the default comes back as it is.
  EXPECT_EQ(GetPPDLimitLength(FilterStreams{}, kUserKey, nullptr, 8, false), 8);
}

// ---------------------------------------------------------------------------------------------
// Conversion

constexpr char kUTF8[] = "*ZTPrinterLanguageEncoding: \"UTF8\"\n";
// This value has the vendor code 3 in kLookupCases. Its conversions are limited in bytes, with one
// or two bytes to a character.
constexpr char kSJIS[] = "*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n";
constexpr char kLatin1[] = "";  // no keyword: ISO 8859-1

// One conversion, with the arguments of ConvertToPrinterLanguageStr and the bytes it should leave
// in the buffer.
struct ConvertCase {
  const char* name;
  const char* ppdLines;
  const char* key;
  const char* input;
  // The caller's default limit; a valid bound in the PPD replaces it. It counts UTF-16 code units
  // when the vendor keyword says UTF-8, and encoded bytes otherwise.
  int limit;
  // Decides what happens to a text over the limit: true cuts it after the last whole character
  // that fits, false gives an empty result. It does not rescue other failures: a character the set
  // lacks gives an empty result with either value.
  bool force;
  bool isBase64;
  // Size offered to the function, terminator included: 6 holds "abcde" but not "abcdef". A result
  // that does not fit is dropped whole even when force is true; cutting is reserved for the limit.
  int outSize;
  // Measured with strlen for the expected return value, so a row cannot expect a zero byte inside
  // its result.
  const char* expected;  // exact bytes of the result
};

// Normalisation comes before counting, so a text may grow or shrink: two U+FB01 ligatures become
// the four units "fifi", and a limit of 3 leaves "fif". In byte mode a cut steps back to a
// character boundary: six kana take 12 bytes in Shift_JIS, and a limit of 11 leaves five of them
// in 10 bytes. Korean from LanguageVersion also gives UTF-8, but counted in bytes: "a" and two
// kanji take 7 of 8 bytes, and a third would need 10.
const ConvertCase kConvertCases[] = {
    // Character mode (vendor keyword UTF-8): counted in UTF-16 code units.
    {"char: 10 chars, limit 8, cut", kUTF8, kUserKey, "abcdefghij", 8, true, false, 1024, "abcdefgh"},
    {"char: 10 chars, limit 8, drop", kUTF8, kUserKey, "abcdefghij", 8, false, false, 1024, ""},
    {"char: exactly the limit", kUTF8, kUserKey, "abcdefgh", 8, false, false, 1024, "abcdefgh"},
    {"char: counts characters, not bytes", kUTF8, kUserKey,
     "\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053", 8, true, false, 1024,
     "\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F"},
    {"char: fi ligature grows to two, cut", kUTF8, kUserKey, "\uFB01\uFB01", 3, true, false, 1024, "fif"},
    {"char: fi ligature grows to two, drop", kUTF8, kUserKey, "\uFB01\uFB01", 3, false, false, 1024, ""},
    {"char: fi ligature within limit", kUTF8, kUserKey, "\uFB01\uFB01", 4, false, false, 1024, "fifi"},
    {"char: half-width katakana with marks shrink", kUTF8, kUserKey, "\uFF76\uFF9E\uFF77\uFF9E", 2, false,
     false, 1024, "\u30AC\u30AE"},
    {"char: never half a surrogate pair", kUTF8, kUserKey, "ab\U0001F600", 3, true, false, 1024, "ab"},
    {"char: whole pair within limit", kUTF8, kUserKey, "ab\U0001F600", 4, true, false, 1024, "ab\U0001F600"},
    {"char: limit 0 cuts everything", kUTF8, kUserKey, "abc", 0, true, false, 1024, ""},
    {"char: PPD limit replaces the default",
     "*ZTPrinterLanguageEncoding: \"UTF8\"\n*ZTPTUserIDLimit: \"Char,1,3\"\n", kUserKey, "abcdef", 8, true,
     false, 1024, "abc"},
    {"char: result does not fit outSize", kUTF8, kUserKey, "abcdef", 32, true, false, 6, ""},
    {"char: result just fits outSize", kUTF8, kUserKey, "abcde", 32, true, false, 6, "abcde"},
    {"char: empty input", kUTF8, kUserKey, "", 8, true, false, 1024, ""},

    // Byte mode into Shift_JIS (JIS X 0213).
    // A cut keeps whole characters: the lead byte of the sixth never stands before the quote.
    {"sjis: six double-byte chars cut to 11", kSJIS, kUserKey, "\u3042\u3044\u3046\u3048\u304A\u304B", 11,
     true, false, 1024, "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8"},
    {"sjis: kanji after ASCII cut to 8", kSJIS, kUserKey, "a\u5C71\u7530\u82B1\u5B50", 8, true, false, 1024,
     "a\x8E\x52\x93\x63\x89\xD4"},
    {"sjis: a single-byte letter after the kanji fits", kSJIS, kUserKey, "\u5C71\u7530\u82B1a", 7, true,
     false, 1024,
     "\x8E\x52\x93\x63\x89\xD4"
     "a"},
    {"utf8 byte mode: kanji cut to 8", "*LanguageVersion: Korean\n", kUserKey, "a\u5C71\u7530\u82B1", 8, true,
     false, 1024, "a\xE5\xB1\xB1\xE7\x94\xB0"},
    {"sjis: six double-byte chars dropped", kSJIS, kUserKey, "\u3042\u3044\u3046\u3048\u304A\u304B", 11,
     false, false, 1024, ""},
    {"sjis: half-width katakana becomes double-byte", kSJIS, kUserKey, "\uFF76", 1, false, false, 1024, ""},
    {"sjis: half-width katakana, room for two bytes", kSJIS, kUserKey, "\uFF76", 2, false, false, 1024,
     "\x83\x4A"},
    {"sjis: JIS X 0213 characters beyond JIS X 0208", kSJIS, kUserKey, "\u9DD7\U0002000B", 8, false, false,
     1024, "\xEF\xE3\x87\xA0"},
    {"sjis: held-back character is flushed and counted", kSJIS, kUserKey, "a\u304B", 3, false, false, 1024,
     "a\x82\xA9"},
    {"sjis: ka with semi-voiced mark is one code", kSJIS, kUserKey, "\u304B\u309A", 2, false, false, 1024,
     "\x82\xF5"},
    {"sjis: flushed bytes must fit outSize", kSJIS, kUserKey, "a\u304B", 8, true, false, 3, ""},
    {"sjis: unrepresentable character", kSJIS, kUserKey, "a\U0001F600", 8, true, false, 1024, ""},

    // Byte mode into the single-byte sets.
    {"latin1: Japanese character, cut", kLatin1, kUserKey, "abc\u3042", 8, true, false, 1024, ""},
    {"latin1: Japanese character, drop", kLatin1, kUserKey, "abc\u3042", 8, false, false, 1024, ""},
    {"latin1: accented letter", kLatin1, kUserKey, "caf\u00E9", 8, true, false, 1024, "caf\xE9"},
    {"latin1: cut in bytes", kLatin1, kUserKey, "\u00E9\u00E9\u00E9", 2, true, false, 1024, "\xE9\xE9"},
    {"latin1: euro sign is not Latin-1", kLatin1, kUserKey, "\u20AC", 8, true, false, 1024, ""},
    {"latin1 from LanguageEncoding over Japanese",
     "*LanguageEncoding: ISOLatin1\n*LanguageVersion: Japanese\n", kUserKey, "\u00E9", 8, true, false, 1024,
     "\xE9"},
    {"latin1 from LanguageEncoding refuses kana",
     "*LanguageEncoding: ISOLatin1\n*LanguageVersion: Japanese\n", kUserKey, "\u3042", 8, true, false, 1024,
     ""},
    {"turkish: ISO 8859-9", "*LanguageEncoding: Latin9\n*LanguageVersion: Turkish\n", kUserKey,
     "\u011F\u015F", 8, true, false, 1024, "\xF0\xFE"},
    {"korean: UTF-8 in byte mode, cut after a whole character",
     "*LanguageEncoding: Latin9\n*LanguageVersion: Korean\n", kUserKey, "\uD55C\uAD6D", 4, true, false, 1024,
     "\xED\x95\x9C"},
    {"ISOLatin2", "*ZTPrinterLanguageEncoding: \"ISOLatin2\"\n", kUserKey, "\u0142\u0105", 8, true, false,
     1024, "\xB3\xB1"},
    {"MacStandard", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", kUserKey, "\u00E9\u2020", 8, true, false,
     1024, "\x8E\xA0"},
    // Mac OS Roman itself: the increment sign and the Apple logo where glibc's MACINTOSH has
    // Greek Delta and a private-use code of its own; the euro sign of Mac OS 8.5 and later
    {"MacStandard: increment sign, Apple logo, euro", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n",
     kUserKey, "\u2206\uF8FF\u20AC", 8, true, false, 1024, "\xC6\xF0\xDB"},
    // strict: Greek Delta is not in the set, and no near character stands in for it
    {"MacStandard: Greek Delta is not in the set", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", kUserKey,
     "a\u0394", 8, true, false, 1024, ""},
    // strict also where ICU would skip a default-ignorable character the set lacks
    {"MacStandard: default-ignorable characters are not in the set",
     "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", kUserKey, "\uFFF1B", 8, true, false, 1024, ""},
    {"MacStandard: ohm sign normalised to omega", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", kUserKey,
     "\u2126", 8, true, false, 1024, "\xBD"},
    {"MacStandard: cut in bytes", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", kUserKey,
     "\u2206\u2206\u2206", 2, true, false, 1024, "\xC6\xC6"},
    {"MacStandard: result does not fit outSize", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", kUserKey,
     "\u2206\uF8FF\u2206", 8, true, false, 3, ""},
    {"MacStandard: result just fits outSize", "*ZTPrinterLanguageEncoding: \"MacStandard\"\n", kUserKey,
     "\u2206\uF8FF", 8, true, false, 3, "\xC6\xF0"},
    {"ISOLatin5", "*ZTPrinterLanguageEncoding: \"ISOLatin5\"\n", kUserKey, "\u0130", 8, true, false, 1024,
     "\xDD"},
    {"WindowsANSI", "*ZTPrinterLanguageEncoding: \"WindowsANSI\"\n", kUserKey, "\u20AC\u00E9", 8, true, false,
     1024, "\x80\xE9"},
    {"byte: empty input", kLatin1, kUserKey, "", 8, true, false, 1024, ""},
    {"byte: result does not fit outSize", kLatin1, kUserKey, "abc", 8, true, false, 3, ""},
    {"byte: result just fits outSize", kLatin1, kUserKey, "abc", 8, true, false, 4, "abc"},
    {"byte: outSize 1", kLatin1, kUserKey, "a", 8, true, false, 1, ""},

    // Base64 password texts: a PPD bound is scaled, a default is not.
    {"base64: PPD 16 allows 24", "*ZTPTPasswdLimit: \"Byte,1,16\"\n", kPasswdKey, "QUJDREVGR0hJSktMTU5PUFFS",
     16, true, true, 1024, "QUJDREVGR0hJSktMTU5PUFFS"},
    {"base64: default 16 cuts 24", "", kPasswdKey, "QUJDREVGR0hJSktMTU5PUFFS", 16, true, true, 1024,
     "QUJDREVGR0hJSktM"},
    {"watermark key keeps the caller's limit", "*ZTPTUserIDLimit: \"Byte,1,2\"\n", kWatermarkKey, "abcdef",
     256, true, false, 256, "abcdef"},

    // Ill-formed UTF-8 gives nothing, in either mode.
    {"invalid: lone continuation, char", kUTF8, kUserKey, "ab\x80", 8, true, false, 1024, ""},
    {"invalid: truncated sequence, byte", kLatin1, kUserKey, "ab\xC3", 8, true, false, 1024, ""},
    {"invalid: overlong slash, char", kUTF8, kUserKey, "\xC0\xAF", 8, true, false, 1024, ""},
    {"invalid: encoded surrogate, byte", kSJIS, kUserKey, "\xED\xA0\x80", 8, true, false, 1024, ""},
    {"invalid: five-byte form, char", kUTF8, kUserKey, "\xF8\x88\x80\x80\x80", 8, true, false, 1024, ""},
    {"invalid: beyond U+10FFFF, byte", kLatin1, kUserKey, "\xF4\x90\x80\x80", 8, true, false, 1024, ""},
};

// Runs each row on a fresh PPD and a dirty buffer, and checks the text, the returned length, the
// bytes behind outSize and the rest of the buffer.
TEST(PrinterEncodingConvert, CasesByteForByte) {
  constexpr int kGuard = 16;
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.name);
    PPDPtr ppd = OpenPPD(c.ppdLines);
    ASSERT_NE(ppd, nullptr);
    // Stale bytes in the buffer and a guard zone after outSize.
    std::vector<char> buf(c.outSize + kGuard, '\x5A');
    // The function is told of outSize bytes only; the guard bytes behind them are known to the
    // test alone.
    const int n = ConvertToPrinterLanguageStr(FilterStreams{}, c.key, c.input, buf.data(), c.outSize, c.limit,
                                              ppd.get(), c.force, c.isBase64);
    // Reads up to the first zero byte. The buffer was filled with 0x5A, so that zero has to come
    // from the conversion, also when it fails and the result is empty.
    const std::string got(buf.data());
    EXPECT_BYTES(got, std::string(c.expected));
    // The return value is the length in bytes, in character mode too: eight kana cut by a limit of
    // 8 are reported as 24.
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    EXPECT_EQ(std::string(buf.data() + c.outSize, kGuard), std::string(kGuard, '\x5A'))
        << "written past outSize";
    // Nothing of a failed or cut conversion is left behind the terminator.
    EXPECT_EQ(std::string(buf.data() + got.size(), c.outSize - got.size()),
              std::string(c.outSize - got.size(), '\0'));
  }
}

// Calls with a missing argument. They use one buffer in turn, so what a call leaves behind is the
// starting state of the next.
TEST(PrinterEncodingConvert, NullPPDNullInputAndNoBuffer) {
  char out[16];
  // Without a PPD the text is converted to ISO 8859-1: the two bytes of the accented letter become
  // one, so five input bytes give a length of 4.
  EXPECT_EQ(ConvertToPrinterLanguageStr(FilterStreams{}, kUserKey, "caf\xC3\xA9", out, sizeof out, 8, nullptr,
                                        true, false),
            4);
  EXPECT_STREQ(out, "caf\xE9");
  EXPECT_EQ(ConvertToPrinterLanguageStr(FilterStreams{}, kUserKey, nullptr, out, sizeof out, 8, nullptr, true,
                                        false),
            0);
  // The buffer still held the result of the first call, so this shows that a null input clears it
  // and does not merely return 0.
  EXPECT_STREQ(out, "");
  // A null key has no limit keyword, so the caller's limit of 8 applies and the text goes through
  // whole.
  EXPECT_EQ(
      ConvertToPrinterLanguageStr(FilterStreams{}, nullptr, "abc", out, sizeof out, 8, nullptr, true, false),
      3);
  EXPECT_EQ(
      ConvertToPrinterLanguageStr(FilterStreams{}, kUserKey, "abc", nullptr, 16, 8, nullptr, true, false), 0);
  // With a size of 0 there is no room even for the terminator, so the answer is 0 as for a null
  // buffer.
  EXPECT_EQ(ConvertToPrinterLanguageStr(FilterStreams{}, kUserKey, "abc", out, 0, 8, nullptr, true, false),
            0);
  // A negative limit leaves room for nothing, so even a forced conversion returns 0.
  EXPECT_EQ(ConvertToPrinterLanguageStr(FilterStreams{}, kUserKey, "abc", out, sizeof out, -5, nullptr, true,
                                        false),
            0);
}

// ---------------------------------------------------------------------------------------------
// Debug log

class PrinterEncodingLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A tmpfile has no name to clean up and disappears when TearDown closes it.
    streams.log = std::tmpfile();
    ASSERT_NE(streams.log, nullptr);
  }
  void TearDown() override { std::fclose(streams.log); }
  std::string LogText() {
    // Flushing and rewinding are needed because the log is written and read through the same
    // stream. The read loop ends at the end of the file, so lines logged later are appended and a
    // second call returns the old text with the new.
    std::fflush(streams.log);
    std::rewind(streams.log);
    std::string s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, streams.log)) > 0) s.append(b, n);
    return s;
  }
  // The streams of the conversions, with the debug log on a temporary file.
  FilterStreams streams;
  // The lines appear in this order (other lines may lie between them).
  static void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
    // The search for a line starts where the previous match ended. This enforces the order and
    // keeps one piece of the log from serving two expected lines.
    size_t pos = 0;
    for (const std::string& line : lines) {
      const size_t at = log.find(line, pos);
      // A failed ASSERT leaves this helper and not the calling test; it is allowed here because
      // the function returns void.
      ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
      pos = at + line.size();
    }
  }
};

TEST_F(PrinterEncodingLog, CharacterModeLines) {
  PPDPtr ppd = OpenPPD("*ZTPrinterLanguageEncoding: \"UTF8\"\n*ZTPTUserIDLimit: \"Char 1,4\"\n");
  char out[64];
  ASSERT_EQ(
      ConvertToPrinterLanguageStr(streams, kUserKey, "\uFB01x", out, sizeof out, 8, ppd.get(), true, false),
      3);
  // The texts are compared literally, so the spelling "Costom" and the spaces before some line
  // ends are part of what is expected.
  ExpectInOrder(LogText(), {
      "LOG: ConvertToPrinterLanguageStr ticketKeyName = " + std::string(kUserKey) + ", forceMakeData = 1\n",
      "LOG: ***filter will try to get an encoding from PPD Costom Keyword(ZTPrinterLanguageEncoding)***\n",
      "LOG: ***filter can find an encoding keyword***\nLOG:    KeyWord= ZTPrinterLanguageEncoding\n"
      "LOG:    Value= UTF8\n",
      "LOG: ConvertToPrinterLanguageStr key.value = Char 1,4\n",
      "LOG:CHAR in UTF8 String = \uFB01x  string Length = 4\n",
      "LOG:CHAR original Unicode Length = 2\nLOG:CHAR original Unicode = 0xFB01 0x78 \n",
      "LOG:CHAR normalized Unicode Length = 3 \nLOG:CHAR normalized Unicode = 0x66 0x69 0x78 \n",
      "LOG:CHAR Limit Length = 4 \n",
      "LOG: ConvertToPrinterLanguageStr inString = \uFB01x LimitType = 1, length = 3 string = fix\n",
  });
}

// The vendor keyword is looked for first and its miss is logged, then LanguageVersion decides. The
// result is byte mode, logged as LimitType 0 where character mode has 1, with the caller's limit
// of 8.
TEST_F(PrinterEncodingLog, ByteModeAndStandardKeywordLines) {
  PPDPtr ppd = OpenPPD("*LanguageEncoding: Latin9\n*LanguageVersion: Turkish\n");
  char out[64];
  ASSERT_EQ(ConvertToPrinterLanguageStr(streams, kUserKey, "ab", out, sizeof out, 8, ppd.get(), false, false),
            2);
  ExpectInOrder(LogText(), {
      "LOG: ***filter can not get an encoding from PPD Costom Keyword***\n",
      "LOG: ***filter get an encoding from LanguageVersion***\nLOG:    KeyWord= Turkish\n",
      "LOG:BYTE in UTF8 String = ab  string Length = 2\n",
      "LOG:BYTE original Unicode Length = 2\nLOG:BYTE original Unicode = 0x61 0x62 \n",
      "LOG:BYTE normalized Unicode Length = 2 \n",
      "LOG:BYTE Limit Length = 8 \n",
      "LOG: ConvertToPrinterLanguageStr inString = ab LimitType = 0, length = 2 string = ab\n",
  });
}

TEST_F(PrinterEncodingLog, StandardKeywordMisses) {
  PPDPtr ppd = OpenPPD("*LanguageEncoding: ISOLatin2\n");
  EXPECT_EQ(GetPrinterLanguageEncodingFromPPDKeyword(streams, ppd.get()), 4);
  // The second lookup has no PPD and is there for its log line: the miss must follow the hit of
  // the first lookup.
  EXPECT_EQ(GetPrinterLanguageEncodingFromPPDKeyword(streams, nullptr), 0);
  ExpectInOrder(LogText(), {
      "LOG: ***filter get an encoding from LanguageEncoding***\nLOG:    KeyWord= ISOLatin2\n",
      "LOG: ***filter can not get an encoding from PPD Keyword***\n",
  });
}

// The first half checks that a dump stops at a fixed number of code units, the second that a
// password's text stays out of the log.
TEST_F(PrinterEncodingLog, LongInputDumpsAreBoundedAndPasswordsHidden) {
  // 341 x U+FDFA: 1023 bytes that normalise into 6138 code units.
  std::string longInput;
  for (int i = 0; i < 341; ++i) longInput += "\uFDFA";
  // Each U+FDFA takes 3 bytes, 341 * 3 = 1023, and normalises into 18 code units, 341 * 18 = 6138.
  // A small input thus gives a far longer normalised text.
  ASSERT_EQ(longInput.size(), 1023u);
  char out[1024];
  ConvertToPrinterLanguageStr(streams, kUserKey, longInput.c_str(), out, sizeof out, 1023, nullptr, true,
                              false);
  const std::string log = LogText();
  EXPECT_NE(log.find("LOG:BYTE normalized Unicode Length = 6138 \n"), std::string::npos) << log;
  const size_t dump = log.find("LOG:BYTE normalized Unicode = ");
  ASSERT_NE(dump, std::string::npos);
  // Takes the dump's own line only, since the other dumps in the log also contain "0x" and would
  // spoil the count.
  const std::string line = log.substr(dump, log.find('\n', dump) - dump);
  size_t units = 0;
  for (size_t p = line.find("0x"); p != std::string::npos; p = line.find("0x", p + 2)) ++units;
  // The length line reports the full 6138 units while the dump itself ends after 1024.
  EXPECT_EQ(units, 1024u);

  // Rewinding has to go with the truncation: otherwise the stream would go on writing at its old
  // offset and leave a gap of zero bytes at the start of the emptied file.
  std::rewind(streams.log);
  // Empties the log, so that the search for the password text covers the second conversion alone.
  ASSERT_EQ(ftruncate(fileno(streams.log), 0), 0);
  ConvertToPrinterLanguageStr(streams, kPasswdKey, "c2VjcmV0", out, sizeof out, 16, nullptr, true, true);
  const std::string pwLog = LogText();
  EXPECT_EQ(pwLog.find("c2VjcmV0"), std::string::npos) << pwLog;
  // The text is replaced but its length of 8 is still logged, which keeps the line useful for
  // tracing limits.
  EXPECT_NE(pwLog.find("LOG:BYTE in UTF8 String = (hidden)  string Length = 8\n"), std::string::npos)
      << pwLog;
  // Hiding concerns the log alone; the converted password arrives unchanged, as its 8 characters
  // are within the default of 16.
  EXPECT_STREQ(out, "c2VjcmV0");
}

}  // namespace
