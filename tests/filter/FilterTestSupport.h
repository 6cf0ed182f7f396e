// Helpers shared by the filter tests: fixtures, byte comparison, running the filter in process and
// as a real process (on the files and processes of tests/support).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "EscapedBytes.h"
#include "FilterStreams.h"
#include "JobFilter.h"
#include "JobRecords.h"
#include "TestFiles.h"
#include "TestProcesses.h"

// Inside a test file's unnamed namespace: test names and failure messages show a case of a
// parameterised test by its label member.
#define ZT_PRINT_CASES_BY_LABEL                 \
  template <typename Case>                      \
  requires requires(const Case& c) { c.label; } \
  void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

namespace zt::test {

// Streams for the filter's steps whose printer and status (and, when asked, both debug logs) are
// temporary files, closed at the end of its scope.
class CapturedStreams {
 public:
  explicit CapturedStreams(bool withLogs = false);
  ~CapturedStreams();
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;
  // The streams, handed as they are to the step under test.
  operator const FilterStreams&() const { return streams_; }
  const FilterStreams& streams() const { return streams_; }
  std::string printed() const;  // what went to the printer
  std::string status() const;   // what went to the status stream
  std::string logged() const;   // what went to the debug log
  std::string errors() const;   // what went to the error log

 private:
  FilterStreams streams_;
};

std::string DataPath(const std::string& name);      // a fixture under tests/filter/data
std::string ExpectedPath(const std::string& name);  // a golden file, under tests/filter/data/expected

// The signal flags unset and SIGTERM and SIGPIPE back to their defaults, as in a new process: call
// it before each in-process job (whose streams are a CapturedStreams').
void ClearSignals();

// A run whose debug logs go to files FFLOG and FFERR in dir, made here.
FilterRun SwitchLogsOn(const TempDir& dir);

// No six characters in a row of the secret (all of it when shorter) show in the log.
void ExpectNoPieceOf(const std::string& secret, const std::string& log);

// Success when both are equal; otherwise names the first differing offset and shows the bytes
// around it (escaped), e.g. EXPECT_TRUE(SameBytes(expected, actual)).
testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);

// Test name of a parameterised case: its label.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.label;
}

// Readable form of bytes, for failure messages.
inline std::string Escaped(const std::string& bytes) { return EscapedBytes(bytes); }

using RunResult = ProcessResult;

// The filter's standard arguments; file is left out when empty.
std::vector<std::string> FilterArgs(const std::string& options = "", const std::string& file = "",
                                    const std::string& title = "job title", const std::string& copies = "1");

// Runs the jobfilter program with args (argv[0] included), the PPD environment variable set to ppd
// (unset when empty) and standard input read from stdinPath (/dev/null when empty).
RunResult RunFilterProcess(const std::vector<std::string>& args, const std::string& ppd = "",
                           const std::string& stdinPath = "");

// Runs the jobfilter program with its standard output on a pipe that nobody reads any more, and
// standard input from stdinPath (/dev/null when empty).
RunResult RunFilterIntoBrokenPipe(const std::vector<std::string>& args, const std::string& stdinPath = "");

// Runs the jobfilter program like RunFilterProcess (standard input /dev/null), but started with the
// signals of blocked blocked and those of pending already pending: they were raised in the child before the
// program was loaded, so they come the moment the program unblocks them. brokenPipe: standard
// output is a pipe that nobody reads any more.
RunResult RunFilterWithSignals(const std::vector<std::string>& args, const std::string& ppd,
                               const std::vector<int>& blocked, const std::vector<int>& pending,
                               bool brokenPipe = false);

// Runs the jobfilter program (job file in args, standard input /dev/null) with its standard output
// opened on outPath (such as /dev/full, or /dev/null), the spool folder TMPDIR set to spoolDir, and,
// when fileSizeLimit is not 0, every regular file it writes limited to that many bytes, SIGXFSZ
// ignored: a write past the limit fails with EFBIG, as on a full file system. Standard output is not
// read back.
RunResult RunFilterWithOutput(const std::vector<std::string>& args, const std::string& ppd,
                              const std::string& outPath, const std::string& spoolDir,
                              unsigned long fileSizeLimit = 0);

// Starts the jobfilter program with pipes on standard input and output; the caller drives them.
struct FilterProcess {
  pid_t pid = -1;
  int stdinFd = -1;   // write end
  int stdoutFd = -1;  // read end
  int stderrFd = -1;  // read end
};
FilterProcess StartFilterProcess(const std::vector<std::string>& args, const std::string& ppd = "");
// Reads fd until it has seen needle in everything read so far (or end of data); returns all read.
std::string ReadUntil(int fd, const std::string& needle);
std::string ReadAll(int fd);
// Reads the rest of the process's output and status lines, closes them and waits for its end:
// out and err of the result hold what was read from here on.
RunResult FinishFilterProcess(const FilterProcess& p);

// Runs JobFilterMain in this process from a fresh state, printer data and status lines captured,
// the PPD environment variable set to ppd (unset when empty), with run's debug-log folder and spool
// time (its printer and status are not used).
RunResult RunFilterInProcess(const std::vector<std::string>& args, const std::string& ppd = "",
                             const FilterRun& run = FilterRun{});

// Reads what a stream holds from its start (for tmpfile streams).
std::string StreamContents(FILE* stream);

// The records that tests of single steps fill and read in place of a job's; EmptyTestRecords
// starts them afresh.
JobRecords& TestRecords();
void EmptyTestRecords();

}  // namespace zt::test
