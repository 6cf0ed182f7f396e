#include "Watermark.h"
#include "CupsStatus.h"

#include <cups/cups.h>

#include <cmath>
#include <cstring>

#include "FilterState.h"
#include "FindRow.h"
#include "JobTicket.h"
#include "PPDKeywords.h"
#include "PPDLookup.h"
#include "PrintSettingsKeys.h"
#include "PrinterEncoding.h"
#include "TicketRecords.h"

namespace {

// What the overlay answers to an event: a fixed text, or (when fixedText is null) the text block,
// whose first line blockHead sets up the page's coordinates.
struct WatermarkEventRow {
  int event;
  WatermarkKind kind;
  const char* fixedText;
  const char* blockHead;
  bool onlyWithShowpageChoice;
};

// The dictionary opened by the definitions stays open for the rest of the job; printers expect
// these lines exactly so. At "ep" and "endp" the block restores and saves again the job's page save
// object; before "showpage" nothing of the job's is known, so it starts from the device's default
// state (which also lifts a clip that the job leaves in place).
constexpr WatermarkEventRow watermarkEventTable[] = {
    {kWatermarkBeginProlog, kKindProlog,
     "userdict/ztxInfo 2 dict dup begin\n"
     "/ztxpgsave 0 def\n"
     "/ztxbp{/ztxpgsave save restore} bind def\n",
     nullptr, false},
    {kWatermarkEndPageSetup, kKindPageSetup, "ztxbp\n", nullptr, false},
    {kWatermarkEndPageEp, kKindEndPagePgsave, nullptr, "pgsave restore /pgsave save store gsave\n", false},
    {kWatermarkEndPageEndp, kKindEndPagePm, nullptr, "pm restore /pm save store gsave\n", false},
    {kWatermarkShowpage, kKindShowpage, nullptr, "gsave initgraphics\n", true},
};

// The drawing, which the blocks and the end-of-page procedure share.
constexpr char kBlockFormat[] =
    "%.2f%c%.2f%c%.2f setrgbcolor\n"
    "/%.*s%c%d selectfont\n"
    "%.2f%c%.2f moveto\n"
    "%d rotate\n"
    "%.*s show\n";
constexpr char kBlockEnd[] = "grestore\n";

// After a block, when the end-of-page procedure is in place: this page is marked. The flag lives in
// global VM, which the job's restore at the end of its page leaves alone.
constexpr char kPageMarked[] = "globaldict/ztxMarks known{globaldict/ztxMarks get/line true put}if\n";

// The end-of-page procedure, installed once before the job's first page: at each showpage
// (reason 0) it draws the mark from the page's default state, unless a block marked the page or the
// first-page-only choice has had its page; an error while drawing leaves the page as it is. Then
// the EndPage procedure that was in place decides, as before. The system's setpagedevice installs
// it, since a job laid out n-up has its own replaced. %s: true for the first-page-only choice
// (twice), the drawing.
constexpr char kInstallFormat[] =
    "currentglobal true setglobal globaldict/ztxMarks 2 dict dup/line false put dup/done false put put "
    "setglobal\n"
    "userdict/ztxMarkPage{exch pop 0 eq{globaldict/ztxMarks get dup/line get{dup/line false put/done %s put}"
    "{dup/done get{pop}{/done %s put gsave mark{initgraphics\n"
    "%s}stopped cleartomark grestore}ifelse}ifelse}if}bind put\n"
    "<</EndPage[2/copy load/ztxMarkPage load/exec load currentpagedevice/EndPage get/exec load]cvx>>"
    "systemdict/setpagedevice get exec\n";

// Worst cases of the block's fields: "%.2f" of any float ("-" + the 39 digits of FLT_MAX + ".00"),
// an int, a text field without its terminator (the text with every byte written as an octal
// escape of four bytes).
constexpr size_t kFloatTextMax = 43;
constexpr size_t kIntTextMax = 11;
constexpr size_t kFieldTextMax = kWatermarkTextSize - 1;
constexpr size_t kEscapedTextMax = 4 * kFieldTextMax + 2;

// The format's own characters (its placeholders counted too, which covers the one-byte separators)
// plus every field at its worst.
constexpr size_t kBlockSize =
    sizeof kBlockFormat + 5 * kFloatTextMax + 2 * kIntTextMax + kFieldTextMax + kEscapedTextMax;
constexpr size_t kInstallSize = sizeof kInstallFormat + kBlockSize + 2 * sizeof "false";

void ToPrinterAndLog(const char* bytes, size_t len, FILE* out, FILE* log) {
  fwrite(bytes, 1, len, out);
  if (log) fwrite(bytes, 1, len, log);
}

// Bytes of a text field up to its terminator, never past the field.
size_t FieldLength(const char (&field)[kWatermarkTextSize]) { return strnlen(field, kFieldTextMax); }

// The control bytes: none of them may reach the printer raw (ESC would begin a PJL command).
bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Whether the text is written as the sender's PostScript string: it begins with "(" (a string,
// which the reader fitted) or "<" (a hexadecimal one). Any other text is made a string.
bool IsStringText(const char (&field)[kWatermarkTextSize]) { return field[0] == '(' || field[0] == '<'; }

// The text with each control byte as a three-digit octal escape, which a PostScript string reads as
// the same byte; a text that is no string becomes one, its parentheses and backslashes escaped.
// Returns the length written to out (kEscapedTextMax + 1 bytes).
size_t EscapeControlBytes(const char (&field)[kWatermarkTextSize], char* out) {
  static constexpr char kOctal[] = "01234567";
  const size_t len = FieldLength(field);
  const bool quote = len > 0 && !IsStringText(field);
  size_t n = 0;
  if (quote) out[n++] = '(';
  for (size_t i = 0; i < len; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (quote && (c == '(' || c == ')' || c == '\\')) {
      out[n++] = '\\';
      out[n++] = static_cast<char>(c);
    } else if (IsControlByte(c)) {
      out[n++] = '\\';
      out[n++] = kOctal[c >> 6];
      out[n++] = kOctal[(c >> 3) & 7];
      out[n++] = kOctal[c & 7];
    } else {
      out[n++] = static_cast<char>(c);
    }
  }
  if (quote) out[n++] = ')';
  out[n] = '\0';
  return n;
}

// Bytes that end a PostScript name (its delimiters and the space), besides the control bytes: in
// the font name a "%" would comment out "selectfont", a parenthesis or bracket open an object.
constexpr char kNameDelimiters[] = " ()<>[]{}/%";

bool EndsAPostScriptName(unsigned char c) {
  return IsControlByte(c) || memchr(kNameDelimiters, c, sizeof kNameDelimiters - 1) != nullptr;
}

// The font name without the bytes that a PostScript name cannot hold; returns its length (out holds
// kFieldTextMax + 1 bytes).
size_t FontNameBytes(const char (&field)[kWatermarkTextSize], char* out) {
  const size_t len = FieldLength(field);
  size_t n = 0;
  for (size_t i = 0; i < len; ++i) {
    if (!EndsAPostScriptName(static_cast<unsigned char>(field[i]))) out[n++] = field[i];
  }
  out[n] = '\0';
  return n;
}

// A font name was given, but none of its bytes can stand in a PostScript name. (No name at all
// stays the empty name, which the printer replaces by its default font.)
bool FontNameLost(const PsOptionWatermark& w) {
  char font[kFieldTextMax + 1];
  return w.WMARKFontTicket[0] != '\0' && FontNameBytes(w.WMARKFontTicket, font) == 0;
}

// 100 prints the colour itself, lower densities lighten it towards white.
float Lightened(float component, float density) { return 1.0f - (1.0f - component) * density; }

// The drawing of kBlockFormat into block (kBlockSize bytes); its length, 0 when it cannot be made.
size_t FormatDrawing(const PsOptionWatermark& w, char* block) {
  float x = 0;
  float y = 0;
  GetWatermarkPostion(w, &x, &y);
  const float density = static_cast<float>(w.WMARKDensityTicket) / 100.0f;
  char font[kFieldTextMax + 1];
  const size_t fontLen = FontNameBytes(w.WMARKFontTicket, font);
  char text[kEscapedTextMax + 1];
  const size_t textLen = EscapeControlBytes(w.WMARKTextTicket, text);
  const int len =
      snprintf(block, kBlockSize, kBlockFormat, static_cast<double>(Lightened(w.WMARKColorRTicket, density)),
               WATERMARKSPACE, static_cast<double>(Lightened(w.WMARKColorGTicket, density)), WATERMARKSPACE,
               static_cast<double>(Lightened(w.WMARKColorBTicket, density)), static_cast<int>(fontLen), font,
               WATERMARKSPACE, w.WMARKFontSizeTicket, static_cast<double>(x), WATERMARKSPACE,
               static_cast<double>(y), w.WMARKAngleTicket, static_cast<int>(textLen), text);
  // The size covers every value, so nothing is ever cut; the bound only guards the write.
  if (len < 0) return 0;
  return static_cast<size_t>(len) < kBlockSize ? static_cast<size_t>(len) : kBlockSize - 1;
}

void WriteTextBlock(const PsOptionWatermark& w, const char* head, FILE* out, FILE* log,
                    bool endPageInstalled) {
  char block[kBlockSize];
  const size_t len = FormatDrawing(w, block);
  if (len == 0) return;
  ToPrinterAndLog(head, strlen(head), out, log);
  ToPrinterAndLog(block, len, out, log);
  ToPrinterAndLog(kBlockEnd, sizeof kBlockEnd - 1, out, log);
  if (endPageInstalled) ToPrinterAndLog(kPageMarked, sizeof kPageMarked - 1, out, log);
}

// True once the procedure was written.
bool WriteInstall(const PsOptionWatermark& w, FILE* out, FILE* log) {
  char block[kBlockSize];
  if (FormatDrawing(w, block) == 0) return false;
  const char* onlyFirst = w.WMARKOnlyFirstTicket != 0 ? "true" : "false";
  char install[kInstallSize];
  const int len = snprintf(install, sizeof install, kInstallFormat, onlyFirst, onlyFirst, block);
  if (len < 0 || static_cast<size_t>(len) >= sizeof install) return false;
  ToPrinterAndLog(install, static_cast<size_t>(len), out, log);
  return true;
}

bool IsOctalDigit(unsigned char c) { return c >= '0' && c <= '7'; }

}  // namespace

int FitWatermarkText(const char* text, size_t len, char* field, size_t fieldSize, int encodingCode) {
  if (fieldSize == 0) return -1;
  memset(field, 0, fieldSize);
  const size_t room = fieldSize - 1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (len == 0 || bytes[0] != '(') {
    if (len > room) return -1;
    memcpy(field, text, len);
    return static_cast<int>(len);
  }
  // The PostScript scanner's view of the first string, byte by byte: a backslash takes the next
  // byte (up to three octal digits) whatever character it belongs to.
  enum class Scan { kPlain, kBackslash, kOctal } scan = Scan::kPlain;
  int digits = 0;
  size_t depth = 0;
  size_t closedAt = 0;  // just past the string's closing parenthesis
  size_t cut = 0;       // the best cut so far, and the parentheses it leaves open
  size_t cutDepth = 0;
  for (size_t at = 0; at < len && closedAt == 0;) {
    const size_t n = PrinterCharacterLength(encodingCode, bytes + at, len - at);
    if (n == 0) break;  // a last character cut in its middle
    for (size_t i = at; i < at + n && closedAt == 0; ++i) {
      const unsigned char c = bytes[i];
      if (scan == Scan::kBackslash) {
        scan = IsOctalDigit(c) ? Scan::kOctal : Scan::kPlain;
        digits = 1;
        continue;
      }
      if (scan == Scan::kOctal) {
        if (IsOctalDigit(c)) {
          if (++digits == 3) scan = Scan::kPlain;
          continue;
        }
        scan = Scan::kPlain;
      }
      if (c == '\\') {
        scan = Scan::kBackslash;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        closedAt = i + 1;
      }
    }
    at += n;
    // An octal escape of fewer than three digits is complete only when no digit follows.
    const bool escapeOpen =
        scan == Scan::kBackslash || (scan == Scan::kOctal && (at >= len || IsOctalDigit(bytes[at])));
    if (closedAt == 0 && !escapeOpen && at + depth <= room) {
      cut = at;
      cutDepth = depth;
    }
  }
  size_t keep = 0;
  size_t closers = 0;
  if (closedAt != 0 && len <= room) {
    keep = len;  // one string, with whatever the sender put after it
  } else if (closedAt != 0 && closedAt <= room) {
    keep = closedAt;
  } else if (cut != 0) {
    keep = cut;
    closers = cutDepth;
  } else {
    return -1;
  }
  memcpy(field, text, keep);
  memset(field + keep, ')', closers);
  return static_cast<int>(keep + closers);
}

void GetWatermarkPostion(const PsOptionWatermark& w, float* x, float* y) {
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

namespace {

// A watermark the job asks for, whether or not it can be drawn.
bool WatermarkRequested(const PsOptionWatermark& w) {
  return w.WMARKNameTicket[0] != '\0' && w.WMARKTypeTicket == 0 && w.WMARKTextTicket[0] != '\0';
}

}  // namespace

// Only text watermarks are drawn, only named ones, only with a text to show, and not when the font
// name given is lost whole.
bool WatermarkOutputWanted(const PsOptionWatermark& w) { return WatermarkRequested(w) && !FontNameLost(w); }

void CheckWatermarkFontName(const FilterStreams& streams, const PsOptionWatermark& w) {
  if (!WatermarkRequested(w) || !FontNameLost(w)) return;
  ReportWarning(streams,
                "the watermark font name holds nothing a PostScript name can; the watermark is left out",
                "watermark font name empty once cleaned: watermark left out");
  LogLine(streams, "LOG(error): watermark font name empty once cleaned: watermark left out");
}

WatermarkOverlay::WatermarkOverlay(const FilterStreams& streams, const PsOptionWatermark& settings,
                                   ppd_file_t* ppd)
    : settings_(&settings), streams_(&streams), markShowpagePages_(MarksShowpagePages(ppd)) {}

bool WatermarkOverlay::Wanted() const { return WatermarkOutputWanted(*settings_); }

void WatermarkOverlay::Event(int event, FILE* out) {
  const PsOptionWatermark& w = *settings_;
  if (!WatermarkOutputWanted(w)) return;
  if (event == kWatermarkBeginProlog) inProlog_ = true;
  if (event == kWatermarkEndProlog) inProlog_ = false;
  if (event == kWatermarkInstallPoint) {
    if (!endPageInstalled_) endPageInstalled_ = WriteInstall(w, out, streams_->log);
    return;
  }
  for (const WatermarkEventRow& row : watermarkEventTable) {
    if (row.event != event) continue;
    if (!toPrint_[row.kind] ||
        (row.onlyWithShowpageChoice && (!markShowpagePages_ || inProlog_ || endPageInstalled_))) {
      return;
    }
    if (row.fixedText != nullptr) {
      ToPrinterAndLog(row.fixedText, strlen(row.fixedText), out, streams_->log);
    } else {
      WriteTextBlock(w, row.blockHead, out, streams_->log, endPageInstalled_);
    }
    toPrint_[row.kind] = w.WMARKOnlyFirstTicket == 0;
    return;
  }
}

bool WatermarkOverlay::MarksShowpagePages(ppd_file_t* ppd) {
  ppd_attr_t* attr = ppd != nullptr ? ppdFindAttr(ppd, zt::ppdkw::kZTWatermarkShowpage, nullptr) : nullptr;
  return attr != nullptr && attr->value != nullptr && strcmp(attr->value, "True") == 0;
}

void WatermarkOutputPSCommandFromFilter(int event, int /*page*/, FILE* out, void* overlay) {
  static_cast<WatermarkOverlay*>(overlay)->Event(event, out);
}

namespace {

// The documented defaults of the settings that cannot be drawn.
constexpr char kDefaultFont[] = "Helvetica-Bold";
constexpr int kDefaultFontSize = 48;
constexpr int kDefaultDensity = 30;  // black at 30: a light grey
constexpr int kDefaultPaperWidth = 612;
constexpr int kDefaultPaperHeight = 792;
// A text box estimated from the text: Helvetica-Bold's characters are about this wide and high for
// each point of the size.
constexpr float kCharacterWidth = 0.6f;
constexpr float kCapHeight = 0.7f;

bool IsColourComponent(float c) { return c >= 0.0f && c <= 1.0f; }

// The characters a text shows: a string's bytes between its parentheses, as near as it matters.
size_t ShownLength(const char (&field)[kWatermarkTextSize]) {
  const size_t len = FieldLength(field);
  return IsStringText(field) && len >= 2 ? len - 2 : len;
}

void ApplyWatermarkDefaults(const FilterStreams& streams, PsOptionWatermark& w, ppd_file_t* ppd) {
  if (!WatermarkRequested(w)) return;
  auto note = [&streams](const char* what) {
    LogLine(streams, "LOG: watermark %s missing or unusable: the default is used", what);
  };
  if (w.WMARKFontTicket[0] == '\0') {
    note("font");
    memcpy(w.WMARKFontTicket, kDefaultFont, sizeof kDefaultFont);
  }
  if (w.WMARKFontSizeTicket <= 0) {
    note("font size");
    w.WMARKFontSizeTicket = kDefaultFontSize;
  }
  if (!IsColourComponent(w.WMARKColorRTicket) || !IsColourComponent(w.WMARKColorGTicket) ||
      !IsColourComponent(w.WMARKColorBTicket)) {
    note("colour");
    w.WMARKColorRTicket = w.WMARKColorGTicket = w.WMARKColorBTicket = 0.0f;
  }
  if (w.WMARKDensityTicket < 1 || w.WMARKDensityTicket > 100) {
    note("density");
    w.WMARKDensityTicket = kDefaultDensity;
  }
  if (w.WMARKPaperWidthTicket <= 0 || w.WMARKPaperHeightTicket <= 0) {
    note("paper size");
    const ppd_size_t* size = ppd != nullptr ? ppdPageSize(ppd, nullptr) : nullptr;
    const bool usable = size != nullptr && size->width > 0 && size->length > 0;
    w.WMARKPaperWidthTicket = usable ? static_cast<int>(lroundf(size->width)) : kDefaultPaperWidth;
    w.WMARKPaperHeightTicket = usable ? static_cast<int>(lroundf(size->length)) : kDefaultPaperHeight;
    w.WMARKOrientationTicket = 1;
  }
  if (!(w.WMARKWidthTicket >= 0.0f) || !(w.WMARKHeightTicket >= 0.0f)) {
    note("text box");
    const float size = static_cast<float>(w.WMARKFontSizeTicket);
    w.WMARKWidthTicket = kCharacterWidth * size * static_cast<float>(ShownLength(w.WMARKTextTicket));
    w.WMARKHeightTicket = kCapHeight * size;
  }
  if (!std::isfinite(w.WMARKhOffsetTicket)) w.WMARKhOffsetTicket = 0.0f;
  if (!std::isfinite(w.WMARKvOffsetTicket)) w.WMARKvOffsetTicket = 0.0f;
}

}  // namespace

void ReadWatermarkPPDChoices(const FilterStreams& streams, PsOptionWatermark& w, ppd_file_t* ppd) {
  LogLine(streams, "LOG: watermark on showpage pages = %d",
          WatermarkOverlay::MarksShowpagePages(ppd) ? 1 : 0);
  ApplyWatermarkDefaults(streams, w, ppd);
}

namespace {

// ZTWatermark's choices and the texts they draw.
struct WatermarkChoiceRow {
  const char* choice;
  const char* text;
};
constexpr WatermarkChoiceRow kWatermarkChoices[] = {
    {"Confidential", "CONFIDENTIAL"},
    {"Draft", "DRAFT"},
    {"Copy", "COPY"},
    {"Internal", "INTERNAL USE ONLY"},
};
// The mark of the option: across the page, in the defaults' font, size and grey.
constexpr char kOptionAngle[] = "45";

}  // namespace

bool AddWatermarkOptionKeys(const FilterStreams& streams, ppd_file_t* ppd, JobOptions& options) {
  const char* choice = zt::MarkedChoice(ppd, zt::ppdkw::kZTWatermark);
  if (choice == nullptr || strcmp(choice, zt::ppdkw::kChoiceNone) == 0) return false;
  const char* text = zt::MarkedCustomValue(ppd, zt::ppdkw::kZTWatermark);
  if (const WatermarkChoiceRow* row = zt::FindRow(kWatermarkChoices, &WatermarkChoiceRow::choice, choice)) {
    text = row->text;
  }
  if (text == nullptr || text[0] == '\0') {
    ReportWarning(streams,
                  std::string(zt::ppdkw::kZTWatermark) + "=" + choice +
                      " draws nothing: the job prints without a watermark",
                  "");
    return false;
  }
  bool panels = false;
  for (int i = 0; i < options.count() && !panels; ++i) {
    panels = strncmp(options.options()[i].name, zt::key::kWatermarkSettingsPrefix,
                     sizeof zt::key::kWatermarkSettingsPrefix - 1) == 0;
  }
  if (panels) return false;  // the panels' watermark wins
  // The option's text is plain text: it goes as a PostScript string.
  std::string shown = "(";
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '(' || *c == ')' || *c == '\\') shown += '\\';
    shown += *c;
  }
  shown += ')';
  options.Add(zt::key::kWMARKNameTicket, choice);
  options.Add(zt::key::kWMARKTypeTicket, "0");
  options.Add(zt::key::kWMARKTextTicket, shown.c_str());
  options.Add(zt::key::kWMARKAngleTicket, kOptionAngle);
  LogLine(streams, "LOG: watermark from %s=%s", zt::ppdkw::kZTWatermark, choice);
  return true;
}

void FillWatermarkTextField(const FilterStreams& streams, const char* text, char* field, int fieldSize,
                            ppd_file_t* ppd, bool named) {
  const size_t len = strlen(text);
  if (fieldSize <= 0) return;
  if (len < static_cast<size_t>(fieldSize) && (len == 0 || text[0] != '(')) {
    memcpy(field, text, len + 1);  // fits, and no string of which to check the end
    return;
  }
  const int kept = FitWatermarkText(text, len, field, static_cast<size_t>(fieldSize),
                                    PrinterTextEncodingCode(streams, ppd));
  if (kept < 0) {
    // The overlay draws nothing without a text. (The name, read first, says whether one was asked for.)
    constexpr char kLogged[] = "watermark text does not fit as one PostScript string: watermark left out";
    if (named) {
      ReportWarning(
          streams,
          "the watermark text does not fit its field as one PostScript string; the watermark is left out",
          kLogged);
    } else {
      ErrLine(streams, "ERR: %s", kLogged);
    }
    LogLine(streams, "LOG(error): %s", kLogged);
  } else if (static_cast<size_t>(kept) != len) {
    LogLine(streams, "LOG: watermark text cut whole to %d bytes", kept);
  }
}
