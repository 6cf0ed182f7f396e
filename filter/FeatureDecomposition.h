// Feature decomposition: for printers that want a job's device features as PJL job attributes in
// front of the PostScript. The job is spooled to a file while its "%%BeginFeature:" lines and
// marker lines are turned into PJL; then the colour-processing attributes, the enter-PostScript
// command and the spooled PostScript follow.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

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
// feature commands to gPrinterOut and noting its page ends, then writes the colour-processing
// attributes, the enter-PostScript command and the spooled PostScript with a page line for each
// page as it goes out (CopySpoolBack), and removes the spool file. Returns 1, or
// 0 when the job could not be spooled (a CUPS "ERROR:" line has then been written and no
// PostScript follows).
int OutputPSStreamtoFileandInsertPJLforFeaturePDE(int argc, char* argv[]);

// Where each page of the spooled job ends in the spool file (the file's length up to there), in
// order. A bounded number is kept in memory, the rest in a file of its own beside the spool file,
// made like it and removed with this object.
class SpoolPageEnds {
 public:
  SpoolPageEnds();
  ~SpoolPageEnds();
  SpoolPageEnds(const SpoolPageEnds&) = delete;
  SpoolPageEnds& operator=(const SpoolPageEnds&) = delete;

  // Appends a page end; false (and every later call false) when the file cannot take it.
  bool Add(uint64_t end);
  // Ends the adding; then Next gives the page ends from the first on. False after a failure.
  bool StartReading();
  bool Next(uint64_t* end);
  // Where and why the file failed.
  const std::string& failedPath() const { return failedPath_; }
  int error() const { return error_; }

 private:
  struct Overflow;
  bool Fail(const std::string& path);

  std::vector<uint64_t> tail_;   // the latest page ends
  std::vector<uint64_t> block_;  // the file's page ends being read
  size_t tailAt_ = 0;
  size_t blockAt_ = 0;
  uint64_t inFile_ = 0;  // page ends in the file not read yet
  std::unique_ptr<Overflow> overflow_;
  bool failed_ = false;
  std::string failedPath_;
  int error_ = 0;
};

// Sends the spooled job in fd from offset at (a page end or the start, 0) to gPrinterOut, in
// kernel copies where the output takes them, with a "PAGE:<n> <copies>" line to gStatusOut for each
// page whose end has gone out (ends: the job's page ends; those up to at count as sent before).
// Once CancelJob is set it stops at the next page boundary (the current page is finished; the
// start counts as one, so a job cancelled before the copy back sends nothing of it) and writes the
// byte 4; after the last page end the rest goes out whole. Stops when the printer's pipe broke.
// Returns the number of pages sent, those before at included.
int CopySpoolBack(int fd, off_t at, SpoolPageEnds& ends, const char* copies);

// ---- Spool file ----

// Folder of the spool file: TMPDIR when set and not empty, else "/tmp".
std::string SpoolDirectory();

// "<dir>/zt<14-digit local time>-<pid>-<attempt>.job".
std::string BuildSpoolPath(const std::string& dir, time_t when, long pid, int attempt);

// Makes the spool file's time fixed (0: the clock again), so that tests know the candidate names.
void SetSpoolTimeForTesting(time_t when);
