// The watermark overlay: its fragments, the text's start point, the density, the permission flags
// and the gate, event by event and inside the ordinary copying loop.
#include <cups/ppd.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "FilterState.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "PSJobInput.h"
#include "PSPassThrough.h"
#include "PrintSettingsKeys.h"
#include "TicketRecords.h"
#include "Watermark.h"
#include "WatermarkTestSupport.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

// The overlay of the job the tests run, and its streams (only the debug log is used, while an event
// or a copy runs).
FilterStreams gOverlayStreams;
WatermarkOverlay gOverlay(gOverlayStreams, TestRecords().watermark);

// A fresh job whose watermark settings are w.
void StartJob(const PsOptionWatermark& w) {
  ClearSignals();
  TestRecords().watermark = w;
  gOverlay = WatermarkOverlay(gOverlayStreams, TestRecords().watermark);
}

struct Written {
  std::string out;
  std::string log;
};

// What one event writes to the printer stream and to the open debug log.
Written SendEvent(int event) {
  FILE* out = tmpfile();
  FILE* log = tmpfile();
  gOverlayStreams.log = log;
  WatermarkOutputPSCommandFromFilter(event, 1, out, &gOverlay);
  gOverlayStreams.log = nullptr;
  Written w{StreamContents(out), StreamContents(log)};
  fclose(out);
  fclose(log);
  return w;
}

std::string Position(const PsOptionWatermark& settings) {
  StartJob(settings);
  float x = 0;
  float y = 0;
  GetWatermarkPostion(TestRecords().watermark, &x, &y);
  char text[128];
  snprintf(text, sizeof text, "%.2f %.2f", static_cast<double>(x), static_cast<double>(y));
  return text;
}

const std::string kProlog =
    "userdict/ztxInfo 2 dict dup begin\n"
    "/ztxpgsave 0 def\n"
    "/ztxbp{/ztxpgsave save restore} bind def\n";

// ---- Start point ----

struct PositionCase {
  const char* label;
  int orientation;
  int angle;
  float hOffset;
  float vOffset;
  const char* expected;  // "%.2f %.2f"
};

class WatermarkPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(WatermarkPosition, CentresTheRotatedBox) {
  const PositionCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOrientationTicket = c.orientation;
  w.WMARKAngleTicket = c.angle;
  w.WMARKhOffsetTicket = c.hOffset;
  w.WMARKvOffsetTicket = c.vOffset;
  EXPECT_EQ(Position(w), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WatermarkPosition,
    testing::Values(
        PositionCase{"Angle45", 1, 45, 0, 0, "221.15 268.72"},
        PositionCase{"Angle0", 1, 0, 0, 0, "156.00 366.00"},
        PositionCase{"Angle90", 1, 90, 0, 0, "336.00 246.00"},
        PositionCase{"Orientation2Angle30Offsets", 2, 30, 10, -5, "291.10 200.02"},
        PositionCase{"Angle180", 1, 180, 0, 0, "456.00 426.00"},
        PositionCase{"Angle270", 1, 270, 0, 0, "276.00 546.00"},
        PositionCase{"Angle360", 1, 360, 0, 0, "156.00 366.00"},
        PositionCase{"Orientation3LikeOrientation1", 3, 0, 0, 0, "156.00 366.00"},
        PositionCase{"Orientation4LikeOrientation2", 4, 0, 0, 0, "246.00 276.00"},
        // outside 0 to 360 degrees only the offsets count
        PositionCase{"AngleMinus10", 1, -10, 10, -5, "10.00 -5.00"},
        PositionCase{"Angle400", 2, 400, 10, -5, "10.00 -5.00"},
        PositionCase{"Angle361", 1, 361, 0, 0, "0.00 0.00"},
        // an unknown orientation centres on (0, 0), but the box still turns
        PositionCase{"Orientation0", 0, 0, 0, 0, "-150.00 -30.00"},
        PositionCase{"Orientation5Angle45", 5, 45, 0, 0, "-84.85 -127.28"}),
    CaseName<PositionCase>);

TEST(WatermarkPosition, Angle360IsAngle0UpToRounding) {
  struct Layout {
    int orientation;
    float width, height, hOffset, vOffset;
  };
  static const Layout layouts[] = {{1, 300, 60, 0, 0}, {2, 410.5f, 33.25f, 12.5f, -40}, {7, 1000, 500, -3, 3}};
  for (const Layout& l : layouts) {
    PsOptionWatermark w = ExampleSettings();
    w.WMARKOrientationTicket = l.orientation;
    w.WMARKWidthTicket = l.width;
    w.WMARKHeightTicket = l.height;
    w.WMARKhOffsetTicket = l.hOffset;
    w.WMARKvOffsetTicket = l.vOffset;
    float x0, y0, x360, y360;
    w.WMARKAngleTicket = 0;
    StartJob(w);
    GetWatermarkPostion(TestRecords().watermark, &x0, &y0);
    w.WMARKAngleTicket = 360;
    StartJob(w);
    GetWatermarkPostion(TestRecords().watermark, &x360, &y360);
    EXPECT_NEAR(x360, x0, 1e-3) << "orientation " << l.orientation;
    EXPECT_NEAR(y360, y0, 1e-3) << "orientation " << l.orientation;
  }
}

// ---- Fragments, event by event ----

struct FragmentCase {
  const char* label;
  int event;
  void (*edit)(PsOptionWatermark&);  // changes to the example settings
  std::string expected;
};

void NoChange(PsOptionWatermark&) {}

class WatermarkFragment : public testing::TestWithParam<FragmentCase> {};

TEST_P(WatermarkFragment, IsWrittenToPrinterAndLog) {
  const FragmentCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  c.edit(w);
  StartJob(w);
  const Written written = SendEvent(c.event);
  EXPECT_TRUE(SameBytes(c.expected, written.out));
  EXPECT_TRUE(SameBytes(c.expected, written.log));
}

const std::string kExampleBlock =
    "pgsave restore /pgsave save store gsave\n"
    "0.70 0.70 0.70 setrgbcolor\n"
    "/Helvetica-Bold 48 selectfont\n"
    "221.15 268.72 moveto\n"
    "45 rotate\n"
    "(DRAFT) show\n"
    "grestore\n";

// The block of the example with its colour, position, rotation and text lines replaced.
std::string ExampleBlock(const std::string& restoreLine, const std::string& colour, const std::string& moveto,
                         const std::string& rotate, const std::string& show) {
  return restoreLine + "\n" + colour + " setrgbcolor\n/Helvetica-Bold 48 selectfont\n" + moveto + " moveto\n" +
         rotate + " rotate\n" + show + " show\ngrestore\n";
}

// The end-of-page procedure with the example's drawing.
std::string ExampleInstall(bool onlyFirst) {
  const std::string done = onlyFirst ? "true" : "false";
  return "currentglobal true setglobal globaldict/ztxMarks 2 dict dup/line false put dup/done false put put "
         "setglobal\n"
         "userdict/ztxMarkPage{exch pop 0 eq{globaldict/ztxMarks get dup/line get{dup/line false put/done " +
         done + " put}{dup/done get{pop}{/done " + done +
         " put gsave mark{initgraphics\n"
         "0.70 0.70 0.70 setrgbcolor\n/Helvetica-Bold 48 selectfont\n221.15 268.72 moveto\n45 "
         "rotate\n(DRAFT) show\n"
         "}stopped cleartomark grestore}ifelse}ifelse}if}bind put\n"
         "<</EndPage[2/copy load/ztxMarkPage load/exec load currentpagedevice/EndPage get/exec load]cvx>>"
         "systemdict/setpagedevice get exec\n";
}

const std::string kPgsaveLine = "pgsave restore /pgsave save store gsave";
const std::string kFieldOf255(255, 'F');
const std::string kFloatMaxText = "340282346638528859811704183484516925440.00";

INSTANTIATE_TEST_SUITE_P(
    Events, WatermarkFragment,
    testing::Values(
        FragmentCase{"PrologDefinitions", kWatermarkBeginProlog, NoChange, kProlog},
        FragmentCase{"PageSetupCall", kWatermarkEndPageSetup, NoChange, "ztxbp\n"},
        FragmentCase{"EndOfPageWithPgsave", kWatermarkEndPageEp, NoChange, kExampleBlock},
        FragmentCase{"EndOfPageWithPm", kWatermarkEndPageEndp, NoChange,
                     ExampleBlock("pm restore /pm save store gsave", "0.70 0.70 0.70", "221.15 268.72", "45",
                                  "(DRAFT)")},
        FragmentCase{"EndProlog", kWatermarkEndProlog, NoChange, ""},
        FragmentCase{"EndSetup", kWatermarkEndSetup, NoChange, ""},
        FragmentCase{"BeginPage", kWatermarkBeginPage, NoChange, ""},
        FragmentCase{"UnknownEvent", 99, NoChange, ""},
        FragmentCase{"EndPageProcedure", kWatermarkInstallPoint, NoChange, ExampleInstall(false)},
        FragmentCase{"EndPageProcedureFirstPageOnly", kWatermarkInstallPoint,
                     [](PsOptionWatermark& w) { w.WMARKOnlyFirstTicket = 1; }, ExampleInstall(true)},
        FragmentCase{"Density100KeepsTheColour", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) {
                       w.WMARKDensityTicket = 100;
                       w.WMARKColorRTicket = 0.2f;
                       w.WMARKColorGTicket = 0.4f;
                       w.WMARKColorBTicket = 0.6f;
                     },
                     ExampleBlock(kPgsaveLine, "0.20 0.40 0.60", "221.15 268.72", "45", "(DRAFT)")},
        FragmentCase{"Density50LightensHalfway", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) {
                       w.WMARKDensityTicket = 50;
                       w.WMARKColorRTicket = 0.5f;
                       w.WMARKColorGTicket = 0.0f;
                       w.WMARKColorBTicket = 1.0f;
                     },
                     ExampleBlock(kPgsaveLine, "0.75 0.50 1.00", "221.15 268.72", "45", "(DRAFT)")},
        // the overlay writes the record as it is: the reader has put the defaults in first
        // (WatermarkDefaults below), so a job never gets these values
        FragmentCase{"MissingDensityAndColour", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) {
                       w.WMARKDensityTicket = 0;
                       w.WMARKColorRTicket = -1.0f;
                     },
                     ExampleBlock(kPgsaveLine, "1.00 1.00 1.00", "221.15 268.72", "45", "(DRAFT)")},
        FragmentCase{"MissingColourAtFullDensity", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) {
                       w.WMARKDensityTicket = 100;
                       w.WMARKColorRTicket = w.WMARKColorGTicket = w.WMARKColorBTicket = -1.0f;
                     },
                     ExampleBlock(kPgsaveLine, "-1.00 -1.00 -1.00", "221.15 268.72", "45", "(DRAFT)")},
        FragmentCase{"AngleMinus10KeepsItsRotation", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) {
                       w.WMARKAngleTicket = -10;
                       w.WMARKhOffsetTicket = 10;
                       w.WMARKvOffsetTicket = -5;
                     },
                     ExampleBlock(kPgsaveLine, "0.70 0.70 0.70", "10.00 -5.00", "-10", "(DRAFT)")},
        FragmentCase{"Angle400KeepsItsRotation", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) { w.WMARKAngleTicket = 400; },
                     ExampleBlock(kPgsaveLine, "0.70 0.70 0.70", "0.00 0.00", "400", "(DRAFT)")},
        // a text that is no PostScript string becomes one: it is shown, never run
        FragmentCase{"TextWithoutDelimitersBecomesAString", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) { SetText(w.WMARKTextTicket, "DRAFT copy (1) \\ %x"); },
                     ExampleBlock(kPgsaveLine, "0.70 0.70 0.70", "221.15 268.72", "45",
                                  "(DRAFT copy \\(1\\) \\\\ %x)")},
        FragmentCase{"HexadecimalStringKept", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) { SetText(w.WMARKTextTicket, "<4452414654>"); },
                     ExampleBlock(kPgsaveLine, "0.70 0.70 0.70", "221.15 268.72", "45", "<4452414654>")},
        // every field at its longest: unterminated 256-byte texts give their first 255 bytes
        FragmentCase{"LongestFields", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) {
                       SetText(w.WMARKFontTicket, std::string(256, 'F'));
                       SetText(w.WMARKTextTicket, std::string(256, 'T'));
                       w.WMARKFontSizeTicket = INT_MIN;
                       w.WMARKAngleTicket = INT_MIN;
                       w.WMARKDensityTicket = 100;
                       w.WMARKColorRTicket = w.WMARKColorGTicket = w.WMARKColorBTicket = -FLT_MAX;
                       w.WMARKhOffsetTicket = w.WMARKvOffsetTicket = -FLT_MAX;
                     },
                     kPgsaveLine + "\n-" + kFloatMaxText + " -" + kFloatMaxText + " -" + kFloatMaxText +
                         " setrgbcolor\n/" + kFieldOf255 + " -2147483648 selectfont\n-" + kFloatMaxText +
                         " -" + kFloatMaxText + " moveto\n-2147483648 rotate\n(" + std::string(255, 'T') +
                         ") show\ngrestore\n"}),
    CaseName<FragmentCase>);

// ---- Gate and permission flags ----

struct GateCase {
  const char* label;
  const char* name;
  int type;
};

class WatermarkGate : public testing::TestWithParam<GateCase> {};

TEST_P(WatermarkGate, WritesNothingForAnyEvent) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKNameTicket, GetParam().name);
  w.WMARKTypeTicket = GetParam().type;
  StartJob(w);
  EXPECT_FALSE(WatermarkOutputWanted(TestRecords().watermark));
  for (int event : {13, 14, 16, 23, 24, 27, 28}) {
    const Written written = SendEvent(event);
    EXPECT_EQ(written.out, "") << "event " << event;
    EXPECT_EQ(written.log, "") << "event " << event;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, WatermarkGate,
                         testing::Values(GateCase{"EmptyName", "", 0}, GateCase{"Type1", "Draft", 1},
                                         GateCase{"TypeMinus1", "Draft", -1}),
                         CaseName<GateCase>);

TEST(WatermarkFlags, EachKindHasItsOwnFirstOccurrence) {
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = 1;
  StartJob(w);
  EXPECT_TRUE(WatermarkOutputWanted(TestRecords().watermark));
  const std::string pmBlock =
      ExampleBlock("pm restore /pm save store gsave", "0.70 0.70 0.70", "221.15 268.72", "45", "(DRAFT)");
  struct Step {
    int event;
    std::string expected;
  };
  const Step steps[] = {{27, kExampleBlock}, {27, ""},     {28, pmBlock}, {28, ""},       {24, "ztxbp\n"},
                        {24, ""},            {13, kProlog}, {13, ""},     {kWatermarkEndPageEp, ""}};
  int at = 0;
  for (const Step& s : steps) {
    EXPECT_TRUE(SameBytes(s.expected, SendEvent(s.event).out)) << "step " << at << ", event " << s.event;
    ++at;
  }
  // A new job starts with every kind allowed again.
  StartJob(w);
  EXPECT_TRUE(SameBytes(kExampleBlock, SendEvent(27).out));
}

// ---- Inside the ordinary copying loop ----

struct StreamRun {
  std::string out;
  std::string log;
};

// Copies the job at psPath through the ordinary path with the current settings, the debug log open.
StreamRun CopyThroughOverlay(const std::string& psPath) {
  CapturedStreams streams(true);
  const std::vector<std::string> args = FilterArgs("", psPath);
  std::vector<char*> argv = Argv(args);
  gOverlayStreams.log = streams.streams().log;
  OutputPSStream(streams, static_cast<int>(args.size()), argv.data(), TestRecords(), gOverlay);
  gOverlayStreams.log = nullptr;
  return {streams.printed(), streams.logged()};
}

struct StreamCase {
  const char* label;
  const char* job;       // fixture
  int onlyFirst;
  const char* expected;  // fixture with the expected PostScript
};

class WatermarkStream : public testing::TestWithParam<StreamCase> {};

TEST_P(WatermarkStream, InsertsFragmentsAtTheirLines) {
  const StreamCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = c.onlyFirst;
  StartJob(w);
  const StreamRun run = CopyThroughOverlay(DataPath(c.job));
  const std::string expected = ReadFile(ExpectedPath(c.expected));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(SameBytes(expected, run.out));
  // The log has every copied line and fragment, just not the closing byte 4.
  EXPECT_TRUE(SameBytes(expected.substr(0, expected.size() - 1), run.log));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WatermarkStream,
    testing::Values(StreamCase{"EveryPage", "wm-pgsave-ep.ps", 0, "wm-pgsave-ep-every.pjl"},
                    StreamCase{"FirstPageOnly", "wm-pgsave-ep.ps", 1, "wm-pgsave-ep-first.pjl"},
                    StreamCase{"EndpPages", "wm-pm-endp.ps", 0, "wm-pm-endp-every.pjl"}),
    CaseName<StreamCase>);

// The end-of-page procedure: once per job, before the first "%%EndSetup" or else the first
// "%%Page:" line, outside the prolog and embedded documents; pages closed by "showpage" get no block
// of their own then.
struct InstallCase {
  const char* label;
  std::string job;
  std::string expected;  // "@" stands for the procedure's installation
};

class WatermarkInstall : public testing::TestWithParam<InstallCase> {};

TEST_P(WatermarkInstall, GoesOnceBeforeTheFirstPage) {
  const InstallCase& c = GetParam();
  StartJob(ExampleSettings());
  TempDir dir;
  WriteFile(dir.file("job.ps"), c.job);
  std::string expected = c.expected;
  expected.replace(expected.find('@'), 1, ExampleInstall(false));
  EXPECT_TRUE(SameBytes(expected + "\x04", CopyThroughOverlay(dir.file("job.ps")).out));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WatermarkInstall,
    testing::Values(
        InstallCase{"BeforeTheFirstPageComment",
                    "%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n%%Page: 1 1\n%%EndPageSetup\nshowpage\n"
                    "%%Page: 2 2\n%%EndPageSetup\nshowpage\n%%EOF\n",
                    "%!PS-Adobe-3.0\n%%BeginProlog\n" + kProlog +
                        "%%EndProlog\n@%%Page: 1 1\n%%EndPageSetup\nztxbp\nshowpage\n"
                        "%%Page: 2 2\n%%EndPageSetup\nztxbp\nshowpage\n%%EOF\n"},
        InstallCase{"BeforeTheEndOfTheSetup",
                    "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\nshowpage\n%%EndSetup\n%%EOF\n",
                    "%!PS-Adobe-3.0\n%%BeginSetup\n@%%EndSetup\n%%Page: 1 1\nshowpage\n%%EndSetup\n%%EOF\n"},
        // the prolog's and an embedded document's setup are not the job's
        InstallCase{"NotInThePrologNorAnEmbeddedDocument",
                    "%!PS-Adobe-3.0\n%%BeginDocument: a.eps\n%%EndSetup\n%%Page: 1 1\n%%EndDocument\n"
                    "%%BeginProlog\n%%EndSetup\n%%EndProlog\n%%EndSetup\n%%EOF\n",
                    "%!PS-Adobe-3.0\n%%BeginDocument: a.eps\n%%EndSetup\n%%Page: 1 1\n%%EndDocument\n"
                    "%%BeginProlog\n" +
                        kProlog + "%%EndSetup\n%%EndProlog\n@%%EndSetup\n%%EOF\n"}),
    CaseName<InstallCase>);

// A block before a page's closing line tells the procedure that the page is marked.
TEST(WatermarkInstall, BlocksMarkTheirPage) {
  StartJob(ExampleSettings());
  TempDir dir;
  WriteFile(dir.file("job.ps"), "%%Page: 1 1\nep\n");
  const std::string expected = ExampleInstall(false) + "%%Page: 1 1\n" + kExampleBlock +
                               "globaldict/ztxMarks known{globaldict/ztxMarks get/line true put}if\nep\n\x04";
  EXPECT_TRUE(SameBytes(expected, CopyThroughOverlay(dir.file("job.ps")).out));
}

const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";

RunResult RunJob(const PsOptionWatermark& w, const char* job) {
  return RunFilterProcess(FilterArgs(WatermarkOptions(w), DataPath(job)));
}

// ---- Defaults for the settings that cannot be drawn ----

struct DefaultCase {
  const char* label;
  void (*change)(PsOptionWatermark&);  // of the example's settings, as the job options give them
  std::string colour, font, moveto;    // the block's lines that the defaults decide
};

class WatermarkDefaults : public testing::TestWithParam<DefaultCase> {};

TEST_P(WatermarkDefaults, ReplaceWhatCannotBeDrawn) {
  const DefaultCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  c.change(w);
  const RunResult r = RunJob(w, "wm-pgsave-ep.ps");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n");  // no warning: the mark is drawn
  const std::string block = "pgsave restore /pgsave save store gsave\n" + c.colour + " setrgbcolor\n" +
                            c.font + " selectfont\n" + c.moveto +
                            " moveto\n45 rotate\n(DRAFT) show\ngrestore\n";
  EXPECT_NE(r.out.find(block), std::string::npos) << r.out.substr(r.out.find("%%Page: 1 1"), 400);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WatermarkDefaults,
    testing::Values(
        // the missing value of each, as the reader leaves it
        DefaultCase{"NoFont", [](PsOptionWatermark& w) { SetText(w.WMARKFontTicket, ""); }, "0.70 0.70 0.70",
                    "/Helvetica-Bold 48", "221.15 268.72"},
        DefaultCase{"SizeZeroOrLess", [](PsOptionWatermark& w) { w.WMARKFontSizeTicket = -5; },
                    "0.70 0.70 0.70", "/Helvetica-Bold 48", "221.15 268.72"},
        // red at the default density
        DefaultCase{"NoDensity",
                    [](PsOptionWatermark& w) {
                      w.WMARKColorRTicket = 1.0f;
                      w.WMARKDensityTicket = 0;
                    },
                    "1.00 0.70 0.70", "/Helvetica-Bold 48", "221.15 268.72"},
        DefaultCase{"DensityAbove100", [](PsOptionWatermark& w) { w.WMARKDensityTicket = 250; },
                    "0.70 0.70 0.70", "/Helvetica-Bold 48", "221.15 268.72"},
        // one component missing: black, at the density given
        DefaultCase{"NoColour",
                    [](PsOptionWatermark& w) {
                      w.WMARKColorGTicket = -1.0f;
                      w.WMARKDensityTicket = 50;
                    },
                    "0.50 0.50 0.50", "/Helvetica-Bold 48", "221.15 268.72"},
        // no PPD: Letter portrait, the example's page
        DefaultCase{"NoPaper",
                    [](PsOptionWatermark& w) {
                      w.WMARKPaperWidthTicket = 0;
                      w.WMARKPaperHeightTicket = 0;
                      w.WMARKOrientationTicket = 0;
                    },
                    "0.70 0.70 0.70", "/Helvetica-Bold 48", "221.15 268.72"},
        // "DRAFT" at 48: a box of 144 x 33.6
        DefaultCase{"NoTextBox",
                    [](PsOptionWatermark& w) { w.WMARKWidthTicket = w.WMARKHeightTicket = -1.0f; },
                    "0.70 0.70 0.70", "/Helvetica-Bold 48", "266.97 333.21"}),
    CaseName<DefaultCase>);

// ---- Pages closed by showpage, when the PPD asks for it ----

// A PPD made of plain.ppd with extra lines, opened for the overlay's choices.
void ReadChoicesFrom(const std::string& extraLines) {
  TempDir dir;
  WriteFile(dir.file("job.ppd"), ReadFile(DataPath("plain.ppd")) + extraLines);
  ppd_file_t* ppd = ppdOpenFile(dir.file("job.ppd").c_str());
  ASSERT_NE(ppd, nullptr);
  ReadWatermarkPPDChoices(FilterStreams{}, TestRecords().watermark, ppd);
  gOverlay = WatermarkOverlay(gOverlayStreams, TestRecords().watermark, ppd);
  ppdClose(ppd);
}

// The example's block from the device's default state instead of the page's save object.
const std::string kShowpageBlock = "gsave initgraphics\n" + kExampleBlock.substr(kExampleBlock.find('\n') + 1);

struct ShowpageChoiceCase {
  const char* label;
  const char* ppdLines;
  bool marks;
};

class WatermarkShowpageChoice : public testing::TestWithParam<ShowpageChoiceCase> {};

TEST_P(WatermarkShowpageChoice, DecidesWhetherShowpageGetsTheBlock) {
  StartJob(ExampleSettings());
  ReadChoicesFrom(GetParam().ppdLines);
  const Written written = SendEvent(kWatermarkShowpage);
  EXPECT_TRUE(SameBytes(GetParam().marks ? kShowpageBlock : "", written.out));
  EXPECT_TRUE(SameBytes(GetParam().marks ? kShowpageBlock : "", written.log));
  // The other events do not depend on the choice.
  EXPECT_TRUE(SameBytes(kExampleBlock, SendEvent(kWatermarkEndPageEp).out));
}

INSTANTIATE_TEST_SUITE_P(
    PPDs, WatermarkShowpageChoice,
    testing::Values(ShowpageChoiceCase{"True", "*ZTWatermarkShowpage: True\n", true},
                    ShowpageChoiceCase{"Absent", "", false},
                    ShowpageChoiceCase{"False", "*ZTWatermarkShowpage: False\n", false},
                    ShowpageChoiceCase{"LowerCaseTrue", "*ZTWatermarkShowpage: true\n", false},
                    ShowpageChoiceCase{"QuotedTrue", "*ZTWatermarkShowpage: \"True\"\n", true},
                    // the keyword is looked up whole, not as a prefix
                    ShowpageChoiceCase{"LongerKeyword", "*ZTWatermarkShowpageX: True\n", false}),
    CaseName<ShowpageChoiceCase>);

TEST(WatermarkShowpageChoice, NoPPDAndANewJobLeaveItOff) {
  StartJob(ExampleSettings());
  ReadWatermarkPPDChoices(FilterStreams{}, TestRecords().watermark, nullptr);
  gOverlay = WatermarkOverlay(gOverlayStreams, TestRecords().watermark, nullptr);
  EXPECT_EQ(SendEvent(kWatermarkShowpage).out, "");
  ReadChoicesFrom("*ZTWatermarkShowpage: True\n");
  StartJob(ExampleSettings());
  EXPECT_EQ(SendEvent(kWatermarkShowpage).out, "");
}

TEST(WatermarkShowpageChoice, FirstPageOnlyHasItsOwnKind) {
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = 1;
  StartJob(w);
  ReadChoicesFrom("*ZTWatermarkShowpage: True\n");
  EXPECT_TRUE(SameBytes(kExampleBlock, SendEvent(kWatermarkEndPageEp).out));
  EXPECT_TRUE(SameBytes(kShowpageBlock, SendEvent(kWatermarkShowpage).out));
  EXPECT_EQ(SendEvent(kWatermarkShowpage).out, "");
}

// wm-showpage.ps: three showpage pages (the first leaves a clip and a scaled space behind) and a
// showpage line inside a prolog procedure, which gets no block.
class WatermarkShowpageStream : public testing::TestWithParam<StreamCase> {};

TEST_P(WatermarkShowpageStream, DrawsBeforeEachShowpageLine) {
  const StreamCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = c.onlyFirst;
  StartJob(w);
  ReadChoicesFrom("*ZTWatermarkShowpage: True\n");
  const StreamRun run = CopyThroughOverlay(DataPath(c.job));
  const std::string expected = ReadFile(ExpectedPath(c.expected));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(SameBytes(expected, run.out));
}

TEST_P(WatermarkShowpageStream, SameFromTheJobOptionsAndThePPD) {
  const StreamCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = c.onlyFirst;
  const RunResult r = RunFilterProcess(FilterArgs(WatermarkOptions(w), DataPath(c.job)), DataPath("wm-showpage.ppd"));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath(c.expected)) + kTrailer, r.out));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WatermarkShowpageStream,
    testing::Values(StreamCase{"EveryPage", "wm-showpage.ps", 0, "wm-showpage-every.pjl"},
                    StreamCase{"FirstPageOnly", "wm-showpage.ps", 1, "wm-showpage-first.pjl"}),
    CaseName<StreamCase>);

// ---- Control bytes in the text and the font ----

struct ControlByteCase {
  const char* label;
  std::string text;      // set in the record as it is
  std::string font;
  std::string shownText;  // what the block shows
  std::string shownFont;
};

class WatermarkControlBytes : public testing::TestWithParam<ControlByteCase> {};

TEST_P(WatermarkControlBytes, NeverReachTheStreamRaw) {
  const ControlByteCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKTextTicket, c.text);
  SetText(w.WMARKFontTicket, c.font);
  StartJob(w);
  const std::string expected = "pgsave restore /pgsave save store gsave\n0.70 0.70 0.70 setrgbcolor\n/" +
                               c.shownFont + " 48 selectfont\n221.15 268.72 moveto\n45 rotate\n" + c.shownText +
                               " show\ngrestore\n";
  const Written written = SendEvent(kWatermarkEndPageEp);
  EXPECT_TRUE(SameBytes(expected, written.out));
  EXPECT_TRUE(SameBytes(expected, written.log));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WatermarkControlBytes,
    testing::Values(
        // the option of the attack: a UEL and a PJL command between two strings
        ControlByteCase{"UELAndPJLInText", "(a)\n\x1b%-12345X@PJL SET HOLD=OFF\n(b)", "Helvetica-Bold",
                        "(a)\\012\\033%-12345X@PJL SET HOLD=OFF\\012(b)", "Helvetica-Bold"},
        ControlByteCase{"CarriageReturnTabAndDelInText",
                        "(A\rB\tC\x7f"
                        "D)",
                        "Helvetica-Bold", "(A\\015B\\011C\\177D)", "Helvetica-Bold"},
        ControlByteCase{"EveryControlByteOfTheEnd", "(\x01\x1f\x7f)", "Helvetica-Bold", "(\\001\\037\\177)",
                        "Helvetica-Bold"},
        ControlByteCase{"ControlBytesInFont", "(DRAFT)", "Helvetica\x1b%-12345X\r\n-Bold\x7f", "(DRAFT)",
                        "Helvetica-12345X-Bold"},
        // the delimiters and the space would end the name: a "%" comments out selectfont
        ControlByteCase{"DelimitersInFont", "(DRAFT)", " Helvetica (-Bold) <>[]{}/%", "(DRAFT)",
                        "Helvetica-Bold"},
        // no name at all stays the empty name, as before: the printer's default font
        ControlByteCase{"NoFontName", "(DRAFT)", "", "(DRAFT)", ""},
        ControlByteCase{"EveryDelimiterAlone", "(DRAFT)", "a(b)c<d>e[f]g{h}i/j%k l", "(DRAFT)",
                        "abcdefghijkl"},
        // a NUL ends a field: what follows it is not part of the value
        ControlByteCase{"NulEndsTheFont", "(DRAFT)", std::string("Helvetica\0\x1b@PJL", 14), "(DRAFT)",
                        "Helvetica"},
        // bytes above 0x7F are characters of the printer's set and stay as they are
        ControlByteCase{"HighBytesKept", "(caf\xc3\xa9 \x80\xff)", "Helvetica-Bold", "(caf\xc3\xa9 \x80\xff)",
                        "Helvetica-Bold"},
        // the longest text, every byte a control byte: four bytes each, nothing cut
        ControlByteCase{"LongestEscapedText", std::string(255, '\x1b'), "Helvetica-Bold",
                        [] {
                          std::string t = "(";
                          for (int i = 0; i < 255; ++i) t += "\\033";
                          return t + ")";
                        }(),
                        "Helvetica-Bold"}),
    CaseName<ControlByteCase>);

// The issue's attack through the job options: the UEL and the PJL command never appear raw, and the
// only PJL of the stream is the end of job.
TEST(WatermarkControlBytes, OptionsCannotAddPJLToTheStream) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKTextTicket, "(a)\n\x1b%-12345X@PJL SET HOLD=OFF\n(b)");
  SetText(w.WMARKFontTicket, "Helvetica-Bold\x1b%-12345X@PJL SET HOLD=OFF");
  const RunResult r = RunJob(w, "wm-pgsave-ep.ps");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("wm-control-bytes.pjl")) + kTrailer, r.out));
}

// A font name with the delimiters around it loses them and its page still selects the font; one
// with nothing else gives the job without a watermark, and says so.
TEST(WatermarkFontName, DelimitersAreDropped) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKFontTicket, "[Helvetica-Bold]% ()");
  const RunResult r = RunJob(w, "job-ep.ps");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("wm-font-delimiters.pjl")) + kTrailer, r.out));
  EXPECT_EQ(r.err, "PAGE:1 1\nPAGE:2 1\n");
}

TEST(WatermarkFontName, NothingLeftLeavesTheWatermarkOut) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKFontTicket, "% ()<>[]{}/\x1b");
  const RunResult r = RunJob(w, "job-ep.ps");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(DataPath("job-ep.ps")) + "\x04" + kTrailer, r.out));
  EXPECT_EQ(r.err,
            "WARNING: the watermark font name holds nothing a PostScript name can; the watermark is left out\n"
            "PAGE:1 1\nPAGE:2 1\n");
}

// A NUL reaches the text only through its slash-decimal form; the text ends there and is closed.
TEST(WatermarkControlBytes, NulInSlashDecimalTextEndsAClosedString) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKTextTicket, "");
  const std::string options = WatermarkOptions(w) +
                              " " ZT_WATERMARK_SETTINGS_PREFIX "WaterMarkVersion=201"
                              " " ZT_WATERMARK_SETTINGS_PREFIX "WMARKTextTicket=/40/68/0/27/41";
  const RunResult r = RunFilterProcess(FilterArgs(options, DataPath("wm-pgsave-ep.ps")));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.out.find("\n(D) show\n"), std::string::npos) << Escaped(r.out.substr(0, 2000));
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
}

// ---- Texts cut whole ----

struct FitCase {
  const char* label;
  std::string text;
  size_t fieldSize;  // with the terminator
  int encodingCode;  // 1 UTF-8, 2 ISO-8859-1, 3 Shift_JIS
  std::string expected;  // empty: left out
};

class WatermarkTextFit : public testing::TestWithParam<FitCase> {};

TEST_P(WatermarkTextFit, KeepsOneCompleteString) {
  const FitCase& c = GetParam();
  std::vector<char> field(c.fieldSize, 'X');
  const int kept = FitWatermarkText(c.text.data(), c.text.size(), field.data(), field.size(), c.encodingCode);
  EXPECT_EQ(kept, c.expected.empty() ? -1 : static_cast<int>(c.expected.size()));
  EXPECT_TRUE(SameBytes(c.expected, std::string(field.data(), strnlen(field.data(), field.size()))));
  EXPECT_EQ(field.back(), '\0');
}

// Fields of 11 bytes (10 of text) unless noted.
INSTANTIATE_TEST_SUITE_P(
    Texts, WatermarkTextFit,
    testing::Values(
        FitCase{"StringThatFits", "(DRAFT)", 11, 2, "(DRAFT)"},
        FitCase{"LongStringClosed", "(ABCDEFGHIJKL)", 11, 2, "(ABCDEFGH)"},
        FitCase{"NestedParenthesesAllClosed", "(A(BCDEFGHIJ))", 11, 2, "(A(BCDEF))"},
        FitCase{"BalancedInnerPairKept", "(A(B)CDEFGHIJ)", 11, 2, "(A(B)CDEF)"},
        // an escaped parenthesis is no parenthesis, and the escape is never split
        FitCase{"EscapedParenthesisAtTheCut", "(ABCDEFG\\)XYZ)", 11, 2, "(ABCDEFG)"},
        FitCase{"EscapedParenthesisKept", "(AB\\)CDEFGHI)", 11, 2, "(AB\\)CDEF)"},
        FitCase{"EscapedBackslashKept", "(ABCDEF\\\\GH)", 11, 2, "(ABCDEF\\\\)"},
        FitCase{"OctalEscapeKeptWhole", "(ABC\\101DEFGH)", 11, 2, "(ABC\\101D)"},
        FitCase{"OctalEscapeNotSplit", "(ABCDEF\\101XYZ)", 11, 2, "(ABCDEF)"},
        FitCase{"ShortOctalEscapeComplete", "(ABCDE\\1XYZW)", 11, 2, "(ABCDE\\1X)"},
        // Shift_JIS: a character is never split; one whose second byte is a backslash escapes
        // what follows, so no cut lies right after it
        FitCase{"ShiftJISCharacterNotSplit", "(ABCDEFG\x82\xa0XY)", 11, 3, "(ABCDEFG)"},
        FitCase{"ShiftJISCharacterKept", "(ABCDEF\x82\xa0XY)", 11, 3, "(ABCDEF\x82\xa0)"},
        FitCase{"ShiftJISBackslashTrailByte", "(ABCDEF\x95\x5cGHI)", 11, 3, "(ABCDEF)"},
        FitCase{"Latin1CutsAnyByte", "(ABCDEFG\x82\xa0XY)", 11, 2, "(ABCDEFG\x82)"},
        FitCase{"UTF8CharacterNotSplit", "(ABCDEFG\xc3\xa9XY)", 11, 1, "(ABCDEFG)"},
        FitCase{"UTF8CharacterKept", "(ABCDEF\xc3\xa9XY)", 11, 1, "(ABCDEF\xc3\xa9)"},
        // a last character already cut in its middle goes
        FitCase{"CutLastCharacterDropped", "(AB\x82", 20, 3, "(AB)"},
        // not closed, though short enough: closed where it ends
        FitCase{"UnclosedStringClosed", "(DRAFT", 11, 2, "(DRAFT)"},
        FitCase{"UnclosedAfterBackslash", "(DRAFT\\", 11, 2, "(DRAFT)"},
        FitCase{"StringWithWordsAfterItFits", "(AB) (C) x", 11, 2, "(AB) (C) x"},
        FitCase{"FirstStringOfALongText", "(AB) (CDEFGHIJK)", 11, 2, "(AB)"},
        FitCase{"TextWithoutDelimitersFits", "DRAFT", 11, 2, "DRAFT"},
        FitCase{"TextWithoutDelimitersLeftOut", "DRAFTCOPY-12", 11, 2, ""},
        FitCase{"HexStringLeftOut", "<4142434445464748>", 11, 2, ""},
        FitCase{"EmptyStringAtLeast", "(ABC)", 3, 2, "()"},
        FitCase{"NoRoomForAString", "(ABC)", 2, 2, ""},
        // the field of the ticket: 255 bytes of text
        FitCase{"TicketField", "(" + std::string(298, 'T') + ")", 256, 1, "(" + std::string(253, 'T') + ")"}),
    CaseName<FitCase>);

// Through the reader: a long string is cut whole; a long text that is no string leaves the job
// without a watermark, with a warning for CUPS.
TEST(WatermarkTextFit, LongTextsFromTheJobOptions) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKTextTicket, "");
  const std::string longString = "(" + std::string(150, 'A') + "(" + std::string(150, 'B') + "))";
  RunResult r = RunFilterProcess(
      FilterArgs(WatermarkOptions(w) + " " ZT_WATERMARK_SETTINGS_PREFIX "WMARKTextTicket=" + longString,
                 DataPath("wm-pgsave-ep.ps")),
      DataPath("utf8.ppd"));
  EXPECT_EQ(r.exitStatus, 0);
  const std::string cut = "(" + std::string(150, 'A') + "(" + std::string(101, 'B') + "))";
  ASSERT_EQ(cut.size(), 255u);
  EXPECT_NE(r.out.find("\n" + cut + " show\n"), std::string::npos) << Escaped(r.out.substr(0, 3000));
  EXPECT_EQ(r.err, "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n");

  r = RunFilterProcess(FilterArgs(WatermarkOptions(w) + " " ZT_WATERMARK_SETTINGS_PREFIX "WMARKTextTicket=" +
                                      std::string(300, 'A'),
                                  DataPath("wm-pgsave-ep.ps")));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(DataPath("wm-pgsave-ep.ps")) + "\x04" + kTrailer, r.out));
  EXPECT_EQ(r.err,
            "WARNING: the watermark text does not fit its field as one PostScript string; the watermark is left "
            "out\nPAGE:1 1\nPAGE:2 1\nPAGE:3 1\n");
}

// ---- The jobfilter program, settings from the job options ----


TEST_P(WatermarkStream, SameFromTheJobOptions) {
  const StreamCase& c = GetParam();
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = c.onlyFirst;
  const RunResult r = RunJob(w, c.job);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath(c.expected)) + kTrailer, r.out));
}

TEST_P(WatermarkGate, LeavesTheJobByteForByte) {
  PsOptionWatermark w = ExampleSettings();
  SetText(w.WMARKNameTicket, GetParam().name);
  w.WMARKTypeTicket = GetParam().type;
  for (const char* job : {"wm-pgsave-ep.ps", "wm-pm-endp.ps"}) {
    const RunResult r = RunJob(w, job);
    EXPECT_TRUE(SameBytes(ReadFile(DataPath(job)) + "\x04" + kTrailer, r.out)) << job;
  }
}

// ---- ZTWatermark, our PPD option ----

const std::string kSampleCP5000 = std::string(ZT_TEST_DATA) + "/../ppd/zentro-cp5000.ppd";

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

struct OptionCase {
  const char* label;
  std::string options;
  std::string ppdDefault;  // the queue's default (*DefaultZTWatermark), empty for the sample's None
  std::string shown;       // the rotation and the text drawn, empty for no watermark
  std::string warning;     // what CUPS is told besides the page lines
};

class WatermarkOption : public testing::TestWithParam<OptionCase> {};

TEST_P(WatermarkOption, DrawsItsTextWithTheDefaults) {
  const OptionCase& c = GetParam();
  TempDir dir;
  std::string ppd = ReadFile(kSampleCP5000);
  ASSERT_NE(ppd.find("*DefaultZTWatermark: None\n"), std::string::npos);
  if (!c.ppdDefault.empty()) {
    ppd.replace(ppd.find("*DefaultZTWatermark: None\n"), 26, "*DefaultZTWatermark: " + c.ppdDefault + "\n");
  }
  WriteFile(dir.file("queue.ppd"), ppd);
  const RunResult r =
      RunFilterProcess(FilterArgs(c.options, DataPath("wm-showpage.ps")), dir.file("queue.ppd"));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, c.warning + "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n");
  if (c.shown.empty()) {
    EXPECT_TRUE(SameBytes(ReadFile(DataPath("wm-showpage.ps")) + "\x04" + kTrailer, r.out));
    return;
  }
  // Once, in the end-of-page procedure: Helvetica-Bold 48 in light grey across a Letter page.
  const std::string drawing = "{initgraphics\n0.70 0.70 0.70 setrgbcolor\n/Helvetica-Bold 48 selectfont\n";
  EXPECT_EQ(Occurrences(r.out, drawing), 1u) << r.out;
  EXPECT_EQ(Occurrences(r.out, "\n" + c.shown + " show\n"), 1u) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, WatermarkOption,
    testing::Values(OptionCase{"CommonText", "ZTWatermark=Draft", "", "45 rotate\n(DRAFT)", ""},
                    OptionCase{"OwnText", "ZTWatermark=\"Custom.Board (draft) \\\\ only\"", "",
                               "45 rotate\n(Board \\(draft\\) \\\\ only)", ""},
                    OptionCase{"None", "ZTWatermark=None", "", "", ""},
                    OptionCase{"QueueDefault", "", "Confidential", "45 rotate\n(CONFIDENTIAL)", ""},
                    OptionCase{"JobOverTheQueueDefault", "ZTWatermark=None", "Confidential", "", ""},
                    // the panels' keys win, as for the other sections
                    OptionCase{"PanelKeysWin",
                               "ZTWatermark=Draft " ZT_WATERMARK_SETTINGS_PREFIX
                               "WMARKNameTicket=P " ZT_WATERMARK_SETTINGS_PREFIX
                               "WMARKTypeTicket=0 " ZT_WATERMARK_SETTINGS_PREFIX "WMARKTextTicket=(PANEL)",
                               "", "0 rotate\n(PANEL)", ""},
                    OptionCase{"PanelKeysOffWin",
                               "ZTWatermark=Draft " ZT_WATERMARK_SETTINGS_PREFIX "WaterMarkVersion=1", "", "",
                               ""}),
    CaseName<OptionCase>);

}  // namespace
