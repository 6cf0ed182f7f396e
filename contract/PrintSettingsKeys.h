// The print-settings keys: what the panels write into the print settings and the filter reads back
// from the job options (argument 5), with the ticket version and the stored choice numbers. This
// header is the one list: a key renamed here is renamed in every deliverable and test by the compiler.
#pragma once

// The two key prefixes, as literals so that the keys below are joined to them at compile time.
#define ZT_PRINT_SETTINGS_PREFIX "com.zentro.print.printsettings."
#define ZT_WATERMARK_SETTINGS_PREFIX "com.zentro.vtz.printsettings."

namespace zt::key {

// Accounting and hold keys.
inline constexpr char kPrintSettingsPrefix[] = ZT_PRINT_SETTINGS_PREFIX;
// Watermark keys.
inline constexpr char kWatermarkSettingsPrefix[] = ZT_WATERMARK_SETTINGS_PREFIX;

// k<Name> is the prefix and <Name>: each name is written once.
#define ZT_PRINT_SETTINGS_KEY(name) inline constexpr char k##name[] = ZT_PRINT_SETTINGS_PREFIX #name;
#define ZT_WATERMARK_SETTINGS_KEY(name) inline constexpr char k##name[] = ZT_WATERMARK_SETTINGS_PREFIX #name;

// ---- Accounting (HueGuardPDE) ----
ZT_PRINT_SETTINGS_KEY(JBAVersion)
ZT_PRINT_SETTINGS_KEY(JBADateStringTicket)
ZT_PRINT_SETTINGS_KEY(JBATimeStringTicket)
ZT_PRINT_SETTINGS_KEY(JBAMacHostNameStringTicket)
ZT_PRINT_SETTINGS_KEY(JBAHostNameStringTicket)
ZT_PRINT_SETTINGS_KEY(JBAIPAddressStringTicket)
ZT_PRINT_SETTINGS_KEY(JBAManageTypeListTicketKey)
ZT_PRINT_SETTINGS_KEY(JBAUserIDListCtrlTicket)
ZT_PRINT_SETTINGS_KEY(JBALoginTextEditTicket)
ZT_PRINT_SETTINGS_KEY(JBAUserIDTextEditTicket)
ZT_PRINT_SETTINGS_KEY(JBAUserPasswordTextEditTicket)
ZT_PRINT_SETTINGS_KEY(JBAGroupIDTextEditTicket)
ZT_PRINT_SETTINGS_KEY(JBAAdminUserIDListCtrlTicket)
ZT_PRINT_SETTINGS_KEY(JBAAdminLoginTextEditTicket)
ZT_PRINT_SETTINGS_KEY(JBAAdminUserIDTextEditTicket)
ZT_PRINT_SETTINGS_KEY(JBAAdminUserPasswordTextEditTicket)
ZT_PRINT_SETTINGS_KEY(JBAAdminGroupIDTextEditTicket)

// ---- Hold (SecureJobPDE) ----
ZT_PRINT_SETTINGS_KEY(SecureVersion)
ZT_PRINT_SETTINGS_KEY(PrintType)
ZT_PRINT_SETTINGS_KEY(PrintTypeUserName)
ZT_PRINT_SETTINGS_KEY(PrintTypePassword)
ZT_PRINT_SETTINGS_KEY(DocumentNameType)
ZT_PRINT_SETTINGS_KEY(DocumentName)

// ---- Watermark ----
ZT_WATERMARK_SETTINGS_KEY(WaterMarkVersion)
ZT_WATERMARK_SETTINGS_KEY(WMARKNameTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKOptionsTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKOnlyFirstTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKTextTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKOrientationTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKPaperHeightTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKPaperWidthTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKFilePathTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKTypeTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKFontTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKFontSizeTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKFontTypeTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKColorRTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKColorGTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKColorBTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKColorATicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKAngleTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKDensityTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKScaleTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKPosHorizontalTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKPosVerticalTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKWidthTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKHeightTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKhOffsetTicket)
ZT_WATERMARK_SETTINGS_KEY(WMARKvOffsetTicket)

#undef ZT_WATERMARK_SETTINGS_KEY
#undef ZT_PRINT_SETTINGS_KEY

// ---- Ticket version ----

// The version the panels write into JBAVersion and SecureVersion. A ticket whose version is above
// kPlainTextVersionMax carries its texts in slash-decimal form where they need it ("/47/97").
inline constexpr char kTicketVersion[] = "201";
inline constexpr int kPlainTextVersionMax = 199;

constexpr int DecimalValue(const char* text) {
  int value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}
static_assert(DecimalValue(kTicketVersion) > kPlainTextVersionMax, "the panels' texts must be decoded");

}  // namespace zt::key

// ---- Stored choice numbers: a panel's zero-based choice plus one ----
namespace zt::choice {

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

// The stored number of a panel's zero-based choice.
constexpr int Stored(int choice) { return choice + 1; }

}  // namespace zt::choice
