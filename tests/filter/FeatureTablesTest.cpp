// The decomposition path's tables: the feature rows and their generator, the colour-processing
// attributes that the final slots call for.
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
#include "DecompositionTestSupport.h"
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

// ---- The feature table ----

TEST(FeatureTable, EveryRowIsFoundByItsOwnKeywordAndChoice) {
  // Walks the table itself, so a row added later is checked without touching this test. Looking a
  // row up by its own pair fails if an earlier row holds the same pair with a different command.
  for (const FeatureCommandRow& row : FeaturePPDKeyNameandMarkedValuetoPJLCommand) {
    SCOPED_TRACE(std::string(row.keyword) + " " + row.choice);
    // no earlier row shadows it, and its command is one whole PJL line
    EXPECT_EQ(GetThePJLCommandfromKeywordsandMarkedValue(row.keyword, row.choice), row.command);
    const std::string command = row.command;
    // A search that may only match at position 0 makes this a prefix test; any other start gives
    // npos.
    EXPECT_EQ(command.rfind("@PJL SET ", 0), 0u);
    // The first newline must also be the last character, which rules out a second line inside one
    // command. An empty command would give npos on both sides and pass here, but the prefix check
    // above has already failed it.
    EXPECT_EQ(command.find('\n'), command.size() - 1);
  }
}

// Builds 4 colours times 3 ranges, 12 keywords, and looks up 7 choices for each, 84 rows in all.
// For example "*ZTColorDensityCyanLow" with "-3" must give the attribute @AJCL=0, and with "+3"
// @AJCL=6.
TEST(FeatureTable, DensityRowsCoverEveryColourRangeAndChoice) {
  const char* colors[][2] = {{"Cyan", "C"}, {"Magenta", "M"}, {"Yellow", "Y"}, {"Black", "K"}};
  const char* ranges[][2] = {{"Low", "L"}, {"Mid", "M"}, {"High", "H"}};
  // The order matters: a choice's index is the value expected in the command, so "-3" is 0, "0" is
  // 3 and "+3" is 6.
  const char* choices[] = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};
  for (auto& color : colors) {
    for (auto& range : ranges) {
      const std::string keyword = std::string("*ZTColorDensity") + color[0] + range[0];
      for (int v = 0; v < 7; ++v) {
        const char* command = GetThePJLCommandfromKeywordsandMarkedValue(keyword.c_str(), choices[v]);
        // Stops the test on a missing row, before the next line compares the command as text.
        ASSERT_NE(command, nullptr) << keyword << " " << choices[v];
        EXPECT_EQ(command, Attr(std::string("@AJ") + color[1] + range[1] + "=" + std::to_string(v)));
      }
      // One step past the range has no row, and a positive choice needs its sign: "3" is not taken
      // for "+3".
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

// A case without a command demands a null answer; the others compare the text itself, not the
// pointers. The null check comes first with ASSERT so that a missing row ends the case there.
TEST_P(FeatureLookup, ExactKeywordAndChoice) {
  const LookupCase& c = GetParam();
  const char* got = GetThePJLCommandfromKeywordsandMarkedValue(c.keyword, c.choice);
  if (c.command == nullptr) {
    // The message is built only when the check fails, and then got is not null.
    EXPECT_EQ(got, nullptr) << got;
  } else {
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.command);
  }
}

// The brightness rows pin the sign of the value: Bright5 gives 5, Normal 0 and Dark5 -5. Several
// of the null cases change one detail of a pair that does have a row. KeywordPrefix, for instance,
// adds an X to "*ZTColorMode", which a comparison limited to the length of the row's keyword would
// wrongly accept. NullKeyword requires a null answer for a null keyword.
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
  // Everything the call may print, in order: the colour attribute first, then the screen. Empty
  // means that nothing at all is printed.
  std::string expected;
};

class ColorProcessing : public testing::TestWithParam<SlotCase> {};

TEST_P(ColorProcessing, AttributesFromTheFinalSlots) {
  char slots[kImageOptionsCount][kImageOptionSize] = {};
  // Copies each literal into its fixed-size slot, always terminated and cut at kImageOptionSize -
  // 1 characters. Slots given as "" stay empty strings.
  for (int i = 0; i < kImageOptionsCount; ++i) snprintf(slots[i], kImageOptionSize, "%s", GetParam().slots[i]);
  CapturedStreams streams;
  OutputColorProcessingAttributes(streams, slots);
  EXPECT_TRUE(SameBytes(GetParam().expected, streams.printed()));
}

// With the correction "None" the image type picks the pair and the profile does not count:
// NonePhoto carries AdobeRGB and still gives 13, 14. With a named correction, profile and
// correction pick it and the image type does not count: SaturationSRGB carries Photo yet gives 43,
// 44. An "Auto" screen repeats the colour pair, while Screen1 to Screen3 give 61 to 63. An
// unmatched name drops only its own part, as UnknownScreen and EmptyCorrection show. Black and
// empty colour modes print kMonoCpr, and for Black the screens have numbers of their own, such as
// 33, 34 for "Auto".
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

}  // namespace
