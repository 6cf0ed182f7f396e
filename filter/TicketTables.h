// The rows of the three tickets: which key fills which record field, how it is read, its limit.
// Read in row order.
#pragma once

#include <cstddef>

#include "JobRecords.h"
#include "JobTicket.h"

// Maps print-settings keys to places in JobRecords, so that reading the accounting, hold and
// watermark tickets is a matter of data and not of code for each key. Each row pairs a key with a
// byte offset and size inside the record and with the reader that turns the setting into the
// field's value. The field macros produce offset and size together from one member name, which
// keeps the two in step. The tables are constants without state of their own, and their order is
// the reading order, on which the watermark text depends.
struct TicketDataRow {
  const char* key;     // full print-settings key
  // An offset and not a pointer, so one constant table can serve whichever JobRecords object is
  // being filled.
  size_t dest;         // the record field: its offset in JobRecords
  int destSize;        // its size in bytes
  // The integer and float rows carry 0 here, having no text to limit.
  int limit;           // default length limit of a text
  bool forceMakeData;  // an over-long text is cut (true) or dropped (false)
  // Must suit the field's type: a row records only offset and size, so the compiler cannot notice
  // an integer reader on a float field.
  TicketReaderFunc reader;
  bool isBase64;  // Base64 text: a PPD limit is scaled, and it is never slash-decoded
};

// ---- Accounting ----

#define ZT_JBA_FIELD(name) offsetof(JobRecords, jba.name), static_cast<int>(sizeof XpjlOptionJBA::name)

inline constexpr int JBATicketDataNum = 14;
// The count must follow the rows: a surplus row does not compile, but a missing one leaves a
// zeroed row with a null key at the end. Over-long user IDs are cut while over-long group IDs are
// dropped.
inline constexpr TicketDataRow JBAticketData[JBATicketDataNum] = {
    {zt::key::kJBADateStringTicket, ZT_JBA_FIELD(JBADateStringTicket), 10, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBATimeStringTicket, ZT_JBA_FIELD(JBATimeStringTicket), 8, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBAMacHostNameStringTicket, ZT_JBA_FIELD(JBAMacHostNameStringTicket), 32, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBAHostNameStringTicket, ZT_JBA_FIELD(JBAHostNameStringTicket), 32, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBAIPAddressStringTicket, ZT_JBA_FIELD(JBAIPAddressStringTicket), 9, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBAManageTypeListTicketKey, ZT_JBA_FIELD(JBAManageTypeListTicketKey), 0, false,
     GetTicketInteger, false},
    {zt::key::kJBAUserIDListCtrlTicket, ZT_JBA_FIELD(JBAUserIDListCtrlTicket), 0, false, GetTicketInteger,
     false},
    {zt::key::kJBAUserIDTextEditTicket, ZT_JBA_FIELD(JBAUserIDTextEditTicket), 32, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBAUserPasswordTextEditTicket, ZT_JBA_FIELD(JBAUserPasswordTextEditTicket), 16, true,
     GetTicketStringConvertedToPrtLang, true},
    {zt::key::kJBAGroupIDTextEditTicket, ZT_JBA_FIELD(JBAGroupIDTextEditTicket), 32, false,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBAAdminUserIDListCtrlTicket, ZT_JBA_FIELD(JBAAdminUserIDListCtrlTicket), 0, false,
     GetTicketInteger, false},
    {zt::key::kJBAAdminUserIDTextEditTicket, ZT_JBA_FIELD(JBAAdminUserIDTextEditTicket), 32, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kJBAAdminUserPasswordTextEditTicket, ZT_JBA_FIELD(JBAAdminUserPasswordTextEditTicket), 16, true,
     GetTicketStringConvertedToPrtLang, true},
    {zt::key::kJBAAdminGroupIDTextEditTicket, ZT_JBA_FIELD(JBAAdminGroupIDTextEditTicket), 32, false,
     GetTicketStringConvertedToPrtLang, false},
};

#undef ZT_JBA_FIELD

// ---- Hold ----

#define ZT_SECURE_FIELD(name) offsetof(JobRecords, hold.name), static_cast<int>(sizeof XpjlOptionSecure::name)

inline constexpr int secureTicketDataNum = 5;
// Only the password row is marked as Base64, which keeps its text out of slash-decoding.
inline constexpr TicketDataRow secureTicketData[secureTicketDataNum] = {
    {zt::key::kPrintType, ZT_SECURE_FIELD(PrintType), 0, false, GetTicketInteger, false},
    {zt::key::kPrintTypeUserName, ZT_SECURE_FIELD(PrintTypeUserName), 8, true,
     GetTicketStringConvertedToPrtLang, false},
    {zt::key::kPrintTypePassword, ZT_SECURE_FIELD(PrintTypePassword), 16, true,
     GetTicketStringConvertedToPrtLang, true},
    {zt::key::kDocumentNameType, ZT_SECURE_FIELD(DocumentNameType), 0, false, GetTicketInteger, false},
    {zt::key::kDocumentName, ZT_SECURE_FIELD(DocumentName), 12, false, GetTicketStringConvertedToPrtLang,
     false},
};

#undef ZT_SECURE_FIELD

// ---- Watermark ----

#define ZT_WMARK_FIELD(name) \
  offsetof(JobRecords, watermark.name), static_cast<int>(sizeof PsOptionWatermark::name)
// One name gives both key and field: WMARKAngleTicket becomes the key constant kWMARKAngleTicket
// and the member watermark.WMARKAngleTicket, so the two must stay spelled alike.
#define ZT_WMARK_INT(name) \
  {zt::key::k##name, ZT_WMARK_FIELD(name), 0, false, GetTicketInteger, false}
// For float members only. An integer 1 stored in such a field would read back as about 1.4e-45,
// turning a full colour component almost to 0.
#define ZT_WMARK_FLOAT(name) \
  {zt::key::k##name, ZT_WMARK_FIELD(name), 0, false, GetTicketFloat, false}

inline constexpr int waterMarkTicketDataNum = 25;
// The name row must stay ahead of the text row: when a text cannot be fitted, the name already
// read decides whether CUPS gets a warning.
inline constexpr TicketDataRow waterMarkTicketData[waterMarkTicketDataNum] = {
    {zt::key::kWMARKNameTicket, ZT_WMARK_FIELD(WMARKNameTicket), 256, false, GetTicketString, false},
    ZT_WMARK_INT(WMARKOptionsTicket),
    ZT_WMARK_INT(WMARKOnlyFirstTicket),
    {zt::key::kWMARKTextTicket, ZT_WMARK_FIELD(WMARKTextTicket), 256, true, GetTicketStringConvertedToPrtLang,
     false},
    ZT_WMARK_INT(WMARKOrientationTicket),
    ZT_WMARK_INT(WMARKPaperHeightTicket),
    ZT_WMARK_INT(WMARKPaperWidthTicket),
    {zt::key::kWMARKFilePathTicket, ZT_WMARK_FIELD(WMARKFilePathTicket), 256, true,
     GetTicketStringConvertedToPrtLang, false},
    ZT_WMARK_INT(WMARKTypeTicket),
    {zt::key::kWMARKFontTicket, ZT_WMARK_FIELD(WMARKFontTicket), 256, false, GetTicketString, false},
    ZT_WMARK_INT(WMARKFontSizeTicket),
    ZT_WMARK_INT(WMARKFontTypeTicket),
    ZT_WMARK_FLOAT(WMARKColorRTicket),
    ZT_WMARK_FLOAT(WMARKColorGTicket),
    ZT_WMARK_FLOAT(WMARKColorBTicket),
    ZT_WMARK_FLOAT(WMARKColorATicket),
    ZT_WMARK_INT(WMARKAngleTicket),
    ZT_WMARK_INT(WMARKDensityTicket),
    ZT_WMARK_FLOAT(WMARKScaleTicket),
    ZT_WMARK_FLOAT(WMARKPosHorizontalTicket),
    ZT_WMARK_FLOAT(WMARKPosVerticalTicket),
    ZT_WMARK_FLOAT(WMARKWidthTicket),
    ZT_WMARK_FLOAT(WMARKHeightTicket),
    ZT_WMARK_FLOAT(WMARKhOffsetTicket),
    ZT_WMARK_FLOAT(WMARKvOffsetTicket),
};

#undef ZT_WMARK_FLOAT
#undef ZT_WMARK_INT
#undef ZT_WMARK_FIELD
