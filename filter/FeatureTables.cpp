// The decomposition path's tables, checked at compile time where they can be.
#include "FeatureTables.h"

#include <cstring>

#include "CommandTables.h"
#include "FindRow.h"
#include "PPDKeywords.h"

namespace {

// Compares a terminated table text with a view that need not end in a zero byte, so a keyword cut
// out of a line works without a copy. The terminator test stops the loop before it reads past the
// end of a; a null a equals nothing, not even an empty view.
constexpr bool TextEquals(const char* a, std::string_view b) {
  if (a == nullptr) return false;
  size_t i = 0;
  for (; i < b.size(); ++i) {
    if (a[i] != b[i] || a[i] == '\0') return false;
  }
  return a[i] == '\0';
}

constexpr size_t TextLength(const char* s) {
  size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// ---- The rows that are listed one by one ----

#define JOBATTR(value) "@PJL SET JOBATTR=\"" value "\"\n"
// Each command is a complete line with its own line end. A keyword and choice pair should stand
// here once, as a second row with the same pair would never be reached.
constexpr FeatureCommandRow kListedFeatureRows[] = {
    {"*ZTColorMode", "Color", JOBATTR("@RENDERMODE=COLOR")},
    {"*ZTColorMode", "Black", JOBATTR("@RENDERMODE=GRAYSCALE")},
    {"*ZTInvalidateColorProfile", "False", JOBATTR("@CPRO=OFF")},
    {"*ZTInvalidateColorProfile", "True", JOBATTR("@CPRO=ON")},
    {"*ZTSetTrapMode", "False", JOBATTR("@TRAP=OFF")},
    {"*ZTSetTrapMode", "True", JOBATTR("@TRAP=ON")},
    {"*ZTLetterHeadDuplexMode", "DupAuto", JOBATTR("@DDPM=AUTO")},
    {"*ZTLetterHeadDuplexMode", "DupOff", JOBATTR("@DDPM=OFF")},
    {"*ZTLetterHeadDuplexMode", "DupOn", JOBATTR("@DDPM=ON")},
    {"*ZTGrayBalance", "True", JOBATTR("@GRGU=TEXTGRAPHICS")},
    {"*ZTGrayBalance", "False", JOBATTR("@GRGU=OFF")},
    {"*ZTOutputMode", "HighSpeed", "@PJL SET BITSPERPIXEL=1\n"},
    {"*ZTOutputMode", "Standard", "@PJL SET BITSPERPIXEL=8\n"},
    {"*ZTBrightness", "Bright5", JOBATTR("@PSBR=5")},
    {"*ZTBrightness", "Bright4", JOBATTR("@PSBR=4")},
    {"*ZTBrightness", "Bright3", JOBATTR("@PSBR=3")},
    {"*ZTBrightness", "Bright2", JOBATTR("@PSBR=2")},
    {"*ZTBrightness", "Bright1", JOBATTR("@PSBR=1")},
    {"*ZTBrightness", "Normal", JOBATTR("@PSBR=0")},
    {"*ZTBrightness", "Dark5", JOBATTR("@PSBR=-5")},
    {"*ZTBrightness", "Dark4", JOBATTR("@PSBR=-4")},
    {"*ZTBrightness", "Dark3", JOBATTR("@PSBR=-3")},
    {"*ZTBrightness", "Dark2", JOBATTR("@PSBR=-2")},
    {"*ZTBrightness", "Dark1", JOBATTR("@PSBR=-1")},
    {"*ZTRGBInputProfile", "SRGB", JOBATTR("@RGBP=SRGB")},
    {"*ZTRGBInputProfile", "AdobeRGB", JOBATTR("@RGBP=ADOBERGB")},
    // A brightness level; *ZTRGBCorrection (the rendering intent) goes to a slot instead.
    {"*ZTRGBBCorrection", "Off", JOBATTR("@RGBG=0")},
    {"*ZTRGBBCorrection", "Lightest", JOBATTR("@RGBG=10")},
    {"*ZTRGBBCorrection", "Light", JOBATTR("@RGBG=14")},
    {"*ZTRGBBCorrection", "Standard", JOBATTR("@RGBG=18")},
    {"*ZTRGBBCorrection", "Dark", JOBATTR("@RGBG=22")},
    {"*ZTRGBBCorrection", "Darkest", JOBATTR("@RGBG=26")},
    {"*Smoothing", "True", "@PJL SET RET=ON\n"},
    {"*Smoothing", "False", "@PJL SET RET=OFF\n"},
    {"*ZTTonerSaver", "False", "@PJL SET ECONOMODE=OFF\n"},
    {"*ZTTonerSaver", "True", "@PJL SET ECONOMODE=ON\n"},
    {"*ZTTonerSaver", "Mode1", "@PJL SET ECONOMODE=MODE1\n"},
    {"*ZTTonerSaver", "Mode2", "@PJL SET ECONOMODE=MODE2\n"},
    {"*ZTTonerSaver", "Mode3", "@PJL SET ECONOMODE=MODE3\n"},
    {"*ZTSaveBlankSheet", "False", JOBATTR("@SBKP=OFF")},
    {"*ZTSaveBlankSheet", "True", JOBATTR("@SBKP=ON")},
    {"*ZTMonochromePriority", "False", JOBATTR("@BSPM=OFF")},
    {"*ZTMonochromePriority", "True", JOBATTR("@BSPM=ON")},
};
#undef JOBATTR
constexpr int kListedFeatureCount = static_cast<int>(sizeof kListedFeatureRows / sizeof kListedFeatureRows[0]);

// ---- The colour density rows: *ZTColorDensity<colour><range>, "-3".."+3" -> @AJ<c><r>=0..6 ----

struct DensityName {
  const char* name;
  char letter;
};
constexpr DensityName kDensityColors[] = {{"Cyan", 'C'}, {"Magenta", 'M'}, {"Yellow", 'Y'}, {"Black", 'K'}};
constexpr DensityName kDensityRanges[] = {{"Low", 'L'}, {"Mid", 'M'}, {"High", 'H'}};
// The position is the digit sent: "-3" stands at 0, "0" at 3 and "+3" at 6, so reordering these
// texts changes what the printer receives.
constexpr const char* kDensityChoices[] = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};
constexpr int kDensityColorCount = 4;
constexpr int kDensityRangeCount = 3;
constexpr int kDensityChoiceCount = 7;
constexpr int kDensityRowCount = kDensityColorCount * kDensityRangeCount * kDensityChoiceCount;
// 43 listed rows and 4 * 3 * 7 = 84 density rows make 127. The sum must match exactly: a spare
// entry would hold null texts and a surplus row would not fit.
static_assert(kListedFeatureCount + kDensityRowCount == kFeatureCommandCount);

// Storage for the generated texts, as a table row holds just pointers. The longest keyword,
// *ZTColorDensityMagentaHigh, takes 27 bytes with its terminator and a command takes 28; an
// overrun during constant evaluation would stop the build.
struct DensityTexts {
  char keyword[32];
  char command[32];
};

constexpr void Append(char* to, size_t& at, const char* text) {
  for (size_t i = 0; text[i] != '\0'; ++i) to[at++] = text[i];
  // Leaves at on the terminator, so the next call overwrites it and continues the text: after
  // "*ZTColorDensity" at is 15, and "Cyan" goes to 15 through 18.
  to[at] = '\0';
}

constexpr std::array<DensityTexts, kDensityRowCount> MakeDensityTexts() {
  std::array<DensityTexts, kDensityRowCount> texts{};
  int row = 0;
  for (const DensityName& color : kDensityColors) {
    for (const DensityName& range : kDensityRanges) {
      // The choice must stay the innermost loop, because MakeFeatureTable gets it back as the row
      // number modulo 7.
      for (int value = 0; value < kDensityChoiceCount; ++value, ++row) {
        size_t k = 0;
        Append(texts[row].keyword, k, "*ZTColorDensity");
        Append(texts[row].keyword, k, color.name);
        Append(texts[row].keyword, k, range.name);
        // '0' + value gives a single digit, which holds for up to ten choices. The closing zero
        // byte is needed because Append reads up to it.
        const char attribute[] = {'@', 'A', 'J', color.letter, range.letter, '=', static_cast<char>('0' + value), '\0'};
        size_t c = 0;
        Append(texts[row].command, c, "@PJL SET JOBATTR=\"");
        Append(texts[row].command, c, attribute);
        Append(texts[row].command, c, "\"\n");
      }
    }
  }
  return texts;
}

// Must have static storage, since the feature rows point into these texts for the whole run.
constexpr std::array<DensityTexts, kDensityRowCount> kDensityTexts = MakeDensityTexts();

constexpr std::array<FeatureCommandRow, kFeatureCommandCount> MakeFeatureTable() {
  std::array<FeatureCommandRow, kFeatureCommandCount> rows{};
  int i = 0;
  for (const FeatureCommandRow& row : kListedFeatureRows) rows[i++] = row;
  for (int d = 0; d < kDensityRowCount; ++d) {
    // Row 32 is colour 1, range 1, choice 4, as (1 * 3 + 1) * 7 + 4 = 32; 32 % 7 gives back 4, so
    // "+1" is paired with the command for @AJMM=4.
    rows[i++] = {kDensityTexts[d].keyword, kDensityChoices[d % kDensityChoiceCount], kDensityTexts[d].command};
  }
  return rows;
}

}  // namespace

// The extern declaration in the header gives the table external linkage, which constexpr alone
// would not do at namespace scope. Being constexpr, it can be searched by the assertions below
// during compilation.
constexpr std::array<FeatureCommandRow, kFeatureCommandCount> FeaturePPDKeyNameandMarkedValuetoPJLCommand =
    MakeFeatureTable();

namespace {

// First match wins.
constexpr const char* FeatureCommandOf(std::string_view keyword, std::string_view choice) {
  for (const FeatureCommandRow& row : FeaturePPDKeyNameandMarkedValuetoPJLCommand) {
    if (TextEquals(row.keyword, keyword) && TextEquals(row.choice, choice)) return row.command;
  }
  return nullptr;
}

constexpr bool SameText(const char* a, const char* b) { return a != nullptr && TextEquals(a, b); }
// These check the generator at a middle row and at the first and last density rows, against
// swapped letters or a shifted digit.
static_assert(SameText(FeatureCommandOf("*ZTColorDensityMagentaMid", "+1"), "@PJL SET JOBATTR=\"@AJMM=4\"\n"));
static_assert(SameText(FeatureCommandOf("*ZTColorDensityCyanLow", "-3"), "@PJL SET JOBATTR=\"@AJCL=0\"\n"));
static_assert(SameText(FeatureCommandOf("*ZTColorDensityBlackHigh", "+3"), "@PJL SET JOBATTR=\"@AJKH=6\"\n"));
static_assert(FeatureCommandOf("*ZTColorDensityYellowHigh", "+4") == nullptr);

}  // namespace

const char* GetThePJLCommandfromKeywordsandMarkedValue(const char* keyword, const char* choice) {
  // Tested before the call, because building a string_view from a null pointer is undefined.
  if (keyword == nullptr || choice == nullptr) return nullptr;
  return FeatureCommandOf(keyword, choice);
}

const char* FindFeatureCommand(std::string_view keyword, std::string_view choice) {
  return FeatureCommandOf(keyword, choice);
}

// ---- Colour-processing attributes ----

const char* const CPRCommand[] = {"TCPR", "GCPR", "ICPR", nullptr};
// The value arrays in OutputColorProcessingAttributes follow this order and need one entry for
// each name before the null.
const char* const TRCSCRCommand[] = {"TTRC", "GTRC", "ITRC", "TSCR", "GSCR", "ISCR", nullptr};

namespace {

struct ColorPair {
  int a;
  int b;
};

// Rendering intent, image type and input profile -> the colour pair; null matches any value.
struct ColorPairRow {
  const char* correction;
  const char* imageType;
  const char* profile;
  ColorPair pair;
};

// With "None" the image type decides, with another intent the input profile does. No two rows
// match the same slots, so their order is free. Comparison is case-sensitive: "sRGB" is an image
// type here and "SRGB" a profile.
constexpr ColorPairRow ColorProcessingPairTable[] = {
    {"None", "Standard", nullptr, {11, 12}},
    {"None", "Photo", nullptr, {13, 14}},
    {"None", "Presentation", nullptr, {15, 16}},
    {"None", "sRGB", nullptr, {17, 18}},
    {"None", "POP", nullptr, {19, 20}},
    {"None", "Off", nullptr, {31, 31}},
    {"Perceptual", nullptr, "SRGB", {41, 42}},
    {"Saturation", nullptr, "SRGB", {43, 44}},
    {"RelativeC", nullptr, "SRGB", {45, 46}},
    {"AbsoluteC", nullptr, "SRGB", {47, 48}},
    {"Perceptual", nullptr, "AdobeRGB", {49, 50}},
    {"Saturation", nullptr, "AdobeRGB", {51, 52}},
    {"RelativeC", nullptr, "AdobeRGB", {53, 54}},
    {"AbsoluteC", nullptr, "AdobeRGB", {55, 56}},
};

// Every job that is not in colour mode "Color" gets this pair.
constexpr ColorPair kMonochromePair = {33, 34};

// Screen choice -> the value of all six TRC/SCR attributes, in colour and in monochrome mode;
// kUsePair: the colour pair as a, a, b, a, a, b.
constexpr int kUsePair = 0;
struct ScreenRow {
  const char* screen;
  int colorValue;
  int monoValue;
};

// "Screen2" sends 62 six times in colour and 65 in monochrome. A fixed value must not be 0, which
// is kUsePair.
constexpr ScreenRow ScreenAttributeTable[] = {
    {"Auto", kUsePair, kUsePair},
    {"Screen1", 61, 64},
    {"Screen2", 62, 65},
    {"Screen3", 63, 66},
};

constexpr const char kColorChoice[] = "Color";

// A slot keeps a longer choice cut to kImageOptionSize - 1 bytes; that cut must never equal a
// compared value, so every compared value is shorter.
constexpr bool FitsWithRoom(const char* s) { return s == nullptr || TextLength(s) < kImageOptionSize - 1; }
// Goes through the texts that slots are compared with; a new text read against a slot belongs here
// too. With 20-byte slots the longest text allowed has 18 characters, since 19 is the length of a
// cut choice.
constexpr bool ComparedValuesAreShort() {
  for (const ColorPairRow& row : ColorProcessingPairTable) {
    if (!FitsWithRoom(row.correction) || !FitsWithRoom(row.imageType) || !FitsWithRoom(row.profile)) return false;
  }
  for (const ScreenRow& row : ScreenAttributeTable) {
    if (!FitsWithRoom(row.screen)) return false;
  }
  return FitsWithRoom(kColorChoice);
}
static_assert(ComparedValuesAreShort());

bool SlotMatches(const char* wanted, const char* slot) { return wanted == nullptr || strcmp(wanted, slot) == 0; }

const ColorPair* FindColorPair(const char (&slots)[kImageOptionsCount][kImageOptionSize]) {
  for (const ColorPairRow& row : ColorProcessingPairTable) {
    // An empty slot satisfies a null column but no text, so a colour job without a rendering
    // intent finds no pair.
    if (SlotMatches(row.correction, slots[kRGBCorrection]) && SlotMatches(row.imageType, slots[kImageType]) &&
        SlotMatches(row.profile, slots[kRGBProfile])) {
      return &row.pair;
    }
  }
  return nullptr;
}

}  // namespace

void OutputColorProcessingAttributes(const FilterStreams& streams,
                                     const char (&slots)[kImageOptionsCount][kImageOptionSize]) {
  // Anything but exactly "Color", an empty slot included, counts as monochrome.
  const bool color = strcmp(slots[kColorMode], kColorChoice) == 0;
  const ColorPair* pair = color ? FindColorPair(slots) : &kMonochromePair;
  if (pair != nullptr) {
    // In the order of CPRCommand, TCPR and GCPR take a and ICPR takes b: "Perceptual" with
    // "AdobeRGB" gives 49, 49, 50.
    const int values[] = {pair->a, pair->a, pair->b};
    outputXPJLCommandFromArray(streams, CPRCommand, values);
  }
  const ScreenRow* screen = zt::FindRow(ScreenAttributeTable, &ScreenRow::screen, slots[kScreen]);
  // The CPR attributes may already be written by now; an unknown screen leaves out just the six
  // TRC and SCR ones.
  if (screen == nullptr) return;
  const int value = color ? screen->colorValue : screen->monoValue;
  // A fixed screen value does not depend on the pair, so it is sent even when no pair was found.
  if (value != kUsePair) {
    const int values[] = {value, value, value, value, value, value};
    outputXPJLCommandFromArray(streams, TRCSCRCommand, values);
  } else if (pair != nullptr) {
    // A monochrome job with screen "Auto" sends 33, 33, 34, 33, 33, 34.
    const int values[] = {pair->a, pair->a, pair->b, pair->a, pair->a, pair->b};
    outputXPJLCommandFromArray(streams, TRCSCRCommand, values);
  }
}

// ---- The slots ----

namespace {

// Keyword containment -> the slot that keeps the choice; tested in order, the first hit counts.
struct SlotRow {
  const char* keyword;
  ImageOptionSlot slot;
};
constexpr SlotRow ImageOptionSlotTable[] = {
    {zt::ppdkw::kFeatZTColorMode, kColorMode},
    {zt::ppdkw::kFeatZTRGBImageType, kImageType},
    {zt::ppdkw::kFeatZTRGBInputProfile, kRGBProfile},
    {zt::ppdkw::kFeatZTRGBCorrection, kRGBCorrection},
    {zt::ppdkw::kFeatZTEngineScreen, kScreen},
};

}  // namespace

const ImageOptionSlot* SlotForFeature(std::string_view keyword) {
  for (const SlotRow& row : ImageOptionSlotTable) {
    // The result is a pointer because null must differ from kColorMode, whose value is 0.
    if (keyword.find(row.keyword) != std::string_view::npos) return &row.slot;
  }
  return nullptr;
}
