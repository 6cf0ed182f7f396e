// The filter's job flow: one run turns one CUPS job into a PJL-wrapped PostScript stream.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "JobOptions.h"
#include "JobRecords.h"

// Where one run of the filter writes, and the settings that tests and fuzz targets change; a real
// run takes the defaults.
struct FilterRun {
  FILE* printer = stdout;  // printer data
  FILE* status = stderr;   // the usage message and CUPS's status lines
  // Folder of the debug logs FFLOG and FFERR. Not reachable from job input.
  std::string logDirectory = "/tmp";
  // The time that names the spool file (0: the clock), fixed by tests that need to know the names.
  time_t spoolTime = 0;
};

// Runs one job with the CUPS filter arguments (job-id user title copies options [file]); returns
// the exit status: 1 for a wrong argument count, for options that do not read cleanly, for a held
// or accounted job refused before anything is sent, after a broken pipe or a write error or when a
// decomposition job could not be spooled (then nothing at all is sent), else 0. Its first step puts
// the SIGTERM and SIGPIPE handlers in place and unblocks both signals. The first form writes to
// standard output and standard error.
int JobFilterMain(int argc, char* argv[]);
int JobFilterMain(int argc, char* argv[], const FilterRun& run);

// Termination request: the copying stops at the next page end.
void SignalHandler(int signal);
// Broken output pipe: only the exit status changes.
void SignalPipeHandler(int signal);

// Fills the records' NUp from the "number-up" option of argument 5: "1" when absent or equal to 1,
// else "N" followed by the option text (cut to fit).
void GetNUp(JobRecords& records, const JobOptions& options);
