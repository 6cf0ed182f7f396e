// The decomposition path's spool file: the job on disk (made without following links or opening a
// file that exists, removed when it goes), the page ends noted while it is written, and the copy
// back to the printer, in kernel copies where the system has them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "FilterStreams.h"

// The job on disk: created exclusively, readable and writable by the filter's user alone, written
// through a buffered stream and read back through the same descriptor; removed when it goes.
class SpoolFile {
 public:
  SpoolFile() = default;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  ~SpoolFile();

  // Makes the file in SpoolDirectory(), named with the time fixedTime (0: the clock; tests fix it to
  // know the names). Never follows a symbolic link and never opens a file that exists already; a name
  // that exists is replaced by the next one.
  bool Create(time_t fixedTime = 0);

  FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
  // Where creation failed and why.
  const std::string& failedPath() const { return failedPath_; }
  int error() const { return error_; }

  // Ends the writing; false when any byte could not be written.
  bool FinishWriting();
  // The descriptor, positioned at the start for reading; -1 when that fails.
  int Rewind();

 private:
  std::string path_;
  std::string failedPath_;
  FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  int error_ = 0;
};

// The job cannot go through: CUPS is told ("ERROR: <what> <path>: <reason>"), and so is the error log.
void ReportSpoolFailure(const FilterStreams& streams, const char* what, const std::string& path, int error);

// Where each page of the spooled job ends in the spool file (the file's length up to there), in
// order. A bounded number is kept in memory, the rest in a file of its own beside the spool file,
// made like it (its name with the time fixedTime, as SpoolFile::Create) and removed with this object.
class SpoolPageEnds {
 public:
  explicit SpoolPageEnds(time_t fixedTime = 0);
  ~SpoolPageEnds();
  SpoolPageEnds(const SpoolPageEnds&) = delete;
  SpoolPageEnds& operator=(const SpoolPageEnds&) = delete;

  // Appends a page end; false (and every later call false) when the file cannot take it.
  bool Add(uint64_t end);
  // Ends the adding; then Next gives the page ends from the first on. False after a failure.
  bool StartReading();
  // False after the last, and when the file cannot be read back (failed() then tells).
  bool Next(uint64_t* end);
  bool failed() const { return failed_; }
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
  time_t fixedTime_;
};

// Sends the spooled job in fd from offset at (a page end or the start, 0) to the streams' printer, in
// kernel copies where the output takes them, with a "PAGE:<n> <copies>" line to their status for each
// page whose end has gone out (ends: the job's page ends; those up to at count as sent before).
// Once CancelJob is set it stops at the next page boundary (the current page is finished; the
// start counts as one, so a job cancelled before the copy back sends nothing of it) and writes the
// byte 4; after the last page end the rest goes out whole. Stops when the printer's pipe broke.
// When the spool file or the page ends cannot be read back it stops where it is and writes the
// byte 4, so that the printer is not left inside the job; readError (or ends.failed()) says so.
// No byte 4 follows a failed write to the printer, this copy's or priorWriteError (an errno, 0 for
// none) from before it.
struct SpoolCopyResult {
  int pages = 0;       // pages sent, those before at included
  int readError = 0;   // errno of a failed read of the spool file (EIO for one that ended early)
  int writeError = 0;  // errno of the first failed write to the printer (EIO when none is known)
};
SpoolCopyResult CopySpoolBack(const FilterStreams& streams, int fd, off_t at, SpoolPageEnds& ends,
                              const char* copies, int priorWriteError = 0);

// Folder of the spool file: TMPDIR when set and not empty, else "/tmp".
std::string SpoolDirectory();

// "<dir>/zt<14-digit local time>-<pid>-<attempt>.job".
std::string BuildSpoolPath(const std::string& dir, time_t when, long pid, int attempt);
