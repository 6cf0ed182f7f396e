// Feature decomposition: for printers that want a job's device features as PJL job attributes in
// front of the PostScript. The job is spooled to a file while its "%%BeginFeature:" lines and
// marker lines are turned into PJL; then the colour-processing attributes, the enter-PostScript
// command and the spooled PostScript follow.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <ctime>
#include <string>

// ---- Feature table: keyword (with its asterisk) and choice -> complete PJL line ----

struct FeatureCommandRow {
  const char* keyword;
  const char* choice;
  const char* command;
};

inline constexpr int kFeatureCommandCount = 127;
// Searched in order, first match wins.
extern const std::array<FeatureCommandRow, kFeatureCommandCount> FeaturePPDKeyNameandMarkedValuetoPJLCommand;

// The command of the first row whose keyword and choice both equal the arguments, or null.
const char* GetThePJLCommandfromKeywordsandMarkedValue(const char* keyword, const char* choice);

// ---- Colour-processing attributes ----

enum ImageOptionSlot : int {
  kColorMode = 0,
  kImageType = 1,
  kRGBProfile = 2,
  kRGBCorrection = 3,
  kScreen = 4,
  kImageOptionsCount = 5,
};

// A slot holds at most this many bytes of a choice, terminator included.
inline constexpr size_t kImageOptionSize = 20;

// Attribute names, ended by a null entry for outputXPJLCommandFromArray.
extern const char* const CPRCommand[];
extern const char* const TRCSCRCommand[];

// Writes the CPRCommand and TRCSCRCommand attributes that the final slot values call for.
void OutputColorProcessingAttributes(const char (&slots)[kImageOptionsCount][kImageOptionSize]);

// ---- Lines ----

// The bytes of line from index first to index last inclusive.
std::string GetSubString(const char* line, size_t first, size_t last);

// ---- The body of a job ----

// Spools the job (argument 6 when there are 7 arguments, else standard input) while writing its
// feature commands to gPrinterOut, then writes the colour-processing attributes, the
// enter-PostScript command and the spooled PostScript, and removes the spool file. Returns 1, or
// 0 when the job could not be spooled (a CUPS "ERROR:" line has then been written and no
// PostScript follows).
int OutputPSStreamtoFileandInsertPJLforFeaturePDE(int argc, char* argv[]);

#if defined(__linux__)
// The copy back from offset at on, used once the job is cancelled (or the kernel copy fails): the
// line cutter, started at the piece that holds offset at so that it sees the lines as a copy from
// the start would, and without repeating what went out before at.
void CopySpoolLinesFrom(int fd, off_t at);
#endif

// ---- Spool file ----

// Folder of the spool file: TMPDIR when set and not empty, else "/tmp".
std::string SpoolDirectory();

// "<dir>/zt<14-digit local time>-<pid>-<attempt>.job".
std::string BuildSpoolPath(const std::string& dir, time_t when, long pid, int attempt);

// Makes the spool file's time fixed (0: the clock again), so that tests know the candidate names.
void SetSpoolTimeForTesting(time_t when);
