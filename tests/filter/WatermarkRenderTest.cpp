// Watermarked jobs rendered by Ghostscript: the pages still render without a PostScript error, the
// job's own marks survive, and the watermark's colour lies where the start point puts its text.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "PrintSettingsKeys.h"
#include "WatermarkTestSupport.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

struct Rgb {
  int r, g, b;
};

struct RenderCase {
  const char* label;
  const char* job;  // fixture
  int pageWidth, pageHeight;  // media size, in points and so in pixels at 72 dpi
  // watermark settings
  int orientation, angle;
  float hOffset, vOffset;
  int density;
  float red, green, blue;
  int onlyFirst;
  const char* moreOptions;  // other tickets of the job
  // what the page must show
  float startX, startY;            // the text's start point, from the same figures
  Rgb colour;                      // the colour after density
  std::vector<bool> watermarked;   // per page
  int markX, markY;                // a pixel of the job's own black marks
  // how the job reaches the filter: the fixture as it is, or the PostScript that a PDF of it gives
  // through poppler's pdftops or cairo (pdftocairo -ps)
  // or Ghostscript's ps2write, whose pages end inside its procedures
  enum Producer { kAsIs, kPoppler, kCairo, kPs2write } producer = kAsIs;
  const char* ppd = "";  // fixture, none when empty
};

constexpr int kFontSize = 96;
constexpr char kFont[] = "Helvetica-Bold";
constexpr char kText[] = "(HOLD)";  // the first glyph's left stem is solid

PsOptionWatermark Settings(const RenderCase& c) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKNameTicket, "Held copy");
  SetText(w.WMARKTextTicket, kText);
  SetText(w.WMARKFontTicket, kFont);
  w.WMARKFontSizeTicket = kFontSize;
  w.WMARKOnlyFirstTicket = c.onlyFirst;
  w.WMARKColorRTicket = c.red;
  w.WMARKColorGTicket = c.green;
  w.WMARKColorBTicket = c.blue;
  w.WMARKDensityTicket = c.density;
  w.WMARKAngleTicket = c.angle;
  w.WMARKhOffsetTicket = c.hOffset;
  w.WMARKvOffsetTicket = c.vOffset;
  w.WMARKOrientationTicket = c.orientation;
  return w;
}

// The PostScript of a printer stream: PJL lines (also one that follows the closing byte 4) and the
// byte 4 taken off.
std::string PostScriptOnly(const std::string& stream) {
  std::string ps;
  size_t at = 0;
  while (at < stream.size()) {
    size_t end = stream.find('\n', at);
    end = end == std::string::npos ? stream.size() : end + 1;
    std::string line = stream.substr(at, end - at);
    at = end;
    while (!line.empty() && line[0] == '\x04') line.erase(0, 1);
    if (line.rfind("\x1b%-12345X", 0) == 0 || line.rfind("@PJL", 0) == 0) continue;
    ps += line;
  }
  while (!ps.empty() && ps.back() == '\x04') ps.pop_back();
  return ps;
}

// Runs a tool with args (args[0] its name, found on the PATH); returns its exit status, its
// messages in log.
int RunTool(const std::vector<std::string>& args, std::string& log) {
  ProcessOptions options;
  options.searchPath = true;
  options.errorsIntoOut = true;
  const ProcessResult r = RunProcess(args, options);
  log = r.out + r.err;
  return r.exitStatus;
}

// Renders psPath at 72 dpi into one PPM file per page; returns gs's exit status, its messages in log.
int RenderPages(const std::string& psPath, const std::string& outPattern, std::string& log) {
  return RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r72",
                  "-sOutputFile=" + outPattern, psPath},
                 log);
}

// The job file for the filter: the fixture, or the PostScript of a PDF made of it.
testing::AssertionResult MakeJob(const RenderCase& c, const TempDir& dir, std::string& jobPath) {
  jobPath = DataPath(c.job);
  if (c.producer == RenderCase::kAsIs) return testing::AssertionSuccess();
  std::string log;
  const std::string pdf = dir.file("job.pdf");
  if (RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, jobPath},
              log) != 0) {
    return testing::AssertionFailure() << "gs pdfwrite: " << log;
  }
  jobPath = dir.file("producer.ps");
  std::vector<std::string> producer = {"pdftocairo", "-ps", pdf, jobPath};
  if (c.producer == RenderCase::kPoppler) producer = {"pdftops", pdf, jobPath};
  if (c.producer == RenderCase::kPs2write) {
    producer = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ps2write", "-sOutputFile=" + jobPath,
                pdf};
  }
  if (RunTool(producer, log) != 0) return testing::AssertionFailure() << producer[0] << ": " << log;
  // The producer's own page ends: lines of their own, or none at all for ps2write.
  const bool showpageLines = ReadFile(jobPath).find("\nshowpage\n") != std::string::npos;
  if (showpageLines != (c.producer != RenderCase::kPs2write)) {
    return testing::AssertionFailure()
           << producer[0] << (showpageLines ? " wrote" : " wrote no") << " showpage line";
  }
  return testing::AssertionSuccess();
}

// A binary PPM (P6, maxval 255).
struct Image {
  int width = 0;
  int height = 0;
  std::string pixels;

  Rgb at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
};

Image ReadPPM(const std::string& path) {
  const std::string data = ReadFile(path);
  Image image;
  size_t at = 0;
  std::vector<std::string> header;
  while (header.size() < 4 && at < data.size()) {
    if (isspace(static_cast<unsigned char>(data[at]))) {
      ++at;
    } else if (data[at] == '#') {
      at = data.find('\n', at);
      if (at == std::string::npos) return image;
    } else {
      const size_t from = at;
      while (at < data.size() && !isspace(static_cast<unsigned char>(data[at]))) ++at;
      header.push_back(data.substr(from, at - from));
    }
  }
  if (header.size() < 4 || header[0] != "P6" || header[3] != "255") return image;
  ++at;  // the one whitespace byte before the pixels
  image.width = atoi(header[1].c_str());
  image.height = atoi(header[2].c_str());
  image.pixels = data.substr(at);
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3) image = Image{};
  return image;
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The pixel under the text-space point (u, v) of the rotated text that starts at (x, y).
struct Pixel {
  int column, row;
};
Pixel UnderTextPoint(const RenderCase& c, double u, double v) {
  const double a = c.angle * std::numbers::pi / 180;
  const double px = c.startX + u * cos(a) - v * sin(a);
  const double py = c.startY + u * sin(a) + v * cos(a);
  return {static_cast<int>(floor(px)), static_cast<int>(floor(c.pageHeight - py))};
}

// Every pixel of the 3 x 3 square around p is near colour.
testing::AssertionResult SquareIs(const Image& image, Pixel p, const Rgb& colour, int tolerance) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const Rgb got = image.at(p.column + dx, p.row + dy);
      if (!Near(got, colour, tolerance)) {
        return testing::AssertionFailure() << "pixel (" << p.column + dx << ", " << p.row + dy << ") is " << got
                                           << ", expected " << colour;
      }
    }
  }
  return testing::AssertionSuccess();
}

const Rgb kWhite = {255, 255, 255};
const Rgb kBlack = {0, 0, 0};

class WatermarkRender : public testing::TestWithParam<RenderCase> {};

TEST_P(WatermarkRender, DrawsTheTextAtItsStartPoint) {
  const RenderCase& c = GetParam();
  TempDir dir;
  const std::string psPath = dir.file("job.ps");
  std::string jobPath;
  ASSERT_TRUE(MakeJob(c, dir, jobPath));
  const RunResult job = RunFilterProcess(FilterArgs(WatermarkOptions(Settings(c)) + " " + c.moreOptions, jobPath),
                                         *c.ppd != '\0' ? DataPath(c.ppd) : "");
  ASSERT_EQ(job.exitStatus, 0);
  WriteFile(psPath, PostScriptOnly(job.out));
  std::string log;
  ASSERT_EQ(RenderPages(psPath, dir.file("page-%d.ppm"), log), 0) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;

  // In the first glyph's left stem, and left of the start point.
  const Pixel inStem = UnderTextPoint(c, 0.14 * kFontSize, 0.15 * kFontSize);
  const Pixel beforeText = UnderTextPoint(c, -0.3 * kFontSize, 0.15 * kFontSize);
  for (size_t page = 0; page < c.watermarked.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const Image image = ReadPPM(dir.file("page-" + std::to_string(page + 1) + ".ppm"));
    ASSERT_EQ(image.width, c.pageWidth);
    ASSERT_EQ(image.height, c.pageHeight);
    EXPECT_TRUE(SquareIs(image, inStem, c.watermarked[page] ? c.colour : kWhite, 3));
    EXPECT_TRUE(SquareIs(image, beforeText, kWhite, 0));
    EXPECT_TRUE(SquareIs(image, {c.markX, c.markY}, kBlack, 0));
  }
  EXPECT_FALSE(std::ifstream(dir.file("page-" + std::to_string(c.watermarked.size() + 1) + ".ppm")).good())
      << "more pages than the job has";
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WatermarkRender,
    testing::Values(
        // Letter portrait, every page; 0.2 0.4 0.6 at full density.
        RenderCase{"PgsaveEpPages",
                   "wm-pgsave-ep.ps",
                   612,
                   792,
                   1,
                   45,
                   0,
                   0,
                   100,
                   0.2f,
                   0.4f,
                   0.6f,
                   0,
                   "",
                   221.15f,
                   268.72f,
                   {51, 102, 153},
                   {true, true, true},
                   300,
                   744},
        // Letter landscape, first page only, a held proof job (so a PJL header comes first); 0 0.5 1
        // at half density gives 0.5 0.75 1.
        RenderCase{"PmEndpPages",
                   "wm-pm-endp.ps",
                   792,
                   612,
                   2,
                   30,
                   10,
                   -5,
                   50,
                   0.0f,
                   0.5f,
                   1.0f,
                   1,
                   ZT_PRINT_SETTINGS_PREFIX "PrintType=3 " ZT_PRINT_SETTINGS_PREFIX
                                            "DocumentNameType=1 " ZT_PRINT_SETTINGS_PREFIX
                                            "PrintTypeUserName=ann",
                   291.10f,
                   200.02f,
                   {128, 191, 255},
                   {true, false},
                   36,
                   306},
        // Pages closed by showpage, with *ZTWatermarkShowpage: True; the first page of the fixture
        // leaves a clip and a scaled space behind.
        RenderCase{"ShowpagePages",
                   "wm-showpage.ps",
                   612,
                   792,
                   1,
                   45,
                   0,
                   0,
                   100,
                   0.2f,
                   0.4f,
                   0.6f,
                   0,
                   "",
                   221.15f,
                   268.72f,
                   {51, 102, 153},
                   {true, true, true},
                   300,
                   744,
                   RenderCase::kAsIs,
                   "wm-showpage.ppd"},
        RenderCase{"PopplerPages",
                   "wm-showpage.ps",
                   612,
                   792,
                   1,
                   45,
                   0,
                   0,
                   100,
                   0.2f,
                   0.4f,
                   0.6f,
                   0,
                   "",
                   221.15f,
                   268.72f,
                   {51, 102, 153},
                   {true, true, true},
                   300,
                   744,
                   RenderCase::kPoppler,
                   "wm-showpage.ppd"},
        RenderCase{"PopplerFirstPageOnly",
                   "wm-showpage.ps",
                   612,
                   792,
                   1,
                   0,
                   20,
                   40,
                   50,
                   0.0f,
                   0.5f,
                   1.0f,
                   1,
                   "",
                   176.00f,
                   406.00f,
                   {128, 191, 255},
                   {true, false, false},
                   300,
                   744,
                   RenderCase::kPoppler,
                   "wm-showpage.ppd"},
        RenderCase{"CairoPages",
                   "wm-showpage.ps",
                   612,
                   792,
                   1,
                   30,
                   0,
                   0,
                   100,
                   1.0f,
                   0.0f,
                   0.0f,
                   0,
                   "",
                   191.10f,
                   295.02f,
                   {255, 0, 0},
                   {true, true, true},
                   300,
                   744,
                   RenderCase::kCairo,
                   "wm-showpage.ppd"},
        // without the PPD's choice the end-of-page procedure draws it all the same
        RenderCase{"ShowpageWithoutTheChoice",
                   "wm-showpage.ps",
                   612,
                   792,
                   1,
                   45,
                   0,
                   0,
                   100,
                   0.2f,
                   0.4f,
                   0.6f,
                   0,
                   "",
                   221.15f,
                   268.72f,
                   {51, 102, 153},
                   {true, true, true},
                   300,
                   744,
                   RenderCase::kPoppler,
                   "plain.ppd"},
        // pages that end inside procedures, without a PPD
        RenderCase{"Ps2writePages",
                   "wm-showpage.ps",
                   612,
                   792,
                   1,
                   45,
                   0,
                   0,
                   100,
                   0.2f,
                   0.4f,
                   0.6f,
                   0,
                   "",
                   221.15f,
                   268.72f,
                   {51, 102, 153},
                   {true, true, true},
                   300,
                   744,
                   RenderCase::kPs2write},
        RenderCase{"Ps2writeFirstPageOnly",
                   "wm-showpage.ps",
                   612,
                   792,
                   1,
                   0,
                   20,
                   40,
                   50,
                   0.0f,
                   0.5f,
                   1.0f,
                   1,
                   "",
                   176.00f,
                   406.00f,
                   {128, 191, 255},
                   {true, false, false},
                   300,
                   744,
                   RenderCase::kPs2write}),
    CaseName<RenderCase>);

// Control bytes written as octal escapes render as the same bytes written raw would.
TEST(WatermarkRender, EscapedControlBytesRenderAsRawOnes) {
  RenderCase c{"ControlBytes", "wm-pgsave-ep.ps", 612, 792, 1, 45, 0, 0, 100, 0.2f, 0.4f, 0.6f, 0, "", 0, 0, {},
               {}, 0, 0};
  PsOptionWatermark w = Settings(c);
  SetText(w.WMARKTextTicket, "(H\x1bO\rL\x7f" "D\t)");
  SetText(w.WMARKFontTicket, "Helvetica-\x1b" "Bold\r");
  TempDir dir;
  const RunResult job = RunFilterProcess(FilterArgs(WatermarkOptions(w), DataPath(c.job)));
  ASSERT_EQ(job.exitStatus, 0);
  std::string escaped = PostScriptOnly(job.out);
  ASSERT_NE(escaped.find("\n/Helvetica-Bold 96 selectfont\n"), std::string::npos);
  ASSERT_NE(escaped.find("\n(H\\033O\\015L\\177D\\011) show\n"), std::string::npos);
  std::string raw = escaped;
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\\033", "\x1b"}, {"\\015", "\r"},
                                 {"\\177", "\x7f"}, {"\\011", "\t"}}) {
    for (size_t at = raw.find(from); at != std::string::npos; at = raw.find(from, at)) raw.replace(at, from.size(), to);
  }
  WriteFile(dir.file("escaped.ps"), escaped);
  WriteFile(dir.file("raw.ps"), raw);
  std::string log;
  ASSERT_EQ(RenderPages(dir.file("escaped.ps"), dir.file("escaped-%d.ppm"), log), 0) << log;
  ASSERT_EQ(RenderPages(dir.file("raw.ps"), dir.file("raw-%d.ppm"), log), 0) << log;
  for (int page = 1; page <= 3; ++page) {
    const Image escapedPage = ReadPPM(dir.file("escaped-" + std::to_string(page) + ".ppm"));
    const Image rawPage = ReadPPM(dir.file("raw-" + std::to_string(page) + ".ppm"));
    ASSERT_GT(escapedPage.width, 0);
    EXPECT_TRUE(escapedPage.pixels == rawPage.pixels) << "page " << page;
    // and the text is drawn: its colour is on the page
    EXPECT_NE(escapedPage.pixels.find(std::string{51, 102, static_cast<char>(153)}), std::string::npos);
  }
}

// A font name with PostScript's delimiters in it is drawn as the name without them: the page is the
// same as with the clean name (a "%" left in would comment out selectfont, a "[" stop the page).
TEST(WatermarkRender, DelimitersInTheFontNameRenderAsTheCleanName) {
  RenderCase c{"FontDelimiters", "wm-pgsave-ep.ps", 612, 792, 1, 45, 0, 0, 100, 0.2f, 0.4f, 0.6f, 0, "", 0, 0, {},
               {}, 0, 0};
  TempDir dir;
  std::string log;
  for (const char* font : {"Helvetica-Bold", "[Helvetica-Bold]% ()"}) {
    PsOptionWatermark w = Settings(c);
    SetText(w.WMARKFontTicket, font);
    const RunResult job = RunFilterProcess(FilterArgs(WatermarkOptions(w), DataPath(c.job)));
    ASSERT_EQ(job.exitStatus, 0);
    const std::string name = font == std::string(kFont) ? "clean" : "delimited";
    WriteFile(dir.file(name + ".ps"), PostScriptOnly(job.out));
    ASSERT_EQ(RenderPages(dir.file(name + ".ps"), dir.file(name + "-%d.ppm"), log), 0) << log;
  }
  for (int page = 1; page <= 3; ++page) {
    const Image clean = ReadPPM(dir.file("clean-" + std::to_string(page) + ".ppm"));
    const Image delimited = ReadPPM(dir.file("delimited-" + std::to_string(page) + ".ppm"));
    ASSERT_GT(delimited.width, 0) << "page " << page;
    EXPECT_TRUE(delimited.pixels == clean.pixels) << "page " << page;
    // the text is drawn in its colour
    EXPECT_NE(delimited.pixels.find(std::string{51, 102, static_cast<char>(153)}), std::string::npos);
  }
}

// The least a job may ask for (a name, type 0 and a text) draws a visible mark on every page with
// the documented defaults: Helvetica-Bold 48, black at density 30 (a light grey), across the
// middle of the PPD's page; nothing goes wrong in the PostScript.
TEST(WatermarkRender, ThreeKeysDrawAVisibleMark) {
  const std::string options = std::string(ZT_WATERMARK_SETTINGS_PREFIX "WMARKNameTicket=Draft ") +
                              ZT_WATERMARK_SETTINGS_PREFIX "WMARKTypeTicket=0 " ZT_WATERMARK_SETTINGS_PREFIX
                                                           "WMARKTextTicket=(DRAFT)";
  const Rgb grey = {179, 179, 179};
  for (const char* job : {"wm-pgsave-ep.ps", "wm-showpage.ps"}) {
    SCOPED_TRACE(job);
    TempDir dir;
    const RunResult r = RunFilterProcess(FilterArgs(options, DataPath(job)), DataPath("plain.ppd"));
    ASSERT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n");  // and no warning
    EXPECT_NE(r.out.find("0.70 0.70 0.70 setrgbcolor\n/Helvetica-Bold 48 selectfont\n"), std::string::npos);
    WriteFile(dir.file("job.ps"), PostScriptOnly(r.out));
    std::string log;
    ASSERT_EQ(RenderPages(dir.file("job.ps"), dir.file("page-%d.ppm"), log), 0) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    for (int page = 1; page <= 3; ++page) {
      const Image image = ReadPPM(dir.file("page-" + std::to_string(page) + ".ppm"));
      ASSERT_GT(image.width, 0) << "page " << page;
      int marked = 0;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) marked += Near(image.at(x, y), grey, 3) ? 1 : 0;
      }
      // DRAFT in 48 points covers some thousand pixels at 72 dpi
      EXPECT_GT(marked, 500) << "page " << page;
      EXPECT_TRUE(SquareIs(image, {300, 744}, kBlack, 0)) << "page " << page << " lost its own marks";
    }
  }
}

// A job that sets an EndPage procedure of its own in its setup keeps it: the end-of-page procedure
// draws the mark and then runs the job's, which draws its square and decides, as before, that the
// page goes out.
TEST(WatermarkRender, TheJobsOwnEndPageStillRuns) {
  const std::string job =
      "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\n"
      "<< /PageSize [612 792] /EndPage {exch pop 0 eq {gsave initgraphics 0 setgray 20 20 30 30 rectfill "
      "grestore true} {false} ifelse} >> setpagedevice\n%%EndSetup\n"
      "%%Page: 1 1\n0 setgray 290 730 40 40 rectfill\nshowpage\n%%Page: 2 2\n0 setgray 290 730 40 40 "
      "rectfill\n"
      "showpage\n%%Trailer\n%%EOF\n";
  TempDir dir;
  WriteFile(dir.file("own.ps"), job);
  RenderCase c{"OwnEndPage", "",   612, 792, 1,       45,      0,  0,  100, 0.2f,
               0.4f,         0.6f, 0,   "",  221.15f, 268.72f, {}, {}, 0,   0};
  const RunResult r = RunFilterProcess(FilterArgs(WatermarkOptions(Settings(c)), dir.file("own.ps")));
  ASSERT_EQ(r.exitStatus, 0);
  WriteFile(dir.file("job.ps"), PostScriptOnly(r.out));
  std::string log;
  ASSERT_EQ(RenderPages(dir.file("job.ps"), dir.file("page-%d.ppm"), log), 0) << log;
  const Pixel inStem = UnderTextPoint(c, 0.14 * kFontSize, 0.15 * kFontSize);
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const Image image = ReadPPM(dir.file("page-" + std::to_string(page) + ".ppm"));
    ASSERT_EQ(image.width, 612);
    EXPECT_TRUE(SquareIs(image, inStem, {51, 102, 153}, 3));    // the mark
    EXPECT_TRUE(SquareIs(image, {35, 792 - 35}, kBlack, 0));    // the job's EndPage square
    EXPECT_TRUE(SquareIs(image, {310, 792 - 750}, kBlack, 0));  // the page's own
  }
  EXPECT_FALSE(std::ifstream(dir.file("page-3.ppm")).good());
}

}  // namespace
