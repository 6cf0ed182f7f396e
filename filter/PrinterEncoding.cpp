// Printer character set lookup and the conversion of UTF-8 texts into PJL values. The conversion
// itself is the text-conversion module's (charsets/TextConversion.cpp), loaded for the first text.
#include "PrinterEncoding.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "EncodingTables.h"
#include "FilterState.h"
#include "FilterStreams.h"
#include "FindRow.h"
#include "IconvText.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "TextConversionLoader.h"
#include "TicketCharsets.h"

// libcups marks its whole PPD API deprecated; it is still the library's PPD reader.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using namespace zt::enc;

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

// The module's log lines go to the debug log, as the filter's own do (context: the streams).
void LogModuleLine(const void* context, const char* text) {
  LogLine(*static_cast<const FilterStreams*>(context), "%s", text);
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
    // Without the module no text converts: the job is refused once its tickets are read.
    if (const TextConversionModule* module = TextConversion(streams)) {
      const TextConversionLog log = {&streams, streams.log != nullptr ? LogModuleLine : nullptr};
      if (!charMode || !module->convertCharMode(in, outBuf, outSize, limit, forceMakeData, isBase64, &log))
        module->convertByteMode(in, outBuf, outSize, limit, forceMakeData, charset, converter, isBase64,
                                &log);
    }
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
  const IconvResult result = IconvWhole("UTF-8", from, std::string(text, strnlen(text, size)), utf8);
  if (result == IconvResult::kCannotOpen)
    LogLine(streams, "LOG(error): ConvertToPrinterLanguageStr cannot convert from %s into %s", from, "UTF-8");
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
