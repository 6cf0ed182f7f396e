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

std::string ModelFontName(const PsOptionWatermark& w) {
  std::string font;
  for (const char c : Text(w.WMARKFontTicket)) {
    // control bytes, the space and the delimiters: what a PostScript name cannot hold
    const bool kept = static_cast<unsigned char>(c) > 0x20 && c != 0x7F && std::string("()<>[]{}/%").find(c) == std::string::npos;
    if (kept) font += c;
  }
  return font;
}

bool ModelFontNameLost(const PsOptionWatermark& w) { return w.WMARKFontTicket[0] != '\0' && ModelFontName(w).empty(); }

bool ModelWatermarkRequested(const PsOptionWatermark& w) {
  return w.WMARKNameTicket[0] != '\0' && w.WMARKTypeTicket == 0 && w.WMARKTextTicket[0] != '\0';
}

std::string ModelTextBlock(const PsOptionWatermark& w, const std::string& head) {
  const float d = static_cast<float>(w.WMARKDensityTicket) / 100.0f;
  auto light = [d](float c) { return static_cast<double>(1.0f - (1.0f - c) * d); };
  float x = 0;
  float y = 0;
  StartPoint(w, &x, &y);
  std::string s = head;
  s += Format("%.2f %.2f %.2f setrgbcolor\n", light(w.WMARKColorRTicket), light(w.WMARKColorGTicket),
              light(w.WMARKColorBTicket));
  // Control bytes: left out of the font, octal escapes in the text.
  const std::string font = ModelFontName(w);
  // A text that is no string ("(", "<") becomes one, its parentheses and backslashes escaped.
  const std::string raw = Text(w.WMARKTextTicket);
  const bool quote = !raw.empty() && raw[0] != '(' && raw[0] != '<';
  std::string text = quote ? "(" : "";
  for (const char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    if (quote && (c == '(' || c == ')' || c == '\\')) {
      text += std::string("\\") + c;
    } else {
      text += u < 0x20 || u == 0x7F ? Format("\\%03o", u) : std::string(1, c);
    }
  }
  if (quote) text += ")";
  s += "/" + font + Format(" %d selectfont\n", w.WMARKFontSizeTicket);
  s += Format("%.2f %.2f moveto\n", static_cast<double>(x), static_cast<double>(y));
  s += Format("%d rotate\n", w.WMARKAngleTicket);
  s += text + " show\n";
  s += "grestore\n";
  return s;
}

std::string ModelInstall(const PsOptionWatermark& w) {
  std::string drawing = ModelTextBlock(w, "");
  drawing.resize(drawing.size() - std::string("grestore\n").size());
  const std::string done = w.WMARKOnlyFirstTicket != 0 ? "true" : "false";
  return "currentglobal true setglobal globaldict/ztxMarks 2 dict dup/line false put dup/done false put put setglobal\n"
         "userdict/ztxMarkPage{exch pop 0 eq{globaldict/ztxMarks get dup/line get{dup/line false put/done " +
         done + " put}{dup/done get{pop}{/done " + done + " put gsave mark{initgraphics\n" + drawing +
         "}stopped cleartomark grestore}ifelse}ifelse}if}bind put\n"
         "<</EndPage[2/copy load/ztxMarkPage load/exec load currentpagedevice/EndPage get/exec load]cvx>>"
         "systemdict/setpagedevice get exec\n";
}

PSModel ModelPostScript(const std::string& input, const PsOptionWatermark& w, bool markShowpage, bool sheets) {
  PSModel m;
  if (input.empty()) return m;
  const bool wanted = ModelWatermarkRequested(w) && !ModelFontNameLost(w);
  // Prolog, page setup, end of page with pgsave, end of page with pm, showpage.
  bool allowed[5] = {true, true, true, true, true};
  bool inProlog = false;
  bool installed = false;
  const std::string marked = "globaldict/ztxMarks known{globaldict/ztxMarks get/line true put}if\n";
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
        m.out += ModelTextBlock(w, "pgsave restore /pgsave save store gsave\n") + (installed ? marked : "");
        break;
      case 3:
        m.out += ModelTextBlock(w, "pm restore /pm save store gsave\n") + (installed ? marked : "");
        break;
      case 4:
        if (!markShowpage || inProlog || installed) return;
        m.out += ModelTextBlock(w, "gsave initgraphics\n");
        break;
    }
    allowed[kind] = w.WMARKOnlyFirstTicket == 0;
  };

  // The page structure (PSCopyOptions): "%%Page:" sections, the prolog, embedded documents.
  bool installSent = false, seenSection = false, sectionOpen = false, sectionEnded = false, prolog = false;
  int prologPageEnds = 0;
  int documents = 0;
  auto install = [&] {
    if (installSent) return;
    installSent = true;
    if (!wanted) return;
    m.out += ModelInstall(w);
    installed = true;
  };
  auto endSection = [&] {
    if (sectionOpen && !sectionEnded) ++m.pages;
    sectionEnded = true;
  };
  std::string line;
  for (const char b : input) {
    if (b != '\r' && b != '\n') {
      line += b;
      if (line.size() == kPiece) {
        m.out += line;
        line.clear();
      }
      continue;
    }
    const std::string text = line.substr(0, line.find('\0'));
    if (line.compare(0, 7, "%%Page:") == 0 && documents == 0) {
      endSection();
      if (!seenSection) install();
      seenSection = sectionOpen = true;
      sectionEnded = false;
      prologPageEnds = 0;
      m.out += line;
      m.out += b;
      line.clear();
      continue;
    }
    if (line.compare(0, 15, "%%BeginDocument") == 0) ++documents;
    if (documents == 0) {
      if (text == "%%BeginProlog") prolog = true;
      if (text == "%%EndProlog") prolog = false;
      if (text == "%%EndSetup" && !prolog) install();
      if (text == "%%Trailer" || text == "%%EOF") {
        endSection();
        sectionOpen = false;
      }
    } else if (text == "%%EndDocument") {
      --documents;
    }
    const bool pageEnd = text == "ep" || text == "endp" || text == "showpage";
    if (pageEnd && documents == 0) {
      if (sectionOpen) {
        if (!sheets && !sectionEnded) ++m.pages;
        sectionEnded = sectionEnded || !sheets;
      } else if (!seenSection) {
        if (prolog) {
          ++prologPageEnds;
        } else {
          ++m.pages;
        }
      }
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
  m.out += line;
  endSection();
  if (!seenSection) m.pages += prologPageEnds;
  if (m.out.empty() || m.out.back() != '\x04') m.out += '\x04';
  return m;
}

}  // namespace zt::fuzz
