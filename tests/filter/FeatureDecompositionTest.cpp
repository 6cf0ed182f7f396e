// The feature decomposition path: feature lines and marker lines to PJL, the colour-processing
// attributes, the spooled PostScript, and the spool file's safety and removal.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "CommandTables.h"
#include "FeatureDecomposition.h"
#include "FilterState.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "PSPassThrough.h"
#include "PrintSettingsKeys.h"
#include "TicketRecords.h"
#include "WatermarkTestSupport.h"

using namespace zt::test;
namespace fs = std::filesystem;

namespace {

ZT_PRINT_CASES_BY_LABEL

const std::string kEnterPS = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
const std::string kJobStart = "\x1b%-12345X@PJL COMMENT ===from OS X===\n";
const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";
// Written once, in front of the first feature's own commands.
const std::string kFirstFeature = "@PJL SET RESOLUTION=600\n@PJL SET JOBATTR=\"@DRDM=RASTER\"\n";
const std::string kBpp1 = "@PJL SET BITSPERPIXEL=1\n";
const std::string kBpp8 = "@PJL SET BITSPERPIXEL=8\n";

std::string Attr(const std::string& value) { return "@PJL SET JOBATTR=\"" + value + "\"\n"; }

std::string Attrs(const std::vector<std::string>& names, const std::vector<int>& values) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) s += Attr("@" + names[i] + "=" + std::to_string(values[i]));
  return s;
}

std::string Cpr(int a, int b) { return Attrs({"TCPR", "GCPR", "ICPR"}, {a, a, b}); }
std::string TrcScr(int a, int b) { return Attrs({"TTRC", "GTRC", "ITRC", "TSCR", "GSCR", "ISCR"}, {a, a, b, a, a, b}); }
std::string TrcScr(int v) { return TrcScr(v, v); }
const std::string kMonoCpr = Cpr(33, 34);

std::string Feature(const std::string& keyword, const std::string& choice) {
  return "%%BeginFeature: " + keyword + " " + choice + "\n";
}

template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

const std::string kHead = "%!PS-Adobe-3.0\n%%BeginSetup\n";
const std::string kTail = "%%EndSetup\nbp\n%%EndPageSetup\nep\n%%EOF\n";
const std::string kPiece(8065, 'x');

struct DecompRun {
  int result = -1;
  std::string out;     // gPrinterOut
  std::string status;  // gStatusOut
  std::string log;     // fpLog
};

// Runs the decomposition body in process on input, with the PPD fixture ppd ("" for none), the
// spool file in spoolDir and the debug log open; watermark: the job's watermark settings.
DecompRun RunDecomposition(const std::string& input, const std::string& ppd, const std::string& spoolDir,
                           bool cancel = false, const PsOptionWatermark* watermark = nullptr) {
  JobFilterResetState();
  CancelJob = cancel ? 1 : 0;
  if (watermark != nullptr) psOptionWatermark = *watermark;
  const std::string job = spoolDir + "/../job-" + std::to_string(getpid()) + ".ps";
  WriteFile(job, input);
  ScopedEnv tmpdir("TMPDIR", spoolDir.c_str());
  ScopedEnv ppdEnv("PPD", ppd.empty() ? nullptr : DataPath(ppd).c_str());
  DecompRun run;
  {
    CapturedStreams streams(true);
    const std::vector<std::string> args = FilterArgs("", job);
    std::vector<char*> argv = Argv(args);
    run.result = OutputPSStreamtoFileandInsertPJLforFeaturePDE(static_cast<int>(args.size()), argv.data());
    run.out = streams.printed();
    run.status = streams.status();
    run.log = streams.logged();
  }
  JobFilterResetState();
  unlink(job.c_str());
  return run;
}

// A folder for spool files inside a test folder (the job file goes next to it).
struct SpoolPlace {
  TempDir top;
  std::string dir = top.file("spool");
  SpoolPlace() { fs::create_directory(dir); }
};

// ---- Input lines to PJL lines ----

struct DecompCase {
  const char* label;
  std::string input;
  std::string pjl;  // everything in front of the enter-PostScript command
  const char* ppd = "decomp.ppd";
  int pages = 1;  // page ends in the input
};

class DecompositionLines : public testing::TestWithParam<DecompCase> {};

TEST_P(DecompositionLines, SendFeaturesAndKeepThePostScript) {
  const DecompCase& c = GetParam();
  SpoolPlace place;
  const DecompRun run = RunDecomposition(c.input, c.ppd, place.dir);
  EXPECT_EQ(run.result, 1);
  const bool ends4 = !c.input.empty() && c.input.back() == '\x04';
  const std::string postscript = c.input + (c.input.empty() || ends4 ? "" : "\x04");
  EXPECT_TRUE(SameBytes(c.pjl + kEnterPS + postscript, run.out));
  std::string pageLines;
  for (int page = 1; page <= c.pages; ++page) pageLines += "PAGE:" + std::to_string(page) + " 1\n";
  EXPECT_EQ(run.status, pageLines);
  EXPECT_TRUE(FolderEntries(place.dir).empty()) << "spool file left behind";
}

const std::string kLongChoice(30, 'N');

INSTANTIATE_TEST_SUITE_P(
    Edges, DecompositionLines,
    testing::Values(
        DecompCase{"NoFeatureLines", kHead + kTail, kMonoCpr},
        DecompCase{"ColorNonePhotoAuto",
                   kHead + Feature("*ZTColorMode", "Color") + "%%EndFeature\n" + Feature("*ZTRGBCorrection", "None") +
                       Feature("*ZTRGBImageType", "Photo") + Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR") + Cpr(13, 14) + TrcScr(13, 14)},
        DecompCase{"ColorPerceptualAdobeRGBScreen2",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBCorrection", "Perceptual") +
                       Feature("*ZTRGBInputProfile", "AdobeRGB") + Feature("*ZTEngineScreen", "Screen2") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR") + Attr("@RGBP=ADOBERGB") + Cpr(49, 50) + TrcScr(62)},
        DecompCase{"ColorSaturationNoProfileAuto",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBCorrection", "Saturation") +
                       Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        DecompCase{"ColorSaturationNoProfileScreen3",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBCorrection", "Saturation") +
                       Feature("*ZTEngineScreen", "Screen3") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR") + TrcScr(63)},
        DecompCase{"BlackScreen1",
                   kHead + Feature("*ZTColorMode", "Black") + Feature("*ZTEngineScreen", "Screen1") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + TrcScr(64)},
        DecompCase{"BlackAuto", kHead + Feature("*ZTColorMode", "Black") + Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + TrcScr(33, 34)},
        // both commands go out; the slot keeps the second choice
        DecompCase{"SameFeatureTwice",
                   kHead + Feature("*ZTColorMode", "Black") + Feature("*ZTColorMode", "Color") +
                       Feature("*ZTRGBCorrection", "None") + Feature("*ZTRGBImageType", "Standard") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + Attr("@RENDERMODE=COLOR") + Cpr(11, 12)},
        DecompCase{"ColorDensity",
                   kHead + Feature("*ZTColorDensityYellowHigh", "-3") + Feature("*ZTColorDensityYellowHigh", "+3") +
                       Feature("*ZTColorDensityYellowHigh", "+4") + Feature("*ZTColorDensityMagentaMid", "+1") + kTail,
                   kFirstFeature + Attr("@AJYH=0") + Attr("@AJYH=6") + Attr("@AJMM=4") + kMonoCpr},
        DecompCase{"FrameModeTrue", kHead + Feature("*ZTFrameMode", "True") + kTail, kFirstFeature + kBpp1 + kMonoCpr},
        DecompCase{"FrameModeFalseWithoutDefault", kHead + Feature("*ZTFrameMode", "False") + kTail,
                   kFirstFeature + kMonoCpr},
        DecompCase{"FrameModeFalseDefault8", kHead + Feature("*ZTFrameMode", "False") + kTail,
                   kFirstFeature + kBpp8 + kMonoCpr, "decomp-bpp8.ppd"},
        DecompCase{"FrameModeFalseDefault1", kHead + Feature("*ZTFrameMode", "False") + kTail,
                   kFirstFeature + kMonoCpr, "decomp-bpp1.ppd"},
        DecompCase{"FrameModeTrueDefault8", kHead + Feature("*ZTFrameMode", "True") + kTail,
                   kFirstFeature + kBpp1 + kMonoCpr, "decomp-bpp8.ppd"},
        DecompCase{"MarkerLineTrcScr", kHead + "% TSCR=1 GSCR=2 ISCR=3 TTRC=10 GTRC=11 ITRC=12\n" + kTail,
                   Attrs({"TSCR", "GSCR", "ISCR", "TTRC", "GTRC", "ITRC"}, {1, 2, 3, 10, 11, 12}) + kMonoCpr},
        DecompCase{"MarkerLineCpr", kHead + "%TCPR=3 GCPR=0 ICPR=1\n" + kTail,
                   Attrs({"TCPR", "GCPR", "ICPR"}, {3, 0, 1}) + kMonoCpr},
        // five of the six names are not enough, nor are two of the three
        DecompCase{"MarkerLineIncomplete", kHead + "% TSCR=1 GSCR=2 ISCR=3 TTRC=10 GTRC=11\n% TCPR=1 GCPR=2\n" + kTail,
                   kMonoCpr},
        DecompCase{"TwoFeatureLines",
                   kHead + Feature("*ZTTonerSaver", "Mode2") + Feature("*Smoothing", "True") + kTail,
                   kFirstFeature + "@PJL SET ECONOMODE=MODE2\n@PJL SET RET=ON\n" + kMonoCpr},
        DecompCase{"UnknownChoice", kHead + Feature("*ZTTrapMode", "True") + Feature("*ZTColorMode", "color") + kTail,
                   kFirstFeature + kMonoCpr},
        DecompCase{"RunsOfSpacesAndCRLF", kHead + "%%BeginFeature:   *ZTColorMode    Color  extra\r\n" + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        // only the last piece of a long line is examined
        DecompCase{"LongLineLastPieceIsFeature", kHead + kPiece + Feature("*ZTColorMode", "Black") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr},
        DecompCase{"LongLineFeatureInFirstPiece",
                   kHead + "%%BeginFeature: *ZTColorMode Black " + kPiece + "\n" + kTail, kMonoCpr},
        DecompCase{"NulEndsTheLine", kHead + Bytes("%%BeginFeature: *ZTColorMode Black\0 Color\n") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr},
        // an unterminated last line is spooled but not examined
        DecompCase{"UnterminatedFeatureLine", kHead + "%%BeginFeature: *ZTColorMode Color", kMonoCpr, "decomp.ppd", 0},
        DecompCase{"EndsWithByte4", kHead + kTail + "\x04", kMonoCpr},
        DecompCase{"EmptyInput", "", kMonoCpr, "decomp.ppd", 0},

        // ---- Limits ----
        // a longer choice replaces the slot's value and matches nothing
        DecompCase{"ChoiceLongerThanSlot",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBImageType", "Photo") +
                       Feature("*ZTRGBCorrection", "None") + Feature("*ZTRGBCorrection", "None" + kLongChoice) +
                       Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        DecompCase{"LongColorModeChoice", kHead + Feature("*ZTColorMode", "Color" + kLongChoice) + kTail,
                   kFirstFeature + kMonoCpr},
        // a feature line longer than 100 bytes is split whole
        DecompCase{"FeatureLineOver100Bytes",
                   kHead + "%%BeginFeature: *ZTColorMode" + std::string(120, ' ') + "Color\n" + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        DecompCase{"KeywordOver100Bytes", kHead + Feature("*" + std::string(300, 'Z'), "Color") + kTail,
                   kFirstFeature + kMonoCpr},
        // the first 100 digits count; the 100th has no partner in the list, so 67 gives 6
        DecompCase{"MoreThan100Digits", kHead + "% TCPR GCPR ICPR" + Repeat(" ABCD=5", 99) + " WXYZ=67 LATE=8\n" + kTail,
                   Repeat(Attr("@ABCD=5"), 99) + Attr("@WXYZ=6") + kMonoCpr},
        DecompCase{"PairsAndTriples", kHead + "% TCPR GCPR ICPR ABCD=123\n" + kTail,
                   Attr("@ABCD=12") + Attr("@CD=1=3") + kMonoCpr},
        // a value needs five bytes in front of it: at index 5 it is read, at index 4 or 0 skipped
        DecompCase{"DigitsNearLineStart", kHead + "12 TCPR GCPR ICPR\nabcd5 TCPR GCPR ICPR\nABCD=5 TCPR GCPR ICPR\n" + kTail,
                   Attr("@ABCD=5") + kMonoCpr},
        DecompCase{"FewerThanThreeTokens",
                   kHead + "%%BeginFeature: *ZTFrameMode\n%%BeginFeature:\n%%BeginFeature:*ZTFrameMode True\n" +
                       Feature("*ZTFrameMode", "True") + kTail,
                   kFirstFeature + kBpp1 + kMonoCpr},
        // a name that cannot stand inside a quoted PJL value is skipped
        DecompCase{"UnquotableName", kHead + "% TCPR GCPR ICPR \"ABC=1 A\tBC=2 ABCD=3\n" + kTail,
                   Attr("@ABCD=3") + kMonoCpr}),
    CaseName<DecompCase>);

// ---- The feature table ----

TEST(FeatureTable, EveryRowIsFoundByItsOwnKeywordAndChoice) {
  for (const FeatureCommandRow& row : FeaturePPDKeyNameandMarkedValuetoPJLCommand) {
    SCOPED_TRACE(std::string(row.keyword) + " " + row.choice);
    // no earlier row shadows it, and its command is one whole PJL line
    EXPECT_EQ(GetThePJLCommandfromKeywordsandMarkedValue(row.keyword, row.choice), row.command);
    const std::string command = row.command;
    EXPECT_EQ(command.rfind("@PJL SET ", 0), 0u);
    EXPECT_EQ(command.find('\n'), command.size() - 1);
  }
}

TEST(FeatureTable, DensityRowsCoverEveryColourRangeAndChoice) {
  const char* colors[][2] = {{"Cyan", "C"}, {"Magenta", "M"}, {"Yellow", "Y"}, {"Black", "K"}};
  const char* ranges[][2] = {{"Low", "L"}, {"Mid", "M"}, {"High", "H"}};
  const char* choices[] = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};
  for (auto& color : colors) {
    for (auto& range : ranges) {
      const std::string keyword = std::string("*ZTColorDensity") + color[0] + range[0];
      for (int v = 0; v < 7; ++v) {
        const char* command = GetThePJLCommandfromKeywordsandMarkedValue(keyword.c_str(), choices[v]);
        ASSERT_NE(command, nullptr) << keyword << " " << choices[v];
        EXPECT_EQ(command, Attr(std::string("@AJ") + color[1] + range[1] + "=" + std::to_string(v)));
      }
      EXPECT_EQ(GetThePJLCommandfromKeywordsandMarkedValue(keyword.c_str(), "+4"), nullptr);
      EXPECT_EQ(GetThePJLCommandfromKeywordsandMarkedValue(keyword.c_str(), "3"), nullptr);
    }
  }
}

struct LookupCase {
  const char* label;
  const char* keyword;
  const char* choice;
  const char* command;  // null: no row
};

class FeatureLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(FeatureLookup, ExactKeywordAndChoice) {
  const LookupCase& c = GetParam();
  const char* got = GetThePJLCommandfromKeywordsandMarkedValue(c.keyword, c.choice);
  if (c.command == nullptr) {
    EXPECT_EQ(got, nullptr) << got;
  } else {
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.command);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FeatureLookup,
    testing::Values(
        LookupCase{"ColorModeColor", "*ZTColorMode", "Color", "@PJL SET JOBATTR=\"@RENDERMODE=COLOR\"\n"},
        LookupCase{"InvalidateProfile", "*ZTInvalidateColorProfile", "True", "@PJL SET JOBATTR=\"@CPRO=ON\"\n"},
        LookupCase{"Trap", "*ZTSetTrapMode", "False", "@PJL SET JOBATTR=\"@TRAP=OFF\"\n"},
        LookupCase{"LetterHead", "*ZTLetterHeadDuplexMode", "DupAuto", "@PJL SET JOBATTR=\"@DDPM=AUTO\"\n"},
        LookupCase{"GrayBalance", "*ZTGrayBalance", "True", "@PJL SET JOBATTR=\"@GRGU=TEXTGRAPHICS\"\n"},
        LookupCase{"OutputModeHighSpeed", "*ZTOutputMode", "HighSpeed", "@PJL SET BITSPERPIXEL=1\n"},
        LookupCase{"OutputModeStandard", "*ZTOutputMode", "Standard", "@PJL SET BITSPERPIXEL=8\n"},
        LookupCase{"Bright5", "*ZTBrightness", "Bright5", "@PJL SET JOBATTR=\"@PSBR=5\"\n"},
        LookupCase{"Normal", "*ZTBrightness", "Normal", "@PJL SET JOBATTR=\"@PSBR=0\"\n"},
        LookupCase{"Dark5", "*ZTBrightness", "Dark5", "@PJL SET JOBATTR=\"@PSBR=-5\"\n"},
        LookupCase{"Dark1", "*ZTBrightness", "Dark1", "@PJL SET JOBATTR=\"@PSBR=-1\"\n"},
        LookupCase{"ProfileSRGB", "*ZTRGBInputProfile", "SRGB", "@PJL SET JOBATTR=\"@RGBP=SRGB\"\n"},
        LookupCase{"BrightnessCorrectionDarkest", "*ZTRGBBCorrection", "Darkest", "@PJL SET JOBATTR=\"@RGBG=26\"\n"},
        LookupCase{"BrightnessCorrectionLight", "*ZTRGBBCorrection", "Light", "@PJL SET JOBATTR=\"@RGBG=14\"\n"},
        LookupCase{"SmoothingFalse", "*Smoothing", "False", "@PJL SET RET=OFF\n"},
        LookupCase{"TonerSaverMode3", "*ZTTonerSaver", "Mode3", "@PJL SET ECONOMODE=MODE3\n"},
        LookupCase{"TonerSaverTrue", "*ZTTonerSaver", "True", "@PJL SET ECONOMODE=ON\n"},
        LookupCase{"SaveBlankSheet", "*ZTSaveBlankSheet", "True", "@PJL SET JOBATTR=\"@SBKP=ON\"\n"},
        LookupCase{"MonochromePriority", "*ZTMonochromePriority", "False", "@PJL SET JOBATTR=\"@BSPM=OFF\"\n"},
        // the rendering intent is no table row; nor are keywords without their asterisk or in
        // other letter case
        LookupCase{"RenderingIntent", "*ZTRGBCorrection", "Off", nullptr},
        LookupCase{"NoAsterisk", "ZTColorMode", "Color", nullptr},
        LookupCase{"ChoiceCase", "*ZTColorMode", "color", nullptr},
        LookupCase{"KeywordPrefix", "*ZTColorModeX", "Color", nullptr},
        LookupCase{"FrameMode", "*ZTFrameMode", "True", nullptr},
        LookupCase{"NullKeyword", nullptr, "Color", nullptr}),
    CaseName<LookupCase>);

// ---- Colour-processing attributes from the slots ----

struct SlotCase {
  const char* label;
  const char* slots[kImageOptionsCount];  // colour mode, image type, profile, correction, screen
  std::string expected;
};

class ColorProcessing : public testing::TestWithParam<SlotCase> {};

TEST_P(ColorProcessing, AttributesFromTheFinalSlots) {
  char slots[kImageOptionsCount][kImageOptionSize] = {};
  for (int i = 0; i < kImageOptionsCount; ++i) snprintf(slots[i], kImageOptionSize, "%s", GetParam().slots[i]);
  FILE* out = tmpfile();
  gPrinterOut = out;
  OutputColorProcessingAttributes(slots);
  gPrinterOut = stdout;
  EXPECT_TRUE(SameBytes(GetParam().expected, StreamContents(out)));
  fclose(out);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, ColorProcessing,
    testing::Values(
        SlotCase{"NoneStandard", {"Color", "Standard", "", "None", "Auto"}, Cpr(11, 12) + TrcScr(11, 12)},
        SlotCase{"NonePhoto", {"Color", "Photo", "AdobeRGB", "None", "Auto"}, Cpr(13, 14) + TrcScr(13, 14)},
        SlotCase{"NonePresentation", {"Color", "Presentation", "", "None", ""}, Cpr(15, 16)},
        SlotCase{"NoneSRGB", {"Color", "sRGB", "", "None", ""}, Cpr(17, 18)},
        SlotCase{"NonePOP", {"Color", "POP", "", "None", ""}, Cpr(19, 20)},
        SlotCase{"NoneOff", {"Color", "Off", "", "None", "Auto"}, Cpr(31, 31) + TrcScr(31, 31)},
        SlotCase{"PerceptualSRGB", {"Color", "", "SRGB", "Perceptual", ""}, Cpr(41, 42)},
        SlotCase{"SaturationSRGB", {"Color", "Photo", "SRGB", "Saturation", ""}, Cpr(43, 44)},
        SlotCase{"RelativeSRGB", {"Color", "", "SRGB", "RelativeC", ""}, Cpr(45, 46)},
        SlotCase{"AbsoluteSRGB", {"Color", "", "SRGB", "AbsoluteC", ""}, Cpr(47, 48)},
        SlotCase{"PerceptualAdobe", {"Color", "", "AdobeRGB", "Perceptual", "Screen2"}, Cpr(49, 50) + TrcScr(62)},
        SlotCase{"SaturationAdobe", {"Color", "", "AdobeRGB", "Saturation", ""}, Cpr(51, 52)},
        SlotCase{"RelativeAdobe", {"Color", "", "AdobeRGB", "RelativeC", ""}, Cpr(53, 54)},
        SlotCase{"AbsoluteAdobe", {"Color", "", "AdobeRGB", "AbsoluteC", "Screen1"}, Cpr(55, 56) + TrcScr(61)},
        SlotCase{"ImageTypeCase", {"Color", "photo", "", "None", "Auto"}, ""},
        SlotCase{"EmptyCorrection", {"Color", "Photo", "SRGB", "", "Screen3"}, TrcScr(63)},
        SlotCase{"UnknownScreen", {"Color", "Photo", "", "None", "Screen4"}, Cpr(13, 14)},
        SlotCase{"AllEmpty", {"", "", "", "", ""}, kMonoCpr},
        SlotCase{"BlackIgnoresPair", {"Black", "Photo", "", "None", "Auto"}, kMonoCpr + TrcScr(33, 34)},
        SlotCase{"BlackScreen2", {"Black", "", "", "", "Screen2"}, kMonoCpr + TrcScr(65)},
        SlotCase{"BlackScreen3", {"Black", "", "", "", "Screen3"}, kMonoCpr + TrcScr(66)}),
    CaseName<SlotCase>);

TEST(GetSubString, BytesFromFirstToLastInclusive) {
  EXPECT_EQ(GetSubString("TSCR=12", 0, 3), "TSCR");
  EXPECT_EQ(GetSubString("TSCR=12", 5, 6), "12");
  EXPECT_EQ(GetSubString("TSCR=12", 5, 5), "1");
}

// ---- The spool file ----

// Local time in a known zone for the spool names.
class SpoolNames : public testing::Test {
 protected:
  void SetUp() override { tzset(); }
  void TearDown() override {
    SetSpoolTimeForTesting(0);
    tzset();
  }
  ScopedEnv tz_{"TZ", "UTC"};
  // 3 May 2011 14:05:09 UTC
  static constexpr time_t kWhen = 1304431509;
};

TEST_F(SpoolNames, PatternIsZtTimeUniquePartJob) {
  EXPECT_EQ(BuildSpoolPath("/var/spool/cups/tmp", kWhen, 4711, 0), "/var/spool/cups/tmp/zt20110503140509-4711-0.job");
  EXPECT_EQ(BuildSpoolPath("/tmp", kWhen, 4711, 12), "/tmp/zt20110503140509-4711-12.job");
}

TEST_F(SpoolNames, DirectoryIsTmpdirElseTmp) {
  {
    ScopedEnv tmpdir("TMPDIR", "/var/spool/cups/tmp");
    EXPECT_EQ(SpoolDirectory(), "/var/spool/cups/tmp");
  }
  {
    ScopedEnv tmpdir("TMPDIR", "");
    EXPECT_EQ(SpoolDirectory(), "/tmp");
  }
  {
    ScopedEnv tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(SpoolDirectory(), "/tmp");
  }
}

const std::string kSmallJob = kHead + Feature("*ZTColorMode", "Black") + kTail;
const std::string kSmallJobOut = kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + kEnterPS + kSmallJob + "\x04";

TEST_F(SpoolNames, ExistingNamesAndLinksAreNeitherFollowedNorOverwritten) {
  SpoolPlace place;
  SetSpoolTimeForTesting(kWhen);
  const long pid = static_cast<long>(getpid());
  const std::string victim = place.top.file("victim");
  WriteFile(victim, "someone's file");
  // the first candidate names: a link to a file, a dangling link, another run's spool file
  fs::create_symlink(victim, BuildSpoolPath(place.dir, kWhen, pid, 0));
  fs::create_symlink(place.top.file("nowhere"), BuildSpoolPath(place.dir, kWhen, pid, 1));
  WriteFile(BuildSpoolPath(place.dir, kWhen, pid, 2), "other job");

  const DecompRun run = RunDecomposition(kSmallJob, "decomp.ppd", place.dir);
  EXPECT_EQ(run.result, 1);
  EXPECT_TRUE(SameBytes(kSmallJobOut, run.out));
  EXPECT_EQ(ReadFile(victim), "someone's file");
  EXPECT_FALSE(fs::exists(place.top.file("nowhere")));
  EXPECT_TRUE(fs::is_symlink(BuildSpoolPath(place.dir, kWhen, pid, 0)));
  EXPECT_TRUE(fs::is_symlink(BuildSpoolPath(place.dir, kWhen, pid, 1)));
  EXPECT_EQ(ReadFile(BuildSpoolPath(place.dir, kWhen, pid, 2)), "other job");
  EXPECT_EQ(FolderEntries(place.dir).size(), 3u);  // its own spool file is gone
}

TEST_F(SpoolNames, EveryNameTakenFailsTheJobWithoutPostScript) {
  SpoolPlace place;
  SetSpoolTimeForTesting(kWhen);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::create_symlink(place.top.file("nowhere"), BuildSpoolPath(place.dir, kWhen, static_cast<long>(getpid()), attempt));
  }
  const DecompRun run = RunDecomposition(kSmallJob, "decomp.ppd", place.dir);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status.rfind("ERROR: cannot create the spool file ", 0), 0u) << run.status;
  EXPECT_FALSE(fs::exists(place.top.file("nowhere")));
}

TEST(SpoolFailure, MissingSpoolFolderFailsTheJob) {
  TempDir top;
  ScopedEnv tmpdir("TMPDIR", top.file("missing").c_str());
  const std::string job = top.file("job.ps");
  WriteFile(job, kSmallJob);
  const RunResult r = RunFilterInProcess(FilterArgs("", job), DataPath("decomp.ppd"));
  EXPECT_EQ(r.exitStatus, 1);
  // header and trailer, nothing of the job
  EXPECT_TRUE(SameBytes(kJobStart + kTrailer, r.out));
  EXPECT_NE(r.err.find("ERROR: cannot create the spool file " + top.file("missing")), std::string::npos) << r.err;
}

TEST(SpoolFailure, SpoolThatCannotBeWrittenWholeFailsTheJob) {
  SpoolPlace place;
  const std::string job = kHead + Repeat("%% some PostScript of the page that takes room\n", 4000) + kTail;
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 64 * 1024;  // the spool file cannot grow past this
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const DecompRun run = RunDecomposition(job, "decomp.ppd", place.dir);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "");  // no attributes, no enter-PostScript command, no truncated job
  EXPECT_EQ(run.status.rfind("ERROR: cannot write the spool file ", 0), 0u) << run.status;
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// ---- Cancel ----

std::string Page(int n) { return "%%Page: " + std::to_string(n) + "\nbp\n(page " + std::to_string(n) + ") show\nep\n"; }

// Nothing of the job has gone to the printer while it is spooled, so a cancel then sends none of
// its pages: the PostScript job is only the byte 4.
TEST(DecompositionCancel, CancelledWhileSpoolingSendsOnlyTheByte4) {
  SpoolPlace place;
  const std::string head = kHead + Feature("*ZTColorMode", "Black") + "%%EndSetup\n";
  const DecompRun run = RunDecomposition(head + Page(1) + Page(2) + Page(3), "decomp.ppd", place.dir, true);
  EXPECT_EQ(run.result, 1);
  EXPECT_TRUE(SameBytes(kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + kEnterPS + "\x04", run.out));
  EXPECT_EQ(run.status, "");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// Cancelled in the program's first instant: the same, and the end of job follows.
TEST(DecompositionCancel, TerminationBeforeTheFirstReadSendsOnlyTheByte4) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  const std::string jobPath = place.top.file("job.ps");
  WriteFile(jobPath, kHead + "%%EndSetup\n" + Page(1) + Page(2));
  const RunResult r = RunFilterWithSignals(FilterArgs("", jobPath), DataPath("decomp.ppd"), {SIGTERM}, {SIGTERM});
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(kJobStart + kMonoCpr + kEnterPS + "\x04" + kTrailer, r.out));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// Cancelled once two pages are in the spool file: none of them is sent.
TEST(DecompositionCancel, TerminationWhileSpoolingSendsOnlyTheByte4) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  FilterProcess p = StartFilterProcess(FilterArgs(""), DataPath("decomp.ppd"));
  ASSERT_GT(p.pid, 0);
  const std::string first = kHead + Feature("*ZTColorMode", "Black") + "%%EndSetup\n" + Page(1) + Page(2);
  ASSERT_EQ(write(p.stdinFd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The spooling pass writes out what it has before it waits for more input.
  for (int tries = 0; tries < 5000; ++tries) {
    const std::vector<std::string> entries = FolderEntries(place.dir);
    struct stat st;
    if (entries.size() == 1 && stat((place.dir + "/" + entries[0]).c_str(), &st) == 0 &&
        st.st_size == static_cast<off_t>(first.size())) {
      break;
    }
    usleep(1000);
  }
  ASSERT_EQ(kill(p.pid, SIGTERM), 0);
  const std::string rest = Page(3) + "%%EOF\n";
  ASSERT_EQ(write(p.stdinFd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(p.stdinFd);
  const std::string out = ReadAll(p.stdoutFd);
  const std::string err = ReadAll(p.stderrFd);
  close(p.stdoutFd);
  close(p.stderrFd);
  RunResult r;
  WaitProcess(p.pid, r);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(kJobStart + kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + kEnterPS + "\x04" +
                            kTrailer,
                        out));
  EXPECT_EQ(err, "");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

TEST(DecompositionCancel, TerminationDuringTheCopyBackStopsAtAPageEndAndRemovesTheSpool) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  // Far more than the pipe, the output buffer and a read block hold, so the filter is still
  // copying back when the first page has been read.
  std::string job = "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n";
  const std::string body = Repeat("72 720 moveto (a line of text on the page) show\n", 400);
  const int pages = 200;
  for (int p = 1; p <= pages; ++p) job += "%%Page: " + std::to_string(p) + "\nbp\n" + body + "ep\n";
  const std::string jobPath = place.top.file("job.ps");
  WriteFile(jobPath, job);

  FilterProcess p = StartFilterProcess(FilterArgs("", jobPath), DataPath("decomp.ppd"));
  ASSERT_GT(p.pid, 0);
  close(p.stdinFd);
  std::string out = ReadUntil(p.stdoutFd, kEnterPS + "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n%%Page: 1\nbp\n" + body + "ep\n");
  ASSERT_NE(out.find(body + "ep\n"), std::string::npos);

  // While it copies, the spool file is there: one file of the filter's user alone.
  const std::vector<std::string> entries = FolderEntries(place.dir);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(std::regex_match(entries[0], std::regex("zt[0-9]{14}-" + std::to_string(p.pid) + "-0\\.job")))
      << entries[0];
  struct stat st;
  ASSERT_EQ(lstat((place.dir + "/" + entries[0]).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());

  ASSERT_EQ(kill(p.pid, SIGTERM), 0);
  out += ReadAll(p.stdoutFd);
  const std::string err = ReadAll(p.stderrFd);
  close(p.stdoutFd);
  close(p.stderrFd);
  RunResult r;
  WaitProcess(p.pid, r);

  EXPECT_EQ(r.exitStatus, 0);
  const std::string end = "ep\n\x04" + kTrailer;
  ASSERT_GE(out.size(), end.size());
  EXPECT_TRUE(SameBytes(end, out.substr(out.size() - end.size())));
  EXPECT_EQ(out.find("%%Page: " + std::to_string(pages) + "\n"), std::string::npos) << "the whole job went out";
  // A page line for each page sent, and none for the others.
  int sent = 0;
  for (size_t at = out.find("\nep\n"); at != std::string::npos; at = out.find("\nep\n", at + 1)) ++sent;
  std::string pageLines;
  for (int page = 1; page <= sent; ++page) pageLines += "PAGE:" + std::to_string(page) + " 1\n";
  EXPECT_EQ(err, pageLines);
  EXPECT_TRUE(FolderEntries(place.dir).empty()) << "spool file left behind";
}

// ---- The page ends and the copy back after a cancel ----

// Offsets just past the page-end lines (their line end included), as the byte-at-a-time line
// cutter sees them.
std::vector<uint64_t> PageEndLineEnds(const std::string& spool) {
  std::vector<uint64_t> ends;
  std::string piece;
  for (size_t i = 0; i < spool.size(); ++i) {
    const char c = spool[i];
    if (c != '\r' && c != '\n') {
      piece += c;
      if (piece.size() == kPiece.size()) piece.clear();
      continue;
    }
    const std::string text = piece.substr(0, piece.find('\0'));
    if (text == "ep" || text == "endp" || text == "showpage") ends.push_back(i + 1);
    piece.clear();
  }
  return ends;
}

void MarkEveryEvent(int event, int, FILE* out) { fprintf(out, "%% event %d\n", event); }

struct SpooledJob {
  std::string spool;
  std::vector<uint64_t> ends;  // as the spooling pass reported them
};

// The spooling pass over job, in reads of readSize bytes, with a fragment at every event if asked.
SpooledJob Spool(const TempDir& dir, const std::string& job, size_t readSize, bool fragments) {
  WriteFile(dir.file("job"), job);
  const int in = open(dir.file("job").c_str(), O_RDONLY);
  FILE* out = fopen(dir.file("spool").c_str(), "w+");
  SpooledJob spooled;
  PSCopyOptions options;
  options.out = out;
  options.closingByte4 = true;
  options.readSize = readSize;
  if (fragments) options.hook = MarkEveryEvent;
  options.pageEnd = [](int page, uint64_t end, void* ends) {
    auto& list = *static_cast<std::vector<uint64_t>*>(ends);
    EXPECT_EQ(page, static_cast<int>(list.size()) + 1);
    list.push_back(end);
  };
  options.pageEndContext = &spooled.ends;
  CopyPSLines(in, options);
  close(in);
  fclose(out);
  spooled.spool = ReadFile(dir.file("spool"));
  return spooled;
}

// The spooling pass finds each page end where the line cutter sees it, fragments and long lines
// included; the copy back, cancelled when it has reached any offset, finishes the page it is in
// (nothing when it is at a page boundary, the start included) and ends with the byte 4, without
// repeating a byte, with a page line for the page it finished.
TEST(DecompositionCopyBack, CancelledAtAnyOffsetStopsAtTheNextPageEnd) {
  const std::string job = "%!PS\nbp\n(one) show\nep\r\n" + kPiece + "ep\n" + kPiece.substr(1) + "ep\n" +
                          std::string(20000, 'y') + "\nendp\n" + Bytes("ep\0x\n") + std::string(70000, 'z') +
                          "ep\n" + std::string(2 * kPiece.size(), 'w') + "showpage\rtail ep\n%%EOF\n";
  TempDir dir;
  for (const size_t readSize : {size_t{0}, size_t{7}, size_t{4096}}) {
    for (const bool fragments : {false, true}) {
      SCOPED_TRACE("reads of " + std::to_string(readSize) + (fragments ? ", with fragments" : ""));
      JobFilterResetState();
      const SpooledJob spooled = Spool(dir, job, readSize, fragments);
      const std::string& spool = spooled.spool;
      EXPECT_EQ(spool.find("% event") != std::string::npos, fragments);
      ASSERT_EQ(spooled.ends, PageEndLineEnds(spool));
      ASSERT_EQ(spooled.ends.size(), 5u);  // not the "p" after a piece, the long "z" line or "tail ep"
      if (readSize == 7) continue;  // the page ends are the same: the copy back needs no second look
      const int fd = open(dir.file("spool").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      std::vector<size_t> offsets;
      for (size_t at = 0; at <= spool.size(); at += 997) offsets.push_back(at);
      for (const uint64_t end : spooled.ends) {
        for (size_t at = end - 3; at <= end + 2 && at <= spool.size(); ++at) offsets.push_back(at);
      }
      offsets.push_back(spool.size());
      for (const size_t at : offsets) {
        SCOPED_TRACE("cancelled at offset " + std::to_string(at));
        const auto next = std::lower_bound(spooled.ends.begin(), spooled.ends.end(), at);
        const bool boundary = at == 0 || (next != spooled.ends.end() && *next == at);
        std::string expected;
        std::string pageLine;
        if (at == spool.size()) {
          expected = "";
        } else if (boundary) {
          expected = "\x04";
        } else if (next == spooled.ends.end()) {
          expected = spool.substr(at);  // after the last page: the rest, which ends in the byte 4
        } else {
          expected = spool.substr(at, *next - at) + "\x04";
          pageLine = "PAGE:" + std::to_string(next - spooled.ends.begin() + 1) + " 1\n";
        }
        JobFilterResetState();
        CancelJob = 1;
        CapturedStreams streams;
        SpoolPageEnds ends;
        for (const uint64_t end : spooled.ends) ends.Add(end);
        ASSERT_TRUE(ends.StartReading());
        CopySpoolBack(fd, static_cast<off_t>(at), ends, "1");
        ASSERT_TRUE(SameBytes(expected, streams.printed()));
        ASSERT_EQ(streams.status(), pageLine);
      }
      close(fd);
    }
  }
  JobFilterResetState();
}

// Far more page ends than memory keeps: the rest go to a file beside the spool file, read back in
// order, and removed with the list.
TEST(DecompositionCopyBack, PageEndsBeyondTheMemoryGoToAFileAndBack) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  constexpr uint64_t kCount = 100000;
  {
    SpoolPageEnds ends;
    for (uint64_t i = 1; i <= kCount; ++i) ASSERT_TRUE(ends.Add(3 * i));
    EXPECT_EQ(FolderEntries(place.dir).size(), 1u);
    ASSERT_TRUE(ends.StartReading());
    uint64_t end = 0;
    for (uint64_t i = 1; i <= kCount; ++i) {
      ASSERT_TRUE(ends.Next(&end));
      ASSERT_EQ(end, 3 * i);
    }
    EXPECT_FALSE(ends.Next(&end));
  }
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// ---- A whole job ----

// Accounting in user mode with an entered ID, a secured held job, a watermark on every page, and
// device features, through the real program.
TEST(DecompositionJob, AccountingHoldWatermarkAndFeaturesByteForByte) {
  const std::string p = zt::key::kPrintSettingsPrefix;
  const std::vector<std::pair<std::string, std::string>> settings = {
      {p + "JBAVersion", "201"}, {p + "JBADateStringTicket", "05/03/2011"}, {p + "JBATimeStringTicket", "14:05:09"},
      {p + "JBAHostNameStringTicket", "alice-pc"}, {p + "JBAIPAddressStringTicket", "IC0A80A15"},
      {p + "JBAManageTypeListTicketKey", "2"}, {p + "JBAUserIDListCtrlTicket", "2"},
      {p + "JBAAdminUserIDListCtrlTicket", "1"}, {p + "JBAUserIDTextEditTicket", "acct-7"},
      {p + "JBAUserPasswordTextEditTicket", "GxRFRkY="}, {p + "JBAGroupIDTextEditTicket", "sales"},
      {p + "SecureVersion", "201"}, {p + "PrintType", "5"}, {p + "PrintTypeUserName", "alice"},
      {p + "PrintTypePassword", "MTIzNA=="}, {p + "DocumentNameType", "1"}};
  // Red at density 50 on every page.
  PsOptionWatermark watermark = ExampleSettings();
  SetText(watermark.WMARKNameTicket, "Confidential");
  SetText(watermark.WMARKTextTicket, "(CONFIDENTIAL)");
  watermark.WMARKColorRTicket = 1;
  watermark.WMARKDensityTicket = 50;
  std::string options = WatermarkOptions(watermark);
  for (const auto& [name, value] : settings) options += " " + name + "=" + value;

  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  const RunResult r = RunFilterProcess(FilterArgs(options, DataPath("golden-decomp.ps"), "Budget 2026"),
                                       DataPath("golden-decomp.ppd"));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("golden-decomp.pjl")), r.out));
  EXPECT_EQ(r.err, "PAGE:1 1\nPAGE:2 1\n");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// ---- The watermark events of the ordinary path ----

struct WatermarkCase {
  const char* label;
  const char* job;       // fixture
  int onlyFirst;
  const char* expected;  // fixture: the job as the ordinary path writes it with the watermark
};

class DecompositionWatermark : public testing::TestWithParam<WatermarkCase> {};

TEST_P(DecompositionWatermark, SpooledWithTheOrdinaryPathsFragments) {
  const WatermarkCase& c = GetParam();
  // The settings the expected fixtures were made with.
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = c.onlyFirst;
  SpoolPlace place;
  const DecompRun run = RunDecomposition(ReadFile(DataPath(c.job)), "decomp.ppd", place.dir, false, &w);
  const std::string expected = ReadFile(ExpectedPath(c.expected));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(SameBytes(kMonoCpr + kEnterPS + expected, run.out));
  // The spooling pass logs every line and fragment, as the ordinary path does; then come only the
  // command builder's lines, since the copy back logs nothing.
  const size_t spoolLine = run.log.find('\n');
  EXPECT_EQ(run.log.rfind("LOG: spool file = ", 0), 0u);
  const std::string lines = expected.substr(0, expected.size() - 1);
  EXPECT_TRUE(SameBytes(lines, run.log.substr(spoolLine + 1, lines.size())));
  EXPECT_EQ(run.log.substr(spoolLine + 1 + lines.size()).rfind("LOG:BuildPrintComand ", 0), 0u);
  EXPECT_EQ(run.log.find("LOG: spool file", spoolLine), std::string::npos);
  EXPECT_EQ(run.log.find("%%EOF", spoolLine + 1 + lines.size()), std::string::npos);
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, DecompositionWatermark,
    testing::Values(WatermarkCase{"EveryPage", "wm-pgsave-ep.ps", 0, "wm-pgsave-ep-every.pjl"},
                    WatermarkCase{"FirstPageOnly", "wm-pgsave-ep.ps", 1, "wm-pgsave-ep-first.pjl"},
                    WatermarkCase{"EndpPages", "wm-pm-endp.ps", 0, "wm-pm-endp-every.pjl"}),
    CaseName<WatermarkCase>);

}  // namespace
