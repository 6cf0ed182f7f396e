// The scan that drives the decomposition path: each spooled line examined for features and marker
// values, the PJL they call for, then the spool file sent back.
#include "FeatureDecomposition.h"

#include <cups/ppd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "CommandTables.h"
#include "FilterState.h"
#include "FilterStreams.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "PSJobInput.h"
#include "PSPassThrough.h"
#include "Watermark.h"

std::string GetSubString(const char* line, size_t first, size_t last) {
  if (line == nullptr || last < first) return std::string();
  return std::string(line + first, last - first + 1);
}

// ---- Examining the spooled lines ----

namespace {

constexpr std::string_view kFeatureMarker = "%%BeginFeature:";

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
  ppd_file_t* ppd = nullptr;      // the job's
  const FilterStreams* streams = nullptr;  // the job's: the feature commands go to its printer
};

// Whether the job's PPD says "8" for *ZTDefaultBitsPerPixel; looked up once.
bool DefaultBitsPerPixelIs8(DecompositionScan& scan) {
  if (scan.defaultBitsPerPixel8 < 0) {
    const ppd_attr_t* attr = ppdFindAttr_ALT(scan.ppd, zt::ppdkw::kZTDefaultBitsPerPixel);
    scan.defaultBitsPerPixel8 = attr != nullptr && attr->value != nullptr && strcmp(attr->value, "8") == 0;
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
    fputs(kResolutionCommand, scan.streams->printer);
    fputs(kRasterCommand, scan.streams->printer);
    scan.firstFeature = false;
  }
  std::string_view tokens[3];
  if (SplitTokens(text, tokens) < 3) return;  // no keyword or no choice: nothing to send
  const std::string_view keyword = tokens[1];
  const std::string_view choice = tokens[2];

  if (keyword.find(zt::ppdkw::kFeatZTFrameMode) != std::string_view::npos) {
    if (choice == "True") {
      fputs(kBitsPerPixel1Command, scan.streams->printer);
    } else if (choice == "False" && DefaultBitsPerPixelIs8(scan)) {
      fputs(kBitsPerPixel8Command, scan.streams->printer);
    }
  }
  if (const ImageOptionSlot* slot = SlotForFeature(keyword)) StoreInSlot(scan.slots[*slot], choice);
  if (const char* command = FindFeatureCommand(keyword, choice)) fputs(command, scan.streams->printer);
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
void ApplyDigitRule(FILE* printer, std::string_view text) {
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
    fprintf(printer, "@PJL SET JOBATTR=\"@%s=%s\"\n", name.c_str(), value.c_str());
  }
}

void ExamineMarkerLine(FILE* printer, const char* line, size_t len) {
  // Every attribute name holds an "R"; most lines have none, so this is the cheap first test.
  if (memchr(line, 'R', len) == nullptr) return;
  const std::string_view text(line, strnlen(line, len));
  if (ContainsAll(text, TRCSCRCommand) || ContainsAll(text, CPRCommand)) ApplyDigitRule(printer, text);
}

// Sees each line (its last piece, before the line table applies) during the spooling pass.
void ExamineSpooledLine(const char* line, size_t len, void* context) {
  DecompositionScan& scan = *static_cast<DecompositionScan*>(context);
  if (len >= kFeatureMarker.size() && memcmp(line, kFeatureMarker.data(), kFeatureMarker.size()) == 0) {
    ExamineFeatureLine(scan, std::string_view(line, strnlen(line, len)));
  } else {
    ExamineMarkerLine(scan.streams->printer, line, len);
  }
}

}  // namespace

int OutputPSStreamtoFileandInsertPJLforFeaturePDE(const FilterStreams& streams, int argc, char* argv[],
                                                  const JobRecords& records,
                                                  const std::function<bool()>& whenSpooled,
                                                  time_t spoolTime) {
  const char* path = getenv("PPD");
  ppd_file_t* ppd = path != nullptr ? ppdOpenFile(path) : nullptr;
  int writeError = 0;
  const int result =
      SpoolJobWithFeatures(streams, argc, argv, ppd, records, whenSpooled, &writeError, spoolTime);
  if (ppd != nullptr) ppdClose(ppd);
  return result;
}

int SpoolJobWithFeatures(const FilterStreams& streams, int argc, char* argv[], ppd_file_t* ppd,
                         const JobRecords& records, const std::function<bool()>& whenSpooled, int* writeError,
                         time_t spoolTime) {
  const int input = OpenPSInput(streams, argc, argv);
  if (input < 0) return 1;

  SpoolFile spool;
  if (!spool.Create(spoolTime)) {
    ReportSpoolFailure(streams, "cannot create the spool file", spool.failedPath(), spool.error());
    ClosePSInput(input);
    return 0;
  }
  LogLine(streams, "LOG: spool file = %s", spool.path().c_str());

  DecompositionScan scan;
  scan.ppd = ppd;
  scan.streams = &streams;
  SpoolPageEnds pageEnds(spoolTime);
  PSCopyOptions spooling;
  spooling.out = spool.stream();
  // Without a watermark the events write nothing, and the copy runs faster without them.
  WatermarkOverlay overlay(streams, records.watermark, ppd);
  if (overlay.Wanted()) {
    spooling.hook = WatermarkOutputPSCommandFromFilter;
    spooling.hookContext = &overlay;
  }
  spooling.log = streams.log;
  spooling.closingByte4 = true;
  spooling.observer = ExamineSpooledLine;
  spooling.observerContext = &scan;
  spooling.pageEnd = [](int, uint64_t end, void* ends) { static_cast<SpoolPageEnds*>(ends)->Add(end); };
  spooling.pageEndContext = &pageEnds;
  spooling.countSheets = JobIsLaidOutNUp(records);
  const PSCopyResult spooled = CopyPSLines(input, spooling);
  ClosePSInput(input);
  if (spooled.writeFailed) {
    ReportSpoolFailure(streams, "cannot write the spool file", spool.path(), spooled.writeError);
    return 0;
  }
  if (!spool.FinishWriting()) {
    ReportSpoolFailure(streams, "cannot write the spool file", spool.path(), spool.error());
    return 0;
  }
  if (!pageEnds.StartReading()) {
    ReportSpoolFailure(streams, "cannot keep the page ends in", pageEnds.failedPath(), pageEnds.error());
    return 0;
  }
  if (whenSpooled && !whenSpooled()) return 0;

  OutputColorProcessingAttributes(streams, scan.slots);
  OutputEnterPSXPJLCommand(streams);

  const int spoolFd = spool.Rewind();
  if (spoolFd < 0) {
    ReportSpoolFailure(streams, "cannot read the spool file", spool.path(), spool.error());
    return 0;
  }
  const SpoolCopyResult copied =
      CopySpoolBack(streams, spoolFd, 0, pageEnds, argc > 4 ? argv[4] : nullptr, *writeError);
  if (copied.writeError != 0) NoteWriteError(writeError, copied.writeError);
  // Part of the job has gone out, but not all of it: the job fails rather than pass as printed.
  if (copied.readError != 0) {
    ReportSpoolFailure(streams, "cannot read the spool file", spool.path(), copied.readError);
    return 0;
  }
  if (pageEnds.failed()) {
    ReportSpoolFailure(streams, "cannot read the page ends in", pageEnds.failedPath(), pageEnds.error());
    return 0;
  }
  return 1;
}
