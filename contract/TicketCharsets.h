// The character set in which the panels write the bytes of a ticket text (the bytes that the
// slash-decimal form carries), chosen by the PPD's first *ZTPrinterLanguageEncoding attribute
// (prefix lookup). The panels and the filter both take it from here, so that the filter reads the
// bytes in the set they were written in. It is not the set the filter converts into for the
// printer: the panels know four values and write Shift_JIS (JIS X 0213) for any other.
#pragma once

#include "FindRow.h"

namespace zt::ticketcs {

enum class TicketCharset { UTF8, ShiftJISX0213, Latin1, WindowsLatin1 };

struct TicketCharsetRow {
  const char* ppdValue;
  TicketCharset charset;
};

// Searched in order; the first exact (case-sensitive) match wins.
inline constexpr TicketCharsetRow kTicketCharsets[] = {
    {"UTF-8", TicketCharset::UTF8},
    {"JIS83-RKSJ", TicketCharset::ShiftJISX0213},
    {"ISOLatin1", TicketCharset::Latin1},
    {"WindowsANSI", TicketCharset::WindowsLatin1},
};

// No PPD, no attribute, a value with a byte above 0x7F or a value not in the table.
inline constexpr TicketCharset kDefaultTicketCharset = TicketCharset::ShiftJISX0213;

// The set for the value of the first *ZTPrinterLanguageEncoding attribute (null: there is none).
inline TicketCharset TicketCharsetForValue(const char* value) {
  if (value == nullptr) return kDefaultTicketCharset;
  for (const char* p = value; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return kDefaultTicketCharset;
  }
  const TicketCharsetRow* row = FindRow(kTicketCharsets, &TicketCharsetRow::ppdValue, value);
  return row != nullptr ? row->charset : kDefaultTicketCharset;
}

}  // namespace zt::ticketcs
