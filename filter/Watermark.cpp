#include "Watermark.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "FilterState.h"
#include "TicketRecords.h"

namespace {

// One permission flag per kind of insertion. With the first-page-only choice a kind is written at
// its first occurrence in the job and never again.
enum WatermarkKind : int { kKindProlog, kKindPageSetup, kKindEndPagePgsave, kKindEndPagePm, kKindCount };
bool bToPrint[kKindCount] = {true, true, true, true};

// What the overlay answers to an event: a fixed text, or (when fixedText is null) the end-of-page
// block that restores and saves again the job's page save object saveName.
struct WatermarkEventRow {
  int event;
  WatermarkKind kind;
  const char* fixedText;
  const char* saveName;
};

// The dictionary opened by the definitions stays open for the rest of the job; printers expect
// these lines exactly so.
constexpr WatermarkEventRow watermarkEventTable[] = {
    {kWatermarkBeginProlog, kKindProlog,
     "userdict/ztxInfo 2 dict dup begin\n"
     "/ztxpgsave 0 def\n"
     "/ztxbp{/ztxpgsave save restore} bind def\n",
     nullptr},
    {kWatermarkEndPageSetup, kKindPageSetup, "ztxbp\n", nullptr},
    {kWatermarkEndPageEp, kKindEndPagePgsave, nullptr, "pgsave"},
    {kWatermarkEndPageEndp, kKindEndPagePm, nullptr, "pm"},
};

constexpr char kBlockFormat[] =
    "%s restore /%s save store gsave\n"
    "%.2f%c%.2f%c%.2f setrgbcolor\n"
    "/%.*s%c%d selectfont\n"
    "%.2f%c%.2f moveto\n"
    "%d rotate\n"
    "%.*s show\n"
    "grestore\n";

// Worst cases of the block's fields: "%.2f" of any float ("-" + the 39 digits of FLT_MAX + ".00"),
// an int, a text field without its terminator, the longest save name.
constexpr size_t kFloatTextMax = 43;
constexpr size_t kIntTextMax = 11;
constexpr size_t kFieldTextMax = kWatermarkTextSize - 1;
constexpr size_t kSaveNameMax = 6;

constexpr bool SaveNamesFit() {
  for (const WatermarkEventRow& row : watermarkEventTable) {
    if (row.saveName != nullptr && std::string_view(row.saveName).size() > kSaveNameMax) return false;
  }
  return true;
}
static_assert(SaveNamesFit());

// The format's own characters (its placeholders counted too, which covers the one-byte separators)
// plus every field at its worst.
constexpr size_t kBlockSize =
    sizeof kBlockFormat + 2 * kSaveNameMax + 5 * kFloatTextMax + 2 * kIntTextMax + 2 * kFieldTextMax;

void ToPrinterAndLog(const char* bytes, size_t len, FILE* out) {
  fwrite(bytes, 1, len, out);
  if (fpLog) fwrite(bytes, 1, len, fpLog);
}

// Bytes of a text field up to its terminator, never past the field.
int FieldLength(const char (&field)[kWatermarkTextSize]) {
  return static_cast<int>(strnlen(field, kFieldTextMax));
}

// 100 prints the colour itself, lower densities lighten it towards white.
float Lightened(float component, float density) { return 1.0f - (1.0f - component) * density; }

void WriteEndOfPageBlock(const char* saveName, FILE* out) {
  const PsOptionWatermark& w = psOptionWatermark;
  float x = 0;
  float y = 0;
  GetWatermarkPostion(&x, &y);
  const float density = static_cast<float>(w.WMARKDensityTicket) / 100.0f;
  char block[kBlockSize];
  const int len = snprintf(
      block, sizeof block, kBlockFormat, saveName, saveName,
      static_cast<double>(Lightened(w.WMARKColorRTicket, density)), WATERMARKSPACE,
      static_cast<double>(Lightened(w.WMARKColorGTicket, density)), WATERMARKSPACE,
      static_cast<double>(Lightened(w.WMARKColorBTicket, density)), FieldLength(w.WMARKFontTicket),
      w.WMARKFontTicket, WATERMARKSPACE, w.WMARKFontSizeTicket, static_cast<double>(x), WATERMARKSPACE,
      static_cast<double>(y), w.WMARKAngleTicket, FieldLength(w.WMARKTextTicket), w.WMARKTextTicket);
  if (len < 0) return;
  // The size covers every value, so nothing is ever cut; the bound only guards the write.
  ToPrinterAndLog(block, static_cast<size_t>(len) < sizeof block ? static_cast<size_t>(len) : sizeof block - 1,
                  out);
}

}  // namespace

void GetWatermarkPostion(float* x, float* y) {
  const PsOptionWatermark& w = psOptionWatermark;
  float cx = 0;
  float cy = 0;
  switch (w.WMARKOrientationTicket) {
    case 1:
    case 3:
      cx = static_cast<float>(w.WMARKPaperWidthTicket) / 2.0f;
      cy = static_cast<float>(w.WMARKPaperHeightTicket) / 2.0f;
      break;
    case 2:
    case 4:
      cx = static_cast<float>(w.WMARKPaperHeightTicket) / 2.0f;
      cy = static_cast<float>(w.WMARKPaperWidthTicket) / 2.0f;
      break;
    default:
      break;
  }
  const int angle = w.WMARKAngleTicket;
  if (angle < 0 || angle > 360) {
    *x = w.WMARKhOffsetTicket;
    *y = w.WMARKvOffsetTicket;
    return;
  }
  // Printers' figures are made with this value of pi.
  constexpr double kPi = 3.1415926;
  const double theta = angle * kPi / 180;
  const float hw = w.WMARKWidthTicket / 2;
  const float hh = w.WMARKHeightTicket / 2;
  const float dx = static_cast<float>(hw * cos(theta) - hh * sin(theta));
  const float dy = static_cast<float>(hw * sin(theta) + hh * cos(theta));
  *x = cx - dx + w.WMARKhOffsetTicket;
  *y = cy - dy + w.WMARKvOffsetTicket;
}

// Only text watermarks are drawn, and only named ones.
bool WatermarkOutputWanted() {
  return psOptionWatermark.WMARKNameTicket[0] != '\0' && psOptionWatermark.WMARKTypeTicket == 0;
}

void WatermarkOutputPSCommandFromFilter(int event, int /*page*/, FILE* out) {
  if (!WatermarkOutputWanted()) return;
  const PsOptionWatermark& w = psOptionWatermark;
  for (const WatermarkEventRow& row : watermarkEventTable) {
    if (row.event != event) continue;
    if (!bToPrint[row.kind]) return;
    if (row.fixedText != nullptr) {
      ToPrinterAndLog(row.fixedText, strlen(row.fixedText), out);
    } else {
      WriteEndOfPageBlock(row.saveName, out);
    }
    bToPrint[row.kind] = w.WMARKOnlyFirstTicket == 0;
    return;
  }
}

void ResetWatermarkState() {
  for (bool& flag : bToPrint) flag = true;
}
