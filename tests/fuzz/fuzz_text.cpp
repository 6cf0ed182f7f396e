// Fuzz target "text": the filter's text functions on their own, each against a plain reading of
// what it must give.
//
// Input: an operation byte, then the operation's bytes.
//   op % 3 == 0  numstrtochar: one byte for the buffer size (0: 1024, else 1..255) and whether the
//                text ends with a NUL inside it; the rest is the text.
//   op % 3 == 1  ConvertToPrinterLanguageStr: bytes choosing two *ZTPrinterLanguageEncoding values,
//                *LanguageEncoding, *LanguageVersion, the key name, the limit keyword written, the
//                flags (forceMakeData, isBase64, debug log, no PPD; the high four bits the size of
//                the string-code-set name's buffer, less one), the output size (16 bits) and the
//                default limit (16 bits, signed); then the limit keyword's value up to a NUL and the
//                text to convert (up to a NUL).
//   op % 3 == 2  the limit keyword parsers: the rest is the value.
#include <cups/ppd.h>
#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EncodingTables.h"
#include "FilterState.h"
#include "FuzzSupport.h"
#include "JobTicket.h"
#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"
#include "PrinterEncoding.h"

using namespace zt::fuzz;

namespace {

// ---- numstrtochar ----

// The leading decimal number of [p, end) as atoi reads it, held to the int range.
long long LeadingNumber(const char* p, const char* end) {
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long long v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (v <= INT_MAX) v = v * 10 + (*p - '0');
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return v;
}

// The text decoded in place: element k (after the k-th "/") becomes byte k, followed by a NUL; one
// byte per element, its low 8 bits up to 256, else 0. Without any element the text stays as it is.
std::string ModelSlashDecimal(const std::string& text) {
  if (text.empty() || text[0] != '/') return text;
  std::string buf = text + '\0';
  size_t at = 1;
  size_t out = 0;
  while (at < text.size()) {
    size_t stop = text.find('/', at);
    if (stop == std::string::npos) stop = text.size();
    const long long v = LeadingNumber(text.data() + at, text.data() + stop);
    buf[out] = v <= 256 ? static_cast<char>(static_cast<uint8_t>(v & 0xFF)) : '\0';
    buf[out + 1] = '\0';
    ++out;
    at = stop + 1;
  }
  return buf.substr(0, buf.find('\0'));
}

void FuzzSlashDecimal(InputBytes in) {
  const uint8_t b = in.byte();
  const size_t size = (b & 0x7F) == 0 ? 1024 : (b & 0x7F);
  const bool terminated = (b & 0x80) == 0;
  std::string text = in.rest();
  // The buffer exactly as big as its size says, so that ASan sees any byte past it.
  std::unique_ptr<char[]> buffer(new char[size]);
  memset(buffer.get(), 'Z', size);
  const size_t keep = text.size() < (terminated ? size - 1 : size) ? text.size() : (terminated ? size - 1 : size);
  memcpy(buffer.get(), text.data(), keep);
  if (terminated) buffer[keep] = '\0';
  const std::string before(buffer.get(), strnlen(buffer.get(), size));
  numstrtochar(FilterStreams{}, buffer.get(), static_cast<int>(size));
  const std::string after(buffer.get(), strnlen(buffer.get(), size));
  const std::string want = ModelSlashDecimal(before);
  if (after != want) Violation("numstrtochar", "text: " + Escaped(before) + "\n" + FirstDifference(want, after));
  if (after.size() > before.size()) Violation("numstrtochar lengthened the text", Escaped(before));
}

// ---- Limit keyword values ----

bool IsSep(char c) { return c == ' ' || c == ','; }
bool IsDig(char c) { return c >= '0' && c <= '9'; }

int Digits(const char*& p) {
  long long v = 0;
  for (; IsDig(*p); ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) v = INT_MAX;
  }
  return static_cast<int>(v);
}

// Type word ("Byte", "Char", "1", "2"), separators, lower bound, separators, upper bound, lower <= upper.
bool ModelLimitValue(const char* value, int* upper) {
  const char* p = value;
  while (*p != '\0' && !IsSep(*p)) ++p;
  if (*p == '\0') return false;
  const std::string type(value, p);
  if (type != "Byte" && type != "Char" && type != "1" && type != "2") return false;
  while (IsSep(*p)) ++p;
  if (!IsDig(*p)) return false;
  const int low = Digits(p);
  while (IsSep(*p)) ++p;
  if (!IsDig(*p)) return false;
  const int up = Digits(p);
  if (low > up) return false;
  *upper = up;
  return true;
}

void FuzzLimitParsers(InputBytes in) {
  const std::string raw = in.rest();
  const std::string value = raw.substr(0, raw.find('\0'));
  int want = -1;
  int got = -1;
  const bool wantOk = ModelLimitValue(value.c_str(), &want);
  const bool gotOk = ParseLimitKeywordValue(value.c_str(), &got);
  if (wantOk != gotOk || (wantOk && want != got)) {
    Violation("ParseLimitKeywordValue", Escaped(value) + " gave " + std::to_string(gotOk) + "/" +
                                            std::to_string(got) + ", want " + std::to_string(wantOk) + "/" +
                                            std::to_string(want));
  }
  // The bounds alone, text positioned at the lower bound.
  int low = -1;
  int up = -1;
  const char* p = value.c_str();
  bool scopeWant = false;
  int scopeUp = -1;
  if (IsDig(*p)) {
    const int l = Digits(p);
    while (IsSep(*p)) ++p;
    if (IsDig(*p)) {
      scopeUp = Digits(p);
      scopeWant = l <= scopeUp;
    }
  }
  const bool scopeGot = scopekeywordatoi(value.c_str(), &low, &up);
  if (scopeGot != scopeWant || (scopeGot && up != scopeUp)) Violation("scopekeywordatoi", Escaped(value));
}

// ---- ConvertToPrinterLanguageStr ----

// The printer's character sets by encoding code, and the names that give the codes.
struct NameCode {
  const char* name;
  int code;
};
constexpr NameCode kEncodingNames[] = {{"UTF-8", 1},      {"ISOLatin1", 2}, {"JIS83-RKSJ", 3}, {"ISOLatin2", 4},
                                       {"MacStandard", 5}, {"ISOLatin5", 6}, {"UTF8", 1},       {"WindowsANSI", 7}};
constexpr NameCode kLanguages[] = {
    {"English", 2},   {"Japanese", 3},  {"French", 2},      {"German", 2},    {"Italian", 2},   {"Spanish", 2},
    {"Portuguese", 2}, {"SimpChinese", 1}, {"Korean", 1},   {"TradChinese", 1}, {"Danish", 2}, {"Dutch", 2},
    {"Finnish", 2},   {"Norwegian", 2}, {"Russian", 2},     {"Swedish", 2},   {"Czech", 4},     {"Croatian", 4},
    {"Hungarian", 4}, {"Polish", 4},    {"Slovak", 4},      {"Slovenian", 4}, {"Sorbian", 4},   {"Turkish", 6}};
constexpr const char* kCharsets[] = {"ISO-8859-1", "UTF-8",      "ISO-8859-1", "SHIFT_JISX0213",
                                     "ISO-8859-2", "MACINTOSH", "ISO-8859-9", "CP1252"};
constexpr const char* kLimitKeywords[] = {
    zt::ppdkw::kZTPTUserIDLimit,  zt::ppdkw::kZTPTPasswdLimit,    zt::ppdkw::kZTPTDocNameLimit,
    zt::ppdkw::kZTJAUserIDLimit,  zt::ppdkw::kZTJAPasswdLimit,    zt::ppdkw::kZTJAHostNameLimit,
    zt::ppdkw::kZTJADocNameLimit, zt::ppdkw::kZTJALoginIDLimit,   zt::ppdkw::kZTJADateStringLimit,
    zt::ppdkw::kZTJATimeStringLimit};
constexpr size_t kKeyRows = sizeof zt::enc::ZTPPDKeynameData / sizeof zt::enc::ZTPPDKeynameData[0];

// A name from a list by a selector byte; past the list an unknown name, then none.
const char* Pick(const NameCode* names, size_t count, uint8_t selector, const char* unknown) {
  const size_t i = selector % (count + 2);
  if (i < count) return names[i].name;
  return i == count ? unknown : nullptr;
}

int CodeOf(const NameCode* names, size_t count, const char* name) {
  if (name == nullptr) return 0;
  for (size_t i = 0; i < count; ++i) {
    if (strcmp(names[i].name, name) == 0) return names[i].code;
  }
  return 0;
}

std::string StrictIconv(const char* charset, const std::string& utf8, bool* ok) {
  *ok = false;
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) Violation(std::string("iconv_open ") + charset);
  std::string out(utf8.size() * 4 + 16, '\0');
  char* inPtr = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  bool good = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == 0;
  if (good) good = iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!good) return "";
  out.resize(static_cast<size_t>(outPtr - out.data()));
  *ok = true;
  return out;
}

// NFKC of a strict UTF-8 text; false when the text is not UTF-8.
bool Normalized(const std::string& in, icu::UnicodeString* out) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(in);
  // fromUTF8 substitutes U+FFFD; a strict decoder fails instead, so compare the round trip.
  std::string back;
  s.toUTF8String(back);
  if (back != in) return false;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(err);
  *out = nfkc->normalize(s, err);
  return U_SUCCESS(err);
}

// The converted text as the rules give it.
std::string ModelConversion(const std::string& in, int code, bool charMode, int limit, int outSize,
                            bool forceMakeData) {
  icu::UnicodeString s;
  if (!Normalized(in, &s) || s.length() == 0) return "";
  if (charMode) {
    if (s.length() > limit) {
      if (!forceMakeData) return "";
      int32_t cut = limit;
      if (cut > 0 && U16_IS_LEAD(s.charAt(cut - 1)) && U16_IS_TRAIL(s.charAt(cut))) --cut;
      s.truncate(cut);
    }
    std::string utf8;
    s.toUTF8String(utf8);
    return static_cast<int>(utf8.size()) < outSize ? utf8 : "";
  }
  std::string utf8;
  s.toUTF8String(utf8);
  bool ok = false;
  const char* charset = code >= 1 && code <= 7 ? kCharsets[code] : kCharsets[0];
  std::string bytes = StrictIconv(charset, utf8, &ok);
  if (!ok || static_cast<int>(bytes.size()) >= outSize) return "";
  if (static_cast<int>(bytes.size()) > limit) {
    if (!forceMakeData) return "";
    // Cut to the longest run of whole characters whose bytes fit: never the first bytes of a
    // multi-byte character.
    bytes.clear();
    for (int32_t chars = std::min(s.countChar32(), limit); chars > 0; --chars) {
      std::string prefix;
      icu::UnicodeString(s, 0, s.moveIndex32(0, chars)).toUTF8String(prefix);
      std::string cut = StrictIconv(charset, prefix, &ok);
      if (ok && static_cast<int>(cut.size()) <= limit) {
        bytes = cut;
        break;
      }
    }
  }
  return bytes.substr(0, bytes.find('\0'));
}

void FuzzConversion(InputBytes in) {
  const uint8_t custom1 = in.byte();
  const uint8_t custom2 = in.byte();
  const uint8_t languageEncoding = in.byte();
  const uint8_t languageVersion = in.byte();
  const uint8_t keySelector = in.byte();
  const uint8_t keywordSelector = in.byte();
  const uint8_t flags = in.byte();
  const int outSize = in.u16() % 1025;
  const int defaultLimit = static_cast<int16_t>(in.u16());
  const std::string rest = in.rest();
  const std::vector<std::string> f = SplitFields(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), 2);
  std::string limitValue;
  for (char c : f[0]) {
    if (c >= 0x20 && c < 0x7F && c != '"' && limitValue.size() < 200) limitValue += c;
  }
  const std::string text = f[1].substr(0, f[1].find('\0'));
  const bool forceMakeData = (flags & 1) != 0;
  const bool isBase64 = (flags & 2) != 0;
  const bool withPPD = (flags & 8) == 0;

  constexpr size_t kNames = sizeof kEncodingNames / sizeof kEncodingNames[0];
  constexpr size_t kLangs = sizeof kLanguages / sizeof kLanguages[0];
  const char* c1 = Pick(kEncodingNames, kNames, custom1, "utf8");
  const char* c2 = Pick(kEncodingNames, kNames, custom2, "Latin1");
  const char* le = Pick(kEncodingNames, kNames, languageEncoding, "Unknown");
  const char* lv = Pick(kLanguages, kLangs, languageVersion, "Klingon");
  const size_t keyIndex = keySelector % (kKeyRows + 1);
  const char* key = keyIndex < kKeyRows ? zt::enc::ZTPPDKeynameData[keyIndex].keyName : zt::key::kWMARKTextTicket;
  const size_t keywordIndex = keywordSelector % 11;
  const char* keyword = keywordIndex < 10 ? kLimitKeywords[keywordIndex] : nullptr;

  std::string ppdText = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n";
  if (lv) ppdText += std::string("*LanguageVersion: ") + lv + "\n";
  if (le) ppdText += std::string("*LanguageEncoding: ") + le + "\n";
  ppdText +=
      "*PCFileName: \"ZTFUZZ.PPD\"\n*Manufacturer: \"Zentro\"\n*Product: \"(Zentro Fuzz)\"\n"
      "*ModelName: \"Zentro Fuzz\"\n*ShortNickName: \"Zentro Fuzz\"\n*NickName: \"Zentro Fuzz\"\n"
      "*PSVersion: \"(3010.000) 0\"\n";
  if (c1) ppdText += std::string("*ZTPrinterLanguageEncoding: \"") + c1 + "\"\n";
  if (c2) ppdText += std::string("*ZTPrinterLanguageEncoding: \"") + c2 + "\"\n";
  if (keyword) ppdText += std::string("*") + keyword + ": \"" + limitValue + "\"\n";

  ppd_file_t* ppd = nullptr;
  if (withPPD) {
    const std::string path = ScratchDir() + "/text.ppd";
    WriteFile(path, ppdText);
    ppd = ppdOpenFile(path.c_str());
    if (ppd == nullptr) return;  // not a case of this target: the PPDs it writes are well formed
  }

  // What the PPD says, by the rules alone.
  int customCode = 0;
  if (ppd) customCode = CodeOf(kEncodingNames, kNames, c1) ? CodeOf(kEncodingNames, kNames, c1) : CodeOf(kEncodingNames, kNames, c2);
  int code = customCode;
  if (ppd && code == 0) code = CodeOf(kEncodingNames, kNames, le) ? CodeOf(kEncodingNames, kNames, le) : CodeOf(kLanguages, kLangs, lv);
  const bool charMode = customCode == 1;
  int ppdLimit = defaultLimit;
  int upper = 0;
  if (ppd && keyIndex < kKeyRows && keyword != nullptr &&
      strcmp(zt::enc::ZTPPDKeynameData[keyIndex].limitKeyword, keyword) == 0 &&
      ModelLimitValue(limitValue.c_str(), &upper)) {
    ppdLimit = isBase64 ? static_cast<int>(std::min<long long>(INT_MAX, 4LL * ((upper + 2LL) / 3))) : upper;
  }
  const int limit = ppdLimit < 0 ? 0 : ppdLimit;
  if (ppd && GetPPDLimitLength(FilterStreams{}, key, ppd, defaultLimit, isBase64) != ppdLimit) {
    Violation("GetPPDLimitLength", std::string(key) + " with " + Escaped(ppdText));
  }

  // The name for the string-code-set command comes from the vendor keyword alone, cut to fit.
  constexpr const char* kPJLNames[] = {"", "UTF8", "HPROMAN8", "JISX02011976", "ISO88592", "HPROMAN8", "ISO88595", "HPROMAN8"};
  const int nameSize = (flags >> 4) + 1;
  std::unique_ptr<char[]> name(new char[static_cast<size_t>(nameSize)]);
  SetPrinterEncodingStr(FilterStreams{}, ppd, name.get(), nameSize);
  const std::string wantName = std::string(kPJLNames[customCode]).substr(0, static_cast<size_t>(nameSize - 1));
  if (std::string(name.get(), strnlen(name.get(), static_cast<size_t>(nameSize))) != wantName) {
    Violation("SetPrinterEncodingStr", "want " + wantName + " in " + std::to_string(nameSize) + " bytes");
  }

  char* logData = nullptr;
  size_t logSize = 0;
  FilterStreams streams;
  if ((flags & 4) != 0) streams.log = open_memstream(&logData, &logSize);
  // Exactly outSize bytes, so that ASan sees any byte past them.
  std::unique_ptr<char[]> outBuf(outSize > 0 ? new char[static_cast<size_t>(outSize)] : nullptr);
  const int length = ConvertToPrinterLanguageStr(streams, key, text.c_str(), outBuf.get(), outSize, defaultLimit, ppd,
                                                 forceMakeData, isBase64);
  if (streams.log) {
    fclose(streams.log);
    free(logData);
  }
  if (ppd) ppdClose(ppd);

  const std::string got = outSize > 0 ? std::string(outBuf.get(), strnlen(outBuf.get(), static_cast<size_t>(outSize))) : "";
  if (outSize > 0 && got.size() == static_cast<size_t>(outSize)) Violation("result without terminator");
  if (length != static_cast<int>(got.size())) Violation("returned length " + std::to_string(length) + " for " + std::to_string(got.size()) + " bytes");
  const std::string want = outSize > 0 ? ModelConversion(text, code, charMode, limit, outSize, forceMakeData) : "";
  if (got != want) {
    Violation("ConvertToPrinterLanguageStr", "input " + Escaped(text) + ", code " + std::to_string(code) +
                                                 (charMode ? " (characters)" : " (bytes)") + ", limit " +
                                                 std::to_string(limit) + ", outSize " + std::to_string(outSize) +
                                                 ", force " + std::to_string(forceMakeData) + "\n" +
                                                 FirstDifference(want, got));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  InputBytes in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      FuzzSlashDecimal(in);
      break;
    case 1:
      FuzzConversion(in);
      break;
    default:
      FuzzLimitParsers(in);
      break;
  }
  return 0;
}
