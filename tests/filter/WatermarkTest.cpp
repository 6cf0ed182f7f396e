// The watermark overlay: its fragments, the text's start point, the density, the permission flags
// and the gate, event by event and inside the ordinary copying loop.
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
#include "PSPassThrough.h"
#include "TicketRecords.h"
#include "Watermark.h"
#include "WatermarkTestSupport.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

// A fresh job whose watermark settings are w.
void StartJob(const PsOptionWatermark& w) {
  JobFilterResetState();
  psOptionWatermark = w;
}

struct Written {
  std::string out;
  std::string log;
};

// What one event writes to the printer stream and to the open debug log.
Written SendEvent(int event) {
  FILE* out = tmpfile();
  FILE* log = tmpfile();
  fpLog = log;
  WatermarkOutputPSCommandFromFilter(event, 1, out);
  fpLog = nullptr;
  Written w{StreamContents(out), StreamContents(log)};
  fclose(out);
  fclose(log);
  return w;
}

std::string Position(const PsOptionWatermark& settings) {
  StartJob(settings);
  float x = 0;
  float y = 0;
  GetWatermarkPostion(&x, &y);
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
    GetWatermarkPostion(&x0, &y0);
    w.WMARKAngleTicket = 360;
    StartJob(w);
    GetWatermarkPostion(&x360, &y360);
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
        // a missing density gives white, and missing colours are used as they are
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
        FragmentCase{"TextWithoutDelimitersUnchanged", kWatermarkEndPageEp,
                     [](PsOptionWatermark& w) { SetText(w.WMARKTextTicket, "DRAFT copy (1) \\ %x"); },
                     ExampleBlock(kPgsaveLine, "0.70 0.70 0.70", "221.15 268.72", "45", "DRAFT copy (1) \\ %x")},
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
                         " setrgbcolor\n/" + kFieldOf255 + " -2147483648 selectfont\n-" + kFloatMaxText + " -" +
                         kFloatMaxText + " moveto\n-2147483648 rotate\n" + std::string(255, 'T') +
                         " show\ngrestore\n"}),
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
  EXPECT_FALSE(WatermarkOutputWanted());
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
  EXPECT_TRUE(WatermarkOutputWanted());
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
  OutputPSStream(static_cast<int>(args.size()), argv.data());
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

TEST(WatermarkStream, ShowpagePagesGetNoBlock) {
  StartJob(ExampleSettings());
  TempDir dir;
  const std::string job =
      "%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n%%Page: 1 1\n%%EndPageSetup\nshowpage\n"
      "%%Page: 2 2\n%%EndPageSetup\nshowpage\n%%EOF\n";
  WriteFile(dir.file("job.ps"), job);
  const std::string expected =
      "%!PS-Adobe-3.0\n%%BeginProlog\n" + kProlog + "%%EndProlog\n%%Page: 1 1\n%%EndPageSetup\nztxbp\nshowpage\n"
      "%%Page: 2 2\n%%EndPageSetup\nztxbp\nshowpage\n%%EOF\n\x04";
  EXPECT_TRUE(SameBytes(expected, CopyThroughOverlay(dir.file("job.ps")).out));
}

// ---- The jobfilter program, settings from the job options ----

const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";

RunResult RunJob(const PsOptionWatermark& w, const char* job) {
  return RunFilterProcess(FilterArgs(WatermarkOptions(w), DataPath(job)));
}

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

}  // namespace
