// The rows of the three tickets: which key fills which record field, how it is read, its limit.
// Read in row order. Also the stored choice numbers of the integer keys.
#pragma once

#include "JobTicket.h"
#include "TicketRecords.h"

struct TicketDataRow {
  const char* key;     // full print-settings key
  void* dest;          // the record field
  int destSize;        // its size in bytes
  int limit;           // default length limit of a text
  bool forceMakeData;  // an over-long text is cut (true) or dropped (false)
  TicketReaderFunc reader;
  bool isBase64;  // Base64 text: a PPD limit is scaled, and it is never slash-decoded
};

// ---- Stored choice numbers (a panel's zero-based choice plus one) ----

// JBAManageTypeListTicketKey
inline constexpr int JBAModeListAdmin = 1;
inline constexpr int JBAModeListUser = 2;
// JBAUserIDListCtrlTicket
inline constexpr int OptionComInUserTypeUseLogin = 1;
inline constexpr int OptionComInUserTypeEnterName = 2;
// JBAAdminUserIDListCtrlTicket
inline constexpr int OptionComInUserTypeUseLoginAdmin = 1;
inline constexpr int OptionComInUserTypeEnterNameAdmin = 2;
// PrintType
inline constexpr int OptionSecurePrintNone = 1;
inline constexpr int OptionPrivateMailBoxPrint = 2;
inline constexpr int OptionSamplePrint = 3;
inline constexpr int OptionPublicMailBoxPrint = 4;
inline constexpr int OptionSecuredPrint = 5;
// DocumentNameType
inline constexpr int OptionDocumentNameAutoRetrieve = 1;
inline constexpr int OptionDocumentNameEnterName = 2;

// ---- Accounting ----

#define ZT_JBA_FIELD(name) &xpjlOptionJBA.name, static_cast<int>(sizeof xpjlOptionJBA.name)

inline constexpr int JBATicketDataNum = 14;
inline constexpr TicketDataRow JBAticketData[JBATicketDataNum] = {
    {"com.zentro.print.printsettings.JBADateStringTicket", ZT_JBA_FIELD(JBADateStringTicket), 10, true,
     GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBATimeStringTicket", ZT_JBA_FIELD(JBATimeStringTicket), 8, true,
     GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBAMacHostNameStringTicket", ZT_JBA_FIELD(JBAMacHostNameStringTicket),
     32, true, GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBAHostNameStringTicket", ZT_JBA_FIELD(JBAHostNameStringTicket), 32,
     true, GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBAIPAddressStringTicket", ZT_JBA_FIELD(JBAIPAddressStringTicket), 9,
     true, GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBAManageTypeListTicketKey", ZT_JBA_FIELD(JBAManageTypeListTicketKey), 0,
     false, GetTicketInteger, false},
    {"com.zentro.print.printsettings.JBAUserIDListCtrlTicket", ZT_JBA_FIELD(JBAUserIDListCtrlTicket), 0,
     false, GetTicketInteger, false},
    {"com.zentro.print.printsettings.JBAUserIDTextEditTicket", ZT_JBA_FIELD(JBAUserIDTextEditTicket), 32,
     true, GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBAUserPasswordTextEditTicket",
     ZT_JBA_FIELD(JBAUserPasswordTextEditTicket), 16, true, GetTicketStringConvertedToPrtLang, true},
    {"com.zentro.print.printsettings.JBAGroupIDTextEditTicket", ZT_JBA_FIELD(JBAGroupIDTextEditTicket), 32,
     false, GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBAAdminUserIDListCtrlTicket",
     ZT_JBA_FIELD(JBAAdminUserIDListCtrlTicket), 0, false, GetTicketInteger, false},
    {"com.zentro.print.printsettings.JBAAdminUserIDTextEditTicket",
     ZT_JBA_FIELD(JBAAdminUserIDTextEditTicket), 32, true, GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.JBAAdminUserPasswordTextEditTicket",
     ZT_JBA_FIELD(JBAAdminUserPasswordTextEditTicket), 16, true, GetTicketStringConvertedToPrtLang, true},
    {"com.zentro.print.printsettings.JBAAdminGroupIDTextEditTicket",
     ZT_JBA_FIELD(JBAAdminGroupIDTextEditTicket), 32, false, GetTicketStringConvertedToPrtLang, false},
};

#undef ZT_JBA_FIELD

// ---- Hold ----

#define ZT_SECURE_FIELD(name) &xpjlOptionSecure.name, static_cast<int>(sizeof xpjlOptionSecure.name)

inline constexpr int secureTicketDataNum = 5;
inline constexpr TicketDataRow secureTicketData[secureTicketDataNum] = {
    {"com.zentro.print.printsettings.PrintType", ZT_SECURE_FIELD(PrintType), 0, false, GetTicketInteger,
     false},
    {"com.zentro.print.printsettings.PrintTypeUserName", ZT_SECURE_FIELD(PrintTypeUserName), 8, true,
     GetTicketStringConvertedToPrtLang, false},
    {"com.zentro.print.printsettings.PrintTypePassword", ZT_SECURE_FIELD(PrintTypePassword), 16, true,
     GetTicketStringConvertedToPrtLang, true},
    {"com.zentro.print.printsettings.DocumentNameType", ZT_SECURE_FIELD(DocumentNameType), 0, false,
     GetTicketInteger, false},
    {"com.zentro.print.printsettings.DocumentName", ZT_SECURE_FIELD(DocumentName), 12, false,
     GetTicketStringConvertedToPrtLang, false},
};

#undef ZT_SECURE_FIELD

// ---- Watermark ----

#define ZT_WMARK_FIELD(name) &psOptionWatermark.name, static_cast<int>(sizeof psOptionWatermark.name)
#define ZT_WMARK_INT(name) \
  {"com.zentro.vtz.printsettings." #name, ZT_WMARK_FIELD(name), 0, false, GetTicketInteger, false}
#define ZT_WMARK_FLOAT(name) \
  {"com.zentro.vtz.printsettings." #name, ZT_WMARK_FIELD(name), 0, false, GetTicketFloat, false}

inline constexpr int waterMarkTicketDataNum = 25;
inline constexpr TicketDataRow waterMarkTicketData[waterMarkTicketDataNum] = {
    {"com.zentro.vtz.printsettings.WMARKNameTicket", ZT_WMARK_FIELD(WMARKNameTicket), 256, false,
     GetTicketString, false},
    ZT_WMARK_INT(WMARKOptionsTicket),
    ZT_WMARK_INT(WMARKOnlyFirstTicket),
    {"com.zentro.vtz.printsettings.WMARKTextTicket", ZT_WMARK_FIELD(WMARKTextTicket), 256, true,
     GetTicketStringConvertedToPrtLang, false},
    ZT_WMARK_INT(WMARKOrientationTicket),
    ZT_WMARK_INT(WMARKPaperHeightTicket),
    ZT_WMARK_INT(WMARKPaperWidthTicket),
    {"com.zentro.vtz.printsettings.WMARKFilePathTicket", ZT_WMARK_FIELD(WMARKFilePathTicket), 256, true,
     GetTicketStringConvertedToPrtLang, false},
    ZT_WMARK_INT(WMARKTypeTicket),
    {"com.zentro.vtz.printsettings.WMARKFontTicket", ZT_WMARK_FIELD(WMARKFontTicket), 256, false,
     GetTicketString, false},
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
