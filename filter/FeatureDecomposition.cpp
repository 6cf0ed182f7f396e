#include "FeatureDecomposition.h"

#include <cups/ppd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sendfile.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "CommandTables.h"
#include "FilterState.h"
#include "FindRow.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "PSPassThrough.h"
#include "Watermark.h"

namespace {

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
constexpr const char* kDensityChoices[] = {"-3", "-2", "-1", "0", "+1", "+2", "+3"};
constexpr int kDensityColorCount = 4;
constexpr int kDensityRangeCount = 3;
constexpr int kDensityChoiceCount = 7;
constexpr int kDensityRowCount = kDensityColorCount * kDensityRangeCount * kDensityChoiceCount;
static_assert(kListedFeatureCount + kDensityRowCount == kFeatureCommandCount);

struct DensityTexts {
  char keyword[32];
  char command[32];
};

constexpr void Append(char* to, size_t& at, const char* text) {
  for (size_t i = 0; text[i] != '\0'; ++i) to[at++] = text[i];
  to[at] = '\0';
}

constexpr std::array<DensityTexts, kDensityRowCount> MakeDensityTexts() {
  std::array<DensityTexts, kDensityRowCount> texts{};
  int row = 0;
  for (const DensityName& color : kDensityColors) {
    for (const DensityName& range : kDensityRanges) {
      for (int value = 0; value < kDensityChoiceCount; ++value, ++row) {
        size_t k = 0;
        Append(texts[row].keyword, k, "*ZTColorDensity");
        Append(texts[row].keyword, k, color.name);
        Append(texts[row].keyword, k, range.name);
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

constexpr std::array<DensityTexts, kDensityRowCount> kDensityTexts = MakeDensityTexts();

constexpr std::array<FeatureCommandRow, kFeatureCommandCount> MakeFeatureTable() {
  std::array<FeatureCommandRow, kFeatureCommandCount> rows{};
  int i = 0;
  for (const FeatureCommandRow& row : kListedFeatureRows) rows[i++] = row;
  for (int d = 0; d < kDensityRowCount; ++d) {
    rows[i++] = {kDensityTexts[d].keyword, kDensityChoices[d % kDensityChoiceCount], kDensityTexts[d].command};
  }
  return rows;
}

}  // namespace

constexpr std::array<FeatureCommandRow, kFeatureCommandCount> FeaturePPDKeyNameandMarkedValuetoPJLCommand =
    MakeFeatureTable();

namespace {

// First match wins.
constexpr const char* FindFeatureCommand(std::string_view keyword, std::string_view choice) {
  for (const FeatureCommandRow& row : FeaturePPDKeyNameandMarkedValuetoPJLCommand) {
    if (TextEquals(row.keyword, keyword) && TextEquals(row.choice, choice)) return row.command;
  }
  return nullptr;
}

constexpr bool SameText(const char* a, const char* b) { return a != nullptr && TextEquals(a, b); }
static_assert(SameText(FindFeatureCommand("*ZTColorDensityMagentaMid", "+1"), "@PJL SET JOBATTR=\"@AJMM=4\"\n"));
static_assert(SameText(FindFeatureCommand("*ZTColorDensityCyanLow", "-3"), "@PJL SET JOBATTR=\"@AJCL=0\"\n"));
static_assert(SameText(FindFeatureCommand("*ZTColorDensityBlackHigh", "+3"), "@PJL SET JOBATTR=\"@AJKH=6\"\n"));
static_assert(FindFeatureCommand("*ZTColorDensityYellowHigh", "+4") == nullptr);

}  // namespace

const char* GetThePJLCommandfromKeywordsandMarkedValue(const char* keyword, const char* choice) {
  if (keyword == nullptr || choice == nullptr) return nullptr;
  return FindFeatureCommand(keyword, choice);
}

// ---- Colour-processing attributes ----

const char* const CPRCommand[] = {"TCPR", "GCPR", "ICPR", nullptr};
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
    if (SlotMatches(row.correction, slots[kRGBCorrection]) && SlotMatches(row.imageType, slots[kImageType]) &&
        SlotMatches(row.profile, slots[kRGBProfile])) {
      return &row.pair;
    }
  }
  return nullptr;
}

}  // namespace

void OutputColorProcessingAttributes(const char (&slots)[kImageOptionsCount][kImageOptionSize]) {
  const bool color = strcmp(slots[kColorMode], kColorChoice) == 0;
  const ColorPair* pair = color ? FindColorPair(slots) : &kMonochromePair;
  if (pair != nullptr) {
    const int values[] = {pair->a, pair->a, pair->b};
    outputXPJLCommandFromArray(CPRCommand, values);
  }
  const ScreenRow* screen = zt::FindRow(ScreenAttributeTable, &ScreenRow::screen, slots[kScreen]);
  if (screen == nullptr) return;
  const int value = color ? screen->colorValue : screen->monoValue;
  if (value != kUsePair) {
    const int values[] = {value, value, value, value, value, value};
    outputXPJLCommandFromArray(TRCSCRCommand, values);
  } else if (pair != nullptr) {
    const int values[] = {pair->a, pair->a, pair->b, pair->a, pair->a, pair->b};
    outputXPJLCommandFromArray(TRCSCRCommand, values);
  }
}

std::string GetSubString(const char* line, size_t first, size_t last) {
  if (line == nullptr || last < first) return std::string();
  return std::string(line + first, last - first + 1);
}

// ---- Examining the spooled lines ----

namespace {

constexpr std::string_view kFeatureMarker = "%%BeginFeature:";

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

constexpr char kResolutionCommand[] = "@PJL SET RESOLUTION=600\n";
constexpr char kRasterCommand[] = "@PJL SET JOBATTR=\"@DRDM=RASTER\"\n";
constexpr char kBitsPerPixel1Command[] = "@PJL SET BITSPERPIXEL=1\n";
constexpr char kBitsPerPixel8Command[] = "@PJL SET BITSPERPIXEL=8\n";

// A marker line holds at most this many digits that count; later ones are ignored.
constexpr size_t kMaxDigitPositions = 100;
// A value's attribute name: the four bytes from five to two places before its first digit.
constexpr size_t kNameOffset = 5;
constexpr size_t kNameLength = 4;

// What the spooling pass has found so far.
struct DecompositionScan {
  char slots[kImageOptionsCount][kImageOptionSize] = {};
  bool firstFeature = true;
  int defaultBitsPerPixel8 = -1;  // from *ZTDefaultBitsPerPixel: -1 not looked up yet, then 0 or 1
};

// Whether the job's PPD says "8" for *ZTDefaultBitsPerPixel; looked up once, in a handle of its own.
bool DefaultBitsPerPixelIs8(DecompositionScan& scan) {
  if (scan.defaultBitsPerPixel8 < 0) {
    const char* path = getenv("PPD");
    ppd_file_t* ppd = path != nullptr ? ppdOpenFile(path) : nullptr;
    const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTDefaultBitsPerPixel);
    scan.defaultBitsPerPixel8 = attr != nullptr && attr->value != nullptr && strcmp(attr->value, "8") == 0;
    if (ppd != nullptr) ppdClose(ppd);
  }
  return scan.defaultBitsPerPixel8 == 1;
}

// The first three space-separated tokens of text; a run of spaces is one separator.
int SplitTokens(std::string_view text, std::string_view (&tokens)[3]) {
  int count = 0;
  size_t at = 0;
  while (count < 3) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const size_t end = std::min(text.find(' ', at), text.size());
    tokens[count++] = text.substr(at, end - at);
    at = end;
  }
  return count;
}

void StoreInSlot(char (&slot)[kImageOptionSize], std::string_view choice) {
  // A longer choice is cut; the cut text equals no compared value.
  const size_t n = std::min(choice.size(), kImageOptionSize - 1);
  memcpy(slot, choice.data(), n);
  slot[n] = '\0';
}

void ExamineFeatureLine(DecompositionScan& scan, std::string_view text) {
  if (scan.firstFeature) {
    fputs(kResolutionCommand, gPrinterOut);
    fputs(kRasterCommand, gPrinterOut);
    scan.firstFeature = false;
  }
  std::string_view tokens[3];
  if (SplitTokens(text, tokens) < 3) return;  // no keyword or no choice: nothing to send
  const std::string_view keyword = tokens[1];
  const std::string_view choice = tokens[2];

  if (keyword.find(zt::ppdkw::kFeatZTFrameMode) != std::string_view::npos) {
    if (choice == "True") {
      fputs(kBitsPerPixel1Command, gPrinterOut);
    } else if (choice == "False" && DefaultBitsPerPixelIs8(scan)) {
      fputs(kBitsPerPixel8Command, gPrinterOut);
    }
  }
  for (const SlotRow& row : ImageOptionSlotTable) {
    if (keyword.find(row.keyword) != std::string_view::npos) {
      StoreInSlot(scan.slots[row.slot], choice);
      break;
    }
  }
  if (const char* command = FindFeatureCommand(keyword, choice)) fputs(command, gPrinterOut);
}

bool ContainsAll(std::string_view text, const char* const* names) {
  for (; *names != nullptr; ++names) {
    if (text.find(*names) == std::string_view::npos) return false;
  }
  return true;
}

// A name goes inside a quoted PJL value: printable ASCII without the double quote.
bool IsPJLQuotable(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 || c > 0x7e || c == '"') return false;
  }
  return true;
}

// Each value of one or two digits goes out as an attribute named by the four bytes in front of it.
void ApplyDigitRule(std::string_view text) {
  size_t positions[kMaxDigitPositions];
  size_t count = 0;
  for (size_t i = 0; i < text.size() && count < kMaxDigitPositions; ++i) {
    if (text[i] >= '0' && text[i] <= '9') positions[count++] = i;
  }
  for (size_t k = 0; k < count; ++k) {
    const size_t p = positions[k];
    size_t last = p;
    if (k + 1 < count && positions[k + 1] == p + 1) last = positions[++k];
    if (p < kNameOffset) continue;  // no complete name in front of it
    const std::string name = GetSubString(text.data(), p - kNameOffset, p - kNameOffset + kNameLength - 1);
    if (!IsPJLQuotable(name)) continue;
    const std::string value = GetSubString(text.data(), p, last);
    fprintf(gPrinterOut, "@PJL SET JOBATTR=\"@%s=%s\"\n", name.c_str(), value.c_str());
  }
}

void ExamineMarkerLine(const char* line, size_t len) {
  // Every attribute name holds an "R"; most lines have none, so this is the cheap first test.
  if (memchr(line, 'R', len) == nullptr) return;
  const std::string_view text(line, strnlen(line, len));
  if (ContainsAll(text, TRCSCRCommand) || ContainsAll(text, CPRCommand)) ApplyDigitRule(text);
}

// Sees each line (its last piece, before the line table applies) during the spooling pass.
void ExamineSpooledLine(const char* line, size_t len, void* context) {
  DecompositionScan& scan = *static_cast<DecompositionScan*>(context);
  if (len >= kFeatureMarker.size() && memcmp(line, kFeatureMarker.data(), kFeatureMarker.size()) == 0) {
    ExamineFeatureLine(scan, std::string_view(line, strnlen(line, len)));
  } else {
    ExamineMarkerLine(line, len);
  }
}

// ---- The spool file ----

constexpr char kDefaultSpoolDirectory[] = "/tmp";
constexpr char OutFileFormat[] = "%s/zt%s-%ld-%d.job";
constexpr char kSpoolTimeFormat[] = "%Y%m%d%H%M%S";
// Names tried before giving up when each one exists already.
constexpr int kSpoolAttempts = 100;
constexpr size_t kSpoolBufferSize = 256 * 1024;

time_t gSpoolTimeForTesting = 0;

// The job on disk: created exclusively, readable and writable by the filter's user alone, written
// through a buffered stream and read back through the same descriptor; removed when it goes.
class SpoolFile {
 public:
  SpoolFile() = default;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  ~SpoolFile() {
    if (stream_ != nullptr) fclose(stream_);
    if (!path_.empty()) unlink(path_.c_str());
  }

  // Never follows a symbolic link and never opens a file that exists already; a name that exists
  // is replaced by the next one.
  bool Create() {
    const std::string dir = SpoolDirectory();
    const time_t now = gSpoolTimeForTesting != 0 ? gSpoolTimeForTesting : time(nullptr);
    for (int attempt = 0; attempt < kSpoolAttempts; ++attempt) {
      const std::string path = BuildSpoolPath(dir, now, static_cast<long>(getpid()), attempt);
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
      if (fd < 0) {
        error_ = errno;
        if (errno == EEXIST) continue;
        failedPath_ = path;
        return false;
      }
      path_ = path;
      stream_ = fdopen(fd, "w");
      if (stream_ == nullptr) {
        error_ = errno;
        close(fd);
        return false;
      }
      buffer_.reset(new char[kSpoolBufferSize]);
      setvbuf(stream_, buffer_.get(), _IOFBF, kSpoolBufferSize);
      return true;
    }
    failedPath_ = dir;
    return false;
  }

  FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
  // Where creation failed and why.
  const std::string& failedPath() const { return failedPath_; }
  int error() const { return error_; }

  // Ends the writing; false when any byte could not be written.
  bool FinishWriting() {
    const bool ok = fflush(stream_) == 0 && ferror(stream_) == 0;
    if (!ok) error_ = errno;
    return ok;
  }

  // The descriptor, positioned at the start for reading; -1 when that fails.
  int Rewind() {
    const int fd = fileno(stream_);
    if (lseek(fd, 0, SEEK_SET) != 0) {
      error_ = errno;
      return -1;
    }
    return fd;
  }

 private:
  std::string path_;
  std::string failedPath_;
  FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  int error_ = 0;
};

// The job cannot go through: CUPS is told, and so is the error log.
void ReportSpoolFailure(const char* what, const std::string& path, int error) {
  fprintf(gStatusOut, "ERROR: %s %s: %s\n", what, path.c_str(), strerror(error));
  ErrLine("ERR: %s %s: %s", what, path.c_str(), strerror(error));
}

// ---- Page ends ----

// Entries kept in memory; more go to a file of their own, so that memory stays bounded however
// many pages the job has.
constexpr size_t kPageEndsInMemory = 32 * 1024;

}  // namespace

// The file is made only when the memory is full: most jobs never need it.
struct SpoolPageEnds::Overflow {
  SpoolFile file;
  int fd = -1;
  off_t readAt = 0;
};

SpoolPageEnds::SpoolPageEnds() { tail_.reserve(kPageEndsInMemory); }
SpoolPageEnds::~SpoolPageEnds() = default;

bool SpoolPageEnds::Add(uint64_t end) {
  if (failed_) return false;
  if (tail_.size() == kPageEndsInMemory) {
    if (overflow_ == nullptr) {
      overflow_ = std::make_unique<Overflow>();
      if (!overflow_->file.Create()) return Fail(overflow_->file.failedPath());
    }
    const size_t bytes = tail_.size() * sizeof tail_[0];
    if (fwrite(tail_.data(), 1, bytes, overflow_->file.stream()) != bytes) return Fail(overflow_->file.path());
    inFile_ += tail_.size();
    tail_.clear();
  }
  tail_.push_back(end);
  return true;
}

bool SpoolPageEnds::Fail(const std::string& path) {
  failed_ = true;
  failedPath_ = path;
  error_ = errno;
  return false;
}

bool SpoolPageEnds::StartReading() {
  if (failed_) return false;
  tailAt_ = 0;
  if (overflow_ == nullptr) return true;
  if (!overflow_->file.FinishWriting()) return Fail(overflow_->file.path());
  overflow_->fd = overflow_->file.Rewind();
  if (overflow_->fd < 0) return Fail(overflow_->file.path());
  overflow_->readAt = 0;
  return true;
}

bool SpoolPageEnds::Next(uint64_t* end) {
  if (inFile_ > 0) {
    if (blockAt_ == block_.size()) {
      // The file's entries come before those in memory; a short read ends them.
      block_.resize(std::min<uint64_t>(inFile_, kPageEndsInMemory));
      const size_t bytes = block_.size() * sizeof block_[0];
      if (overflow_ == nullptr || overflow_->fd < 0 ||
          pread(overflow_->fd, block_.data(), bytes, overflow_->readAt) != static_cast<ssize_t>(bytes)) {
        inFile_ = 0;
        block_.clear();
        blockAt_ = 0;
        return Next(end);
      }
      overflow_->readAt += static_cast<off_t>(bytes);
      blockAt_ = 0;
    }
    *end = block_[blockAt_++];
    --inFile_;
    return true;
  }
  if (tailAt_ == tail_.size()) return false;
  *end = tail_[tailAt_++];
  return true;
}

namespace {

// ---- The copy back ----

constexpr size_t kCopyBackChunk = 1 << 20;

// Sends the spool file's bytes from *at up to to, advancing *at; stops early when the job is
// cancelled, unless untilTo. False once nothing more can reach the printer.
class SpoolSender {
 public:
  explicit SpoolSender(int fd) : fd_(fd), to_(fileno(gPrinterOut)) {}

  bool Send(off_t* at, off_t to, bool untilTo) {
    while (*at < to && (untilTo || !CancelJob)) {
      const size_t n = static_cast<size_t>(std::min<off_t>(to - *at, kCopyBackChunk));
#if defined(__linux__)
      if (kernelCopy_ && to_ >= 0) {
        const ssize_t sent = sendfile(to_, fd_, at, n);
        if (sent > 0) continue;
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EPIPE) return false;  // nothing reaches the printer any more
        kernelCopy_ = false;  // not for this output: read and write instead
      }
#endif
      if (buffer_ == nullptr) buffer_.reset(new char[kCopyBackChunk]);
      const ssize_t got = pread(fd_, buffer_.get(), n, *at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      if (fwrite(buffer_.get(), 1, static_cast<size_t>(got), gPrinterOut) != static_cast<size_t>(got)) return false;
      *at += got;
    }
    return true;
  }

 private:
  int fd_;
  int to_;
  bool kernelCopy_ = true;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace

int CopySpoolBack(int fd, off_t at, SpoolPageEnds& ends, const char* copies) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  fflush(gPrinterOut);
  PageLines lines(gStatusOut, copies);
  SpoolSender sender(fd);
  int pages = 0;
  off_t pageStart = 0;  // the start of the body counts as a page boundary
  uint64_t next = 0;
  bool more = ends.Next(&next);
  // Pages that ended before at went out earlier.
  while (more && next <= static_cast<uint64_t>(at)) {
    ++pages;
    pageStart = static_cast<off_t>(next);
    more = ends.Next(&next);
  }
  while (at < st.st_size) {
    if (CancelJob && at == pageStart) {
      // Stopped at a page boundary, then the end of the PostScript job.
      fputc(4, gPrinterOut);
      break;
    }
    // After a cancel: the current page to its end, or the rest of the job after its last page.
    const bool finishing = CancelJob != 0;
    const off_t to = finishing ? (more ? static_cast<off_t>(next) : st.st_size)
                               : std::min<off_t>(st.st_size, at + static_cast<off_t>(kCopyBackChunk));
    const bool ok = sender.Send(&at, to, finishing);
    while (more && next <= static_cast<uint64_t>(at)) {
      lines.page(++pages);
      pageStart = static_cast<off_t>(next);
      more = ends.Next(&next);
    }
    lines.flush();
    if (!ok) break;
  }
  fflush(gPrinterOut);
  return pages;
}

std::string SpoolDirectory() {
  const char* dir = getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? dir : kDefaultSpoolDirectory;
}

std::string BuildSpoolPath(const std::string& dir, time_t when, long pid, int attempt) {
  struct tm local = {};
  char stamp[32] = {};
  if (localtime_r(&when, &local) == nullptr || strftime(stamp, sizeof stamp, kSpoolTimeFormat, &local) == 0) {
    snprintf(stamp, sizeof stamp, "%014lld", static_cast<long long>(when));
  }
  const int len = snprintf(nullptr, 0, OutFileFormat, dir.c_str(), stamp, pid, attempt);
  std::string path(static_cast<size_t>(len), '\0');
  snprintf(path.data(), path.size() + 1, OutFileFormat, dir.c_str(), stamp, pid, attempt);
  return path;
}

void SetSpoolTimeForTesting(time_t when) { gSpoolTimeForTesting = when; }

int OutputPSStreamtoFileandInsertPJLforFeaturePDE(int argc, char* argv[]) {
  const int input = OpenPSInput(argc, argv);
  if (input < 0) return 1;

  SpoolFile spool;
  if (!spool.Create()) {
    ReportSpoolFailure("cannot create the spool file", spool.failedPath(), spool.error());
    ClosePSInput(input);
    return 0;
  }
  LogLine("LOG: spool file = %s", spool.path().c_str());

  DecompositionScan scan;
  SpoolPageEnds pageEnds;
  PSCopyOptions spooling;
  spooling.out = spool.stream();
  // Without a watermark the events write nothing, and the copy runs faster without them.
  if (WatermarkOutputWanted()) spooling.hook = WatermarkOutputPSCommandFromFilter;
  spooling.copyToLog = true;
  spooling.closingByte4 = true;
  spooling.observer = ExamineSpooledLine;
  spooling.observerContext = &scan;
  spooling.pageEnd = [](int, uint64_t end, void* ends) { static_cast<SpoolPageEnds*>(ends)->Add(end); };
  spooling.pageEndContext = &pageEnds;
  CopyPSLines(input, spooling);
  ClosePSInput(input);
  if (!spool.FinishWriting()) {
    ReportSpoolFailure("cannot write the spool file", spool.path(), spool.error());
    return 0;
  }
  if (!pageEnds.StartReading()) {
    ReportSpoolFailure("cannot keep the page ends in", pageEnds.failedPath(), pageEnds.error());
    return 0;
  }

  OutputColorProcessingAttributes(scan.slots);
  OutputEnterPSXPJLCommand();

  const int spooled = spool.Rewind();
  if (spooled < 0) {
    ReportSpoolFailure("cannot read the spool file", spool.path(), spool.error());
    return 0;
  }
  CopySpoolBack(spooled, 0, pageEnds, argc > 4 ? argv[4] : nullptr);
  return 1;
}
