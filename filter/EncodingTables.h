// Tables that pick the printer's character set and the length limit of each text field.
// All are searched in order, first match wins; names are compared exactly (case-sensitive).
#pragma once

#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"
#include "TicketCharsets.h"

namespace zt::enc {

// PostScript encoding name (*ZTPrinterLanguageEncoding or *LanguageEncoding) -> encoding code.
struct LangEncodingRow {
  const char* name;
  int code;
};

inline constexpr LangEncodingRow ZTppdLangEncoding[] = {
    {"UTF-8", 1},      {"ISOLatin1", 2},   {"JIS83-RKSJ", 3}, {"ISOLatin2", 4},
    {"MacStandard", 5}, {"ISOLatin5", 6},  {"UTF8", 1},       {"WindowsANSI", 7},
};

// *LanguageVersion -> encoding code.
struct LangVersionRow {
  const char* language;
  int code;
};

inline constexpr LangVersionRow ZTppdLangVirsion[] = {
    {"English", 2},     {"Japanese", 3},  {"French", 2},      {"German", 2},
    {"Italian", 2},     {"Spanish", 2},   {"Portuguese", 2},  {"SimpChinese", 1},
    {"Korean", 1},      {"TradChinese", 1}, {"Danish", 2},    {"Dutch", 2},
    {"Finnish", 2},     {"Norwegian", 2}, {"Russian", 2},     {"Swedish", 2},
    {"Czech", 4},       {"Croatian", 4},  {"Hungarian", 4},   {"Polish", 4},
    {"Slovak", 4},      {"Slovenian", 4}, {"Sorbian", 4},     {"Turkish", 6},
};

// Which library converts into a character set: glibc's iconv, or ICU where glibc's table is not
// the printer's set (glibc's MACINTOSH puts Greek Delta at 0xC6 and a private-use code at 0xF0,
// where Mac OS Roman has the increment sign U+2206 and the Apple logo U+F8FF).
enum class Converter { Iconv, Icu };

// Encoding code -> character set for the text bytes (a converter name of that library) and the
// name the printer is told in the string-code-set command. Codes 2, 5 and 7 share one PJL name but
// differ in bytes.
struct PrinterLanguageEncodingRow {
  int code;
  const char* charset;
  const char* pjlName;
  Converter converter = Converter::Iconv;
};

// Any code not listed (0 included) converts into this set (iconv).
inline constexpr const char kFallbackCharset[] = "ISO-8859-1";

inline constexpr PrinterLanguageEncodingRow ZTprinterLanguageEncoding[] = {
    {1, "UTF-8", "UTF8"},
    {2, "ISO-8859-1", "HPROMAN8"},
    // Shift_JIS with the JIS X 0213 repertoire; glibc's converter is stateful (it holds back a
    // character that may combine with the next), so callers must flush it.
    {3, "SHIFT_JISX0213", "JISX02011976"},
    {4, "ISO-8859-2", "ISO88592"},
    // ICU's Mac OS Roman (Mac OS X 10.2 and later: the euro sign at 0xDB).
    {5, "macos-0_2-10.2", "HPROMAN8", Converter::Icu},
    {6, "ISO-8859-9", "ISO88595"},
    {7, "CP1252", "HPROMAN8"},
};

// How the bytes of a printer text form characters: one byte each unless the set is listed here.
enum class CharacterForm { kSingleByte, kUTF8, kShiftJIS };
struct CharacterFormRow {
  int code;
  CharacterForm form;
};

inline constexpr CharacterFormRow ZTcharacterForms[] = {
    {1, CharacterForm::kUTF8},
    {3, CharacterForm::kShiftJIS},
};

// The iconv name of each character set the panels write a ticket text's bytes in.
struct TicketCharsetNameRow {
  ticketcs::TicketCharset charset;
  const char* iconvName;
};

inline constexpr TicketCharsetNameRow kTicketCharsetNames[] = {
    {ticketcs::TicketCharset::UTF8, "UTF-8"},
    {ticketcs::TicketCharset::ShiftJISX0213, "SHIFT_JISX0213"},
    {ticketcs::TicketCharset::Latin1, "ISO-8859-1"},
    {ticketcs::TicketCharset::WindowsLatin1, "CP1252"},
};

// Key names of the texts the filter derives from its own arguments (job title and CUPS user).
inline constexpr const char kSecureAutoRetrieveDocName[] = "SecureAutoRetrieveDocName";
inline constexpr const char kJBAAutoRetrieveDocName[] = "JBAAutoRetrieveDocName";
inline constexpr const char kJBAAutoRetrieveUserName[] = "JBAAutoRetrieveUserName";

// Key name passed to ConvertToPrinterLanguageStr -> PPD keyword that may carry the field's limit.
struct PPDKeynameRow {
  const char* keyName;
  const char* limitKeyword;
};

inline constexpr PPDKeynameRow ZTPPDKeynameData[] = {
    {zt::key::kPrintTypeUserName, ppdkw::kZTPTUserIDLimit},
    {zt::key::kPrintTypePassword, ppdkw::kZTPTPasswdLimit},
    {zt::key::kDocumentName, ppdkw::kZTPTDocNameLimit},
    {kSecureAutoRetrieveDocName, ppdkw::kZTPTDocNameLimit},
    {zt::key::kJBAUserIDTextEditTicket, ppdkw::kZTJAUserIDLimit},
    {zt::key::kJBAAdminUserIDTextEditTicket, ppdkw::kZTJAUserIDLimit},
    {zt::key::kJBAUserPasswordTextEditTicket, ppdkw::kZTJAPasswdLimit},
    {zt::key::kJBAAdminUserPasswordTextEditTicket, ppdkw::kZTJAPasswdLimit},
    {zt::key::kJBAMacHostNameStringTicket, ppdkw::kZTJAHostNameLimit},
    {zt::key::kJBAHostNameStringTicket, ppdkw::kZTJAHostNameLimit},
    {kJBAAutoRetrieveDocName, ppdkw::kZTJADocNameLimit},
    {kJBAAutoRetrieveUserName, ppdkw::kZTJALoginIDLimit},
    {zt::key::kJBADateStringTicket, ppdkw::kZTJADateStringLimit},
    {zt::key::kJBATimeStringTicket, ppdkw::kZTJATimeStringLimit},
    {zt::key::kJBALoginTextEditTicket, ppdkw::kZTJALoginIDLimit},
    {zt::key::kJBAAdminLoginTextEditTicket, ppdkw::kZTJALoginIDLimit},
};

}  // namespace zt::enc
