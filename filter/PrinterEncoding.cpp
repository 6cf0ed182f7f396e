// Printer character set lookup and the conversion of UTF-8 texts into PJL values.
//
// Unicode work (strict UTF-8 decoding, NFKC, UTF-16 counting) is done with ICU; the printer's
// character sets come from glibc's iconv (ICU for Mac OS Roman), used strictly: no //TRANSLIT, no
// substitution callback, so a character the set cannot hold fails the whole conversion instead of
// turning into a substitute.
#include "PrinterEncoding.h"

#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "EncodingTables.h"
#include "FilterState.h"
#include "FilterStreams.h"
#include "FindRow.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "TicketCharsets.h"

// libcups marks its whole PPD API deprecated; it is still the library's PPD reader.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using namespace zt::enc;

// How many UTF-16 code units one debug dump shows at most: all of any 1023-byte input before
// normalisation. The length line in front of each dump always gives the full count.
constexpr int kMaxDumpUnits = 1024;

constexpr const char* kHiddenText = kHiddenLogText;

using zt::FindRow;

int CodeForEncodingName(const char* name) {
  const LangEncodingRow* row = FindRow(ZTppdLangEncoding, &LangEncodingRow::name, name);
  return row ? row->code : 0;
}

const PrinterLanguageEncodingRow* RowForCode(int code) {
  return FindRow(ZTprinterLanguageEncoding, &PrinterLanguageEncodingRow::code, code);
}

bool IsLimitSeparator(char c) { return c == ' ' || c == ','; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of decimal digits at *p (at least one), saturating at INT_MAX.
int ReadDigits(const char** p) {
  long long value = 0;
  for (; IsDigit(**p); ++*p) {
    value = value * 10 + (**p - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(value);
}

// *LanguageEncoding as written in the PPD. libcups rewrites its parsed lang_encoding to "UTF-8"
// whenever the keyword is present (it recodes the PPD's texts), so only the attribute still
// carries the printer's own name.
const char* PPDLanguageEncoding(ppd_file_t* ppd) {
  ppd_attr_t* attr = ppdFindAttr(ppd, zt::ppdkw::kLanguageEncoding, nullptr);
  return attr ? attr->value : nullptr;
}

void LogUnits(const FilterStreams& streams, const char* tag, const char* what, const icu::UnicodeString& s,
              bool hidden) {
  if (streams.log == nullptr) return;  // the dump is not even made
  std::string units;
  if (!hidden) {
    const int n = std::min(s.length(), kMaxDumpUnits);
    char unit[16];
    for (int i = 0; i < n; ++i) {
      std::snprintf(unit, sizeof unit, "0x%X ", static_cast<unsigned>(s.charAt(i)));
      units += unit;
    }
  }
  LogLine(streams, "LOG:%s %s Unicode = %s", tag, what, units.c_str());
}

// Strict UTF-8 decoding: an ill-formed sequence fails instead of becoming U+FFFD.
bool DecodeUTF8(const char* in, icu::UnicodeString& out) {
  const int32_t bytes = static_cast<int32_t>(std::min<size_t>(std::strlen(in), INT32_MAX));
  UErrorCode err = U_ZERO_ERROR;
  int32_t units = 0;
  UChar* buf = out.getBuffer(bytes > 0 ? bytes : 1);  // never more units than bytes
  if (!buf) return false;
  u_strFromUTF8(buf, out.getCapacity(), &units, in, bytes, &err);
  out.releaseBuffer(U_SUCCESS(err) ? units : 0);
  return U_SUCCESS(err);
}

// Steps shared by both modes: decode, normalise to NFKC, and log each stage under the mode's tag.
bool PrepareUnicode(const FilterStreams& streams, const char* tag, const char* in, bool hidden,
                    icu::UnicodeString& normalized) {
  LogLine(streams, "LOG:%s in UTF8 String = %s  string Length = %d", tag, hidden ? kHiddenText : in,
          static_cast<int>(std::min<size_t>(std::strlen(in), INT_MAX)));
  icu::UnicodeString original;
  if (!DecodeUTF8(in, original)) return false;
  LogLine(streams, "LOG:%s original Unicode Length = %d", tag, original.length());
  LogUnits(streams, tag, "original", original, hidden);

  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(err);
  if (U_FAILURE(err)) return false;
  normalized = nfkc->normalize(original, err);
  if (U_FAILURE(err)) return false;
  LogLine(streams, "LOG:%s normalized Unicode Length = %d ", tag, normalized.length());
  LogUnits(streams, tag, "normalized", normalized, hidden);
  return true;
}

// Converts the whole of in from one iconv set into another. False when a sequence is not valid in
// `from`, a character is not in `to`, or iconv cannot open the pair.
bool IconvWhole(const FilterStreams& streams, const char* to, const char* from, const std::string& in,
                std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    LogLine(streams, "LOG(error): ConvertToPrinterLanguageStr cannot convert from %s into %s", from, to);
    return false;
  }
  // Room for the longest result: 4 bytes per input byte (a single-byte set into UTF-8 needs 3).
  std::string buf(in.size() * 4 + 16, '\0');
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = buf.data();
  size_t outLeft = buf.size();
  // Any irreversible conversion counts as a substitution and fails too.
  bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == 0;
  // Stateful sets (SHIFT_JISX0213) may still hold a character back; its bytes count as well.
  if (ok) ok = iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (ok) out.assign(buf.data(), buf.size() - outLeft);
  return ok;
}

// Converts s into the printer's set of row in out (outSize bytes with the NUL). Returns the byte
// count, or -1 when a character is not in the set, the result does not fit, or the converter
// cannot be opened.
int ConvertStrict(const FilterStreams& streams, const char* charset, Converter converter,
                  const icu::UnicodeString& s, char* out, int outSize) {
  if (converter == Converter::Icu) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(charset, &err);
    if (U_FAILURE(err)) {
      LogLine(streams, "LOG(error): ConvertToPrinterLanguageStr cannot convert into %s", charset);
      return -1;
    }
    // No substitute and no fallback: only characters the set holds as such.
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFallback(cnv, false);
    const int32_t bytes = ucnv_fromUChars(cnv, out, outSize, s.getBuffer(), s.length(), &err);
    // ICU skips a default-ignorable character that the set lacks (U+200B, U+FFF1...) without asking
    // the callback; reading the bytes back shows that it is gone.
    icu::UnicodeString back;
    if (err == U_ZERO_ERROR && bytes < outSize) {
      ucnv_resetToUnicode(cnv);
      UChar* units = back.getBuffer(bytes + 1);
      const int32_t got = units != nullptr ? ucnv_toUChars(cnv, units, bytes + 1, out, bytes, &err) : 0;
      back.releaseBuffer(U_SUCCESS(err) ? got : 0);
    }
    ucnv_close(cnv);
    // A warning here means there was no room for the NUL: that does not fit either.
    if (err != U_ZERO_ERROR || bytes >= outSize || back != s) return -1;
    return bytes;
  }
  std::string utf8;
  s.toUTF8String(utf8);
  std::string converted;
  if (!IconvWhole(streams, charset, "UTF-8", utf8, converted) ||
      converted.size() >= static_cast<size_t>(outSize))
    return -1;
  std::memcpy(out, converted.data(), converted.size());
  out[converted.size()] = '\0';
  return static_cast<int>(converted.size());
}

// The longest run of whole characters from the start of s whose bytes in the printer's set fit in
// limit bytes, converted into out: a cut never leaves the first bytes of a multi-byte character
// (Shift_JIS, UTF-8) in front of the closing quote, in any set. Each character takes one byte at
// least, so the search starts at limit characters.
void CutToWholeCharacters(const FilterStreams& streams, const icu::UnicodeString& s, int limit,
                          const char* charset, Converter converter, char* out, int outSize) {
  int32_t units = s.countChar32() > limit ? s.moveIndex32(0, limit) : s.length();
  while (units > 0) {
    std::memset(out, 0, outSize);
    const int bytes =
        ConvertStrict(streams, charset, converter, icu::UnicodeString(s, 0, units), out, outSize);
    if (bytes >= 0 && bytes <= limit) return;
    units = s.moveIndex32(units, -1);
  }
  std::memset(out, 0, outSize);
}

// Character mode; false means "continue in byte mode".
bool ConvertCharMode(const FilterStreams& streams, const char* in, char* out, int outSize, int limit,
                     bool forceMakeData, bool hidden) {
  icu::UnicodeString s;
  if (!PrepareUnicode(streams, "CHAR", in, hidden, s) || s.length() == 0) return false;
  LogLine(streams, "LOG:CHAR Limit Length = %d ", limit);

  if (s.length() > limit) {
    if (!forceMakeData) return true;  // dropped: out stays cleared
    int32_t cut = limit;
    // Never leave half a surrogate pair: the whole character goes.
    if (cut > 0 && U16_IS_LEAD(s.charAt(cut - 1)) && U16_IS_TRAIL(s.charAt(cut))) --cut;
    s.truncate(cut);
  }
  UErrorCode err = U_ZERO_ERROR;
  int32_t bytes = 0;
  u_strToUTF8(out, outSize, &bytes, s.getBuffer(), s.length(), &err);
  // A warning here means there was no room for the NUL: that does not fit either.
  if (err != U_ZERO_ERROR || bytes >= outSize) std::memset(out, 0, outSize);
  return true;
}

void ConvertByteMode(const FilterStreams& streams, const char* in, char* out, int outSize, int limit,
                     bool forceMakeData, const char* charset, Converter converter, bool hidden) {
  icu::UnicodeString s;
  if (!PrepareUnicode(streams, "BYTE", in, hidden, s) || s.length() == 0) return;
  LogLine(streams, "LOG:BYTE Limit Length = %d ", limit);

  const int bytes = ConvertStrict(streams, charset, converter, s, out, outSize);
  if (bytes < 0) {
    std::memset(out, 0, outSize);  // no partial text survives
  } else if (bytes > limit) {
    std::memset(out, 0, outSize);
    if (forceMakeData) CutToWholeCharacters(streams, s, limit, charset, converter, out, outSize);
  }
}

}  // namespace

int GetPrinterLanguageEncodingFromPPDCustomKeyword(const FilterStreams& streams, ppd_file_t* ppd) {
  const char* keyword = zt::ppdkw::kZTPrinterLanguageEncoding;
  LogLine(streams, "LOG: ***filter will try to get an encoding from PPD Costom Keyword(%s)***", keyword);
  if (ppd) {
    for (ppd_attr_t* attr = ppdFindAttr(ppd, keyword, nullptr); attr;
         attr = ppdFindNextAttr(ppd, keyword, nullptr)) {
      if (const int code = CodeForEncodingName(attr->value)) {
        LogLine(streams, "LOG: ***filter can find an encoding keyword***");
        LogLine(streams, "LOG:    KeyWord= %s", attr->name);
        LogLine(streams, "LOG:    Value= %s", attr->value);
        return code;
      }
    }
  }
  LogLine(streams, "LOG: ***filter can not get an encoding from PPD Costom Keyword***");
  return 0;
}

int GetPrinterLanguageEncodingFromPPDKeyword(const FilterStreams& streams, ppd_file_t* ppd) {
  if (ppd) {
    const char* encoding = PPDLanguageEncoding(ppd);
    if (const int code = CodeForEncodingName(encoding)) {
      LogLine(streams, "LOG: ***filter get an encoding from LanguageEncoding***");
      LogLine(streams, "LOG:    KeyWord= %s", encoding);
      return code;
    }
    const char* language = ppd->lang_version;
    if (const LangVersionRow* row = FindRow(ZTppdLangVirsion, &LangVersionRow::language, language)) {
      LogLine(streams, "LOG: ***filter get an encoding from LanguageVersion***");
      LogLine(streams, "LOG:    KeyWord= %s", language);
      return row->code;
    }
  }
  LogLine(streams, "LOG: ***filter can not get an encoding from PPD Keyword***");
  return 0;
}

void SetPrinterEncodingStr(const FilterStreams& streams, ppd_file_t* ppd, char* dst, int dstSize) {
  if (!dst || dstSize <= 0) return;
  std::memset(dst, 0, dstSize);
  const PrinterLanguageEncodingRow* row =
      RowForCode(GetPrinterLanguageEncodingFromPPDCustomKeyword(streams, ppd));
  if (!row) return;
  std::memcpy(dst, row->pjlName, std::min<size_t>(std::strlen(row->pjlName), dstSize - 1));
}

bool scopekeywordatoi(const char* text, int* lower, int* upper) {
  if (!text || !lower || !upper) return false;
  const char* p = text;
  if (!IsDigit(*p)) return false;
  *lower = ReadDigits(&p);
  while (IsLimitSeparator(*p)) ++p;  // stops at the NUL
  if (!IsDigit(*p)) return false;
  *upper = ReadDigits(&p);
  return *lower <= *upper;
}

bool ParseLimitKeywordValue(const char* value, int* upper) {
  if (!value || !upper) return false;
  const size_t token = std::strcspn(value, " ,");
  if (value[token] == '\0') return false;  // a type with nothing after it
  const bool typeOk =
      (token == 4 && (std::strncmp(value, "Byte", 4) == 0 || std::strncmp(value, "Char", 4) == 0)) ||
      (token == 1 && (value[0] == '1' || value[0] == '2'));
  if (!typeOk) return false;
  const char* p = value + token;
  while (IsLimitSeparator(*p)) ++p;
  int lower = 0;
  int up = 0;
  if (!scopekeywordatoi(p, &lower, &up)) return false;
  *upper = up;
  return true;
}

int GetPPDLimitLength(const FilterStreams& streams, const char* ticketKeyName, ppd_file_t* ppd,
                      int defaultLimit, bool isBase64) {
  if (!ppd) return defaultLimit;
  const PPDKeynameRow* row = FindRow(ZTPPDKeynameData, &PPDKeynameRow::keyName, ticketKeyName);
  if (!row) return defaultLimit;
  ppd_attr_t* attr = ppdFindAttr(ppd, row->limitKeyword, nullptr);
  if (!attr || !attr->value) return defaultLimit;
  LogLine(streams, "LOG: ConvertToPrinterLanguageStr key.value = %s", attr->value);
  int upper = 0;
  if (!ParseLimitKeywordValue(attr->value, &upper)) return defaultLimit;
  if (!isBase64) return upper;
  // The PPD counts the plain bytes; the text here is their Base64 form, 4 per started 3.
  const long long scaled = 4LL * ((static_cast<long long>(upper) + 2) / 3);
  return scaled > INT_MAX ? INT_MAX : static_cast<int>(scaled);
}

bool GetPPDLimitRange(const char* ticketKeyName, ppd_file_t* ppd, int* lower, int* upper) {
  const PPDKeynameRow* row =
      ppd != nullptr ? FindRow(ZTPPDKeynameData, &PPDKeynameRow::keyName, ticketKeyName) : nullptr;
  ppd_attr_t* attr = row != nullptr ? ppdFindAttr(ppd, row->limitKeyword, nullptr) : nullptr;
  if (attr == nullptr || attr->value == nullptr || !ParseLimitKeywordValue(attr->value, upper)) return false;
  const char* p = attr->value + std::strcspn(attr->value, " ,");
  while (IsLimitSeparator(*p)) ++p;
  return scopekeywordatoi(p, lower, upper);
}

std::string PrinterFitPrefix(const FilterStreams& streams, const char* ticketKeyName, const char* text,
                             int defaultLimit, ppd_file_t* ppd) {
  if (text == nullptr) return "";
  const size_t length = std::strlen(text);
  const int limit = std::max(0, GetPPDLimitLength(streams, ticketKeyName, ppd, defaultLimit, false));
  // Prefixes at character boundaries, longest first, from at most limit characters.
  std::vector<size_t> ends;
  for (size_t at = 0; at < length && ends.size() < static_cast<size_t>(limit);) {
    int32_t i = static_cast<int32_t>(at);
    UChar32 c;
    U8_NEXT(text, i, static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)), c);
    if (c < 0) break;  // not UTF-8 from here: what came before may still do
    at = static_cast<size_t>(i);
    ends.push_back(at);
  }
  char converted[1024];
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
    const std::string prefix(text, *end);
    if (ConvertToPrinterLanguageStr(streams, ticketKeyName, prefix.c_str(), converted, sizeof converted,
                                    defaultLimit, ppd, false, false) > 0)
      return prefix;
  }
  return "";
}

int PrinterTextEncodingCode(const FilterStreams& streams, ppd_file_t* ppd) {
  const int custom = GetPrinterLanguageEncodingFromPPDCustomKeyword(streams, ppd);
  return custom != 0 ? custom : GetPrinterLanguageEncodingFromPPDKeyword(streams, ppd);
}

size_t PrinterCharacterLength(int code, const unsigned char* text, size_t len) {
  const CharacterFormRow* formRow = FindRow(ZTcharacterForms, &CharacterFormRow::code, code);
  const CharacterForm form = formRow != nullptr ? formRow->form : CharacterForm::kSingleByte;
  const unsigned char lead = text[0];
  size_t need = 1;
  if (form == CharacterForm::kUTF8) {
    need = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    for (size_t i = 1; i < need && i < len; ++i) {
      if ((text[i] & 0xC0) != 0x80) return 1;  // not UTF-8 after all: byte by byte
    }
  } else if (form == CharacterForm::kShiftJIS) {
    need = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
  }
  return need <= len ? need : 0;
}

int ConvertToPrinterLanguageStr(const FilterStreams& streams, const char* ticketKeyName, const char* inString,
                                char* outBuf, int outSize, int limit, ppd_file_t* ppd, bool forceMakeData,
                                bool isBase64) {
  const char* key = ticketKeyName ? ticketKeyName : "";
  const char* in = inString ? inString : "";
  LogLine(streams, "LOG: ConvertToPrinterLanguageStr ticketKeyName = %s, forceMakeData = %d", key,
          forceMakeData ? 1 : 0);

  const int customCode = GetPrinterLanguageEncodingFromPPDCustomKeyword(streams, ppd);
  const bool charMode = customCode == 1;
  const int code = customCode != 0 ? customCode : GetPrinterLanguageEncodingFromPPDKeyword(streams, ppd);
  const PrinterLanguageEncodingRow* row = RowForCode(code);
  const char* charset = row ? row->charset : kFallbackCharset;
  const Converter converter = row ? row->converter : Converter::Iconv;
  limit = std::max(0, GetPPDLimitLength(streams, key, ppd, limit, isBase64));

  int length = 0;
  if (outBuf && outSize > 0) {
    std::memset(outBuf, 0, outSize);
    if (!charMode || !ConvertCharMode(streams, in, outBuf, outSize, limit, forceMakeData, isBase64))
      ConvertByteMode(streams, in, outBuf, outSize, limit, forceMakeData, charset, converter, isBase64);
    length = static_cast<int>(std::strlen(outBuf));
  }
  LogLine(streams, "LOG: ConvertToPrinterLanguageStr inString = %s LimitType = %d, length = %d string = %s",
          isBase64 ? kHiddenText : in, charMode ? 1 : 0, length,
          isBase64 ? kHiddenText : (outBuf && outSize > 0 ? outBuf : ""));
  return length;
}

void TicketBytesToUTF8(const FilterStreams& streams, ppd_file_t* ppd, char* text, size_t size) {
  if (text == nullptr || size == 0) return;
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPrinterLanguageEncoding);
  const zt::ticketcs::TicketCharset charset = zt::ticketcs::TicketCharsetForValue(attr ? attr->value : nullptr);
  const TicketCharsetNameRow* names = FindRow(kTicketCharsetNames, &TicketCharsetNameRow::charset, charset);
  const char* from = names != nullptr ? names->iconvName : kFallbackCharset;

  std::string utf8;
  if (!IconvWhole(streams, "UTF-8", from, std::string(text, strnlen(text, size)), utf8)) utf8.clear();
  if (charset == zt::ticketcs::TicketCharset::ShiftJISX0213) {
    // glibc reads the single bytes 0x5C and 0x7E as the yen sign and the overline, but the panels
    // write them for the backslash and the tilde (the double-byte yen and macron stay as they are).
    static constexpr struct {
      const char* read;
      const char* written;
    } kAsciiReadings[] = {{"\xC2\xA5", "\\"}, {"\xE2\x80\xBE", "~"}};
    for (const auto& reading : kAsciiReadings) {
      for (size_t at = utf8.find(reading.read); at != std::string::npos; at = utf8.find(reading.read, at + 1))
        utf8.replace(at, std::strlen(reading.read), reading.written);
    }
  }
  // Cut to the area at a character boundary, so that what is kept still converts.
  size_t keep = std::min(utf8.size(), size - 1);
  if (keep < utf8.size()) {
    while (keep > 0 && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80) --keep;
  }
  std::memcpy(text, utf8.data(), keep);
  std::memset(text + keep, 0, size - keep);
}
