/*
 * Works out the expected copy in one pass over the input. ModelPostScript gathers bytes until a CR
 * or LF, matches the finished line against the command words, counts it where it ends a page, and
 * copies it with its watermark fragment before or after it. ModelTextBlock makes the text
 * fragments and takes their position from StartPoint. No state outlives a call, so the insert
 * permissions start afresh each time.
 */
#include "PSModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace zt::fuzz {

namespace {

// A longer line is cut at this size and the rest starts a new piece, so 8065 other bytes followed
// by "ep" and a line feed still count as a page end.
constexpr size_t kPiece = 8065;

// The field's last byte is never read, so a full field without a NUL is cut there instead of being
// overrun.
std::string Text(const char (&field)[kWatermarkTextSize]) { return std::string(field, strnlen(field, sizeof field - 1)); }

// Start point of the text: its box rotated about that point, centred on the page, then shifted.
void StartPoint(const PsOptionWatermark& w, float* x, float* y) {
  float cx = 0;
  float cy = 0;
  if (w.WMARKOrientationTicket == 1 || w.WMARKOrientationTicket == 3) {
    cx = static_cast<float>(w.WMARKPaperWidthTicket) / 2.0f;
    cy = static_cast<float>(w.WMARKPaperHeightTicket) / 2.0f;
  } else if (w.WMARKOrientationTicket == 2 || w.WMARKOrientationTicket == 4) {
    cx = static_cast<float>(w.WMARKPaperHeightTicket) / 2.0f;
    cy = static_cast<float>(w.WMARKPaperWidthTicket) / 2.0f;
  }
  const int a = w.WMARKAngleTicket;
  if (a < 0 || a > 360) {
    *x = w.WMARKhOffsetTicket;
    *y = w.WMARKvOffsetTicket;
    return;
  }
  const double theta = a * 3.1415926 / 180;
  const float hw = w.WMARKWidthTicket / 2;
  const float hh = w.WMARKHeightTicket / 2;
  // With angle 90, width 200 and height 40, px is about -20 and py about 100, so the text starts
  // at cx + 20, cy - 100 before the offsets.
  const float px = static_cast<float>(hw * std::cos(theta) - hh * std::sin(theta));
  const float py = static_cast<float>(hw * std::sin(theta) + hh * std::cos(theta));
  *x = cx - px + w.WMARKhOffsetTicket;
  *y = cy - py + w.WMARKvOffsetTicket;
}

template <class... A>
std::string Format(const char* format, A... args) {
  const int n = snprintf(nullptr, 0, format, args...);
  std::string s(static_cast<size_t>(n), '\0');
  snprintf(s.data(), s.size() + 1, format, args...);
  return s;
}

}  // namespace

std::string ModelTextBlock(const PsOptionWatermark& w, const std::string& head) {
  const float d = static_cast<float>(w.WMARKDensityTicket) / 100.0f;
  // Density blends a colour towards white: colour 0 at density 30 gives 0.70, density 100 keeps
  // the colour and density 0 gives 1.
  auto light = [d](float c) { return static_cast<double>(1.0f - (1.0f - c) * d); };
  float x = 0;
  float y = 0;
  StartPoint(w, &x, &y);
  std::string s = head;
  s += Format("%.2f %.2f %.2f setrgbcolor\n", light(w.WMARKColorRTicket), light(w.WMARKColorGTicket),
              light(w.WMARKColorBTicket));
  // Control bytes: left out of the font, octal escapes in the text.
  std::string font;
  for (const char c : Text(w.WMARKFontTicket)) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) font += c;
  }
  std::string text;
  for (const char c : Text(w.WMARKTextTicket)) {
    const auto u = static_cast<unsigned char>(c);
    text += u < 0x20 || u == 0x7F ? Format("\\%03o", u) : std::string(1, c);
  }
  s += "/" + font + Format(" %d selectfont\n", w.WMARKFontSizeTicket);
  s += Format("%.2f %.2f moveto\n", static_cast<double>(x), static_cast<double>(y));
  s += Format("%d rotate\n", w.WMARKAngleTicket);
  s += text + " show\n";
  s += "grestore\n";
  return s;
}

PSModel ModelPostScript(const std::string& input, const PsOptionWatermark& w, bool markShowpage, bool sheets) {
  PSModel m;
  if (input.empty()) return m;
  const bool wanted = w.WMARKNameTicket[0] != '\0' && w.WMARKTypeTicket == 0 && w.WMARKTextTicket[0] != '\0';
  // Prolog, page setup, end of page with pgsave, end of page with pm, showpage.
  bool allowed[5] = {true, true, true, true, true};
  bool inProlog = false;
  auto insert = [&](int kind) {
    if (!wanted || !allowed[kind]) return;
    switch (kind) {
      case 0:
        m.out += "userdict/ztxInfo 2 dict dup begin\n/ztxpgsave 0 def\n/ztxbp{/ztxpgsave save restore} bind def\n";
        break;
      case 1:
        m.out += "ztxbp\n";
        break;
      case 2:
        m.out += ModelTextBlock(w, "pgsave restore /pgsave save store gsave\n");
        break;
      case 3:
        m.out += ModelTextBlock(w, "pm restore /pm save store gsave\n");
        break;
      case 4:
        // Returning here leaves the permission untouched, so a showpage inside the prolog does not
        // use up a first-only mark.
        if (!markShowpage || inProlog) return;
        m.out += ModelTextBlock(w, "gsave initgraphics\n");
        break;
    }
    allowed[kind] = w.WMARKOnlyFirstTicket == 0;
  };

  std::string line;
  bool sheetOpen = false;
  for (const char b : input) {
    if (b != '\r' && b != '\n') {
      line += b;
      if (line.size() == kPiece) {
        m.out += line;
        line.clear();
      }
      continue;
    }
    // Matching stops at the first NUL, while the whole line is copied.
    const std::string text = line.substr(0, line.find('\0'));
    const bool pageEnd = text == "ep" || text == "endp" || text == "showpage";
    // A sheet is counted when the next one begins: three "%%Page:" lines add two here and the last
    // after the loop.
    if (sheets && line.compare(0, 7, "%%Page:") == 0) {
      if (sheetOpen) ++m.pages;
      sheetOpen = true;
    } else if (pageEnd && !sheetOpen) {
      ++m.pages;
    }
    if (text == "ep") insert(2);
    if (text == "endp") insert(3);
    if (text == "showpage") insert(4);
    if (text == "%%EndProlog") inProlog = false;
    m.out += line;
    m.out += b;
    if (text == "%%EndPageSetup") insert(1);
    if (text == "%%BeginProlog") {
      inProlog = true;
      insert(0);
    }
    line.clear();
  }
  // An unended last line is copied but not matched, so a final "showpage" without a line end adds
  // no fragment and no page.
  m.out += line;
  if (sheetOpen) ++m.pages;
  if (m.out.empty() || m.out.back() != '\x04') m.out += '\x04';
  return m;
}

}  // namespace zt::fuzz
