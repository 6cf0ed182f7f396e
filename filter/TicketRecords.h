// The three job-ticket records, filled once per job from the job options before any output.
// Fields carry the names of their print-settings keys and lie in the order of the ticket tables
// (in the accounting record the user-mode group ID lies just before the administrator group ID).
#pragma once

#include <cstdint>

inline constexpr int kTicketTextSize = 1024;     // accounting and hold text fields
inline constexpr int kWatermarkTextSize = 256;   // watermark text fields

struct XpjlOptionJBA {
  char JBADateStringTicket[kTicketTextSize];
  char JBATimeStringTicket[kTicketTextSize];
  char JBAMacHostNameStringTicket[kTicketTextSize];
  char JBAHostNameStringTicket[kTicketTextSize];
  char JBAIPAddressStringTicket[kTicketTextSize];
  int32_t JBAManageTypeListTicketKey;
  int32_t JBAUserIDListCtrlTicket;
  char JBAUserIDTextEditTicket[kTicketTextSize];
  char JBAUserPasswordTextEditTicket[kTicketTextSize];
  int32_t JBAAdminUserIDListCtrlTicket;
  char JBAAdminUserIDTextEditTicket[kTicketTextSize];
  char JBAAdminUserPasswordTextEditTicket[kTicketTextSize];
  char JBAGroupIDTextEditTicket[kTicketTextSize];
  char JBAAdminGroupIDTextEditTicket[kTicketTextSize];
};

struct XpjlOptionSecure {
  int32_t PrintType;
  char PrintTypeUserName[kTicketTextSize];
  char PrintTypePassword[kTicketTextSize];
  int32_t DocumentNameType;
  char DocumentName[kTicketTextSize];
};

struct PsOptionWatermark {
  char WMARKNameTicket[kWatermarkTextSize];
  int32_t WMARKOptionsTicket;
  int32_t WMARKOnlyFirstTicket;
  char WMARKTextTicket[kWatermarkTextSize];
  int32_t WMARKOrientationTicket;
  int32_t WMARKPaperHeightTicket;
  int32_t WMARKPaperWidthTicket;
  char WMARKFilePathTicket[kWatermarkTextSize];
  int32_t WMARKTypeTicket;
  char WMARKFontTicket[kWatermarkTextSize];
  int32_t WMARKFontSizeTicket;
  int32_t WMARKFontTypeTicket;
  float WMARKColorRTicket;
  float WMARKColorGTicket;
  float WMARKColorBTicket;
  float WMARKColorATicket;
  int32_t WMARKAngleTicket;
  int32_t WMARKDensityTicket;
  float WMARKScaleTicket;
  float WMARKPosHorizontalTicket;
  float WMARKPosVerticalTicket;
  float WMARKWidthTicket;
  float WMARKHeightTicket;
  float WMARKhOffsetTicket;
  float WMARKvOffsetTicket;
};
