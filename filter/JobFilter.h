// The filter's job flow: one run turns one CUPS job into a PJL-wrapped PostScript stream.
#pragma once

#include "JobOptions.h"
#include "JobRecords.h"

// Runs one job with the CUPS filter arguments (job-id user title copies options [file]); returns
// the exit status: 1 for a wrong argument count, for options that do not read cleanly, for a held
// or accounted job refused before anything is sent, after a broken pipe or a write error or when a
// decomposition job could not be spooled (then nothing at all is sent), else 0. Its first step puts the SIGTERM and SIGPIPE
// handlers in place and unblocks both signals. Printer data goes to gPrinterOut, status lines to
// gStatusOut.
int JobFilterMain(int argc, char* argv[]);

// Termination request: the copying stops at the next page end.
void SignalHandler(int signal);
// Broken output pipe: only the exit status changes.
void SignalPipeHandler(int signal);

// Fills the records' NUp from the "number-up" option of argument 5: "1" when absent or equal to 1,
// else "N" followed by the option text (cut to fit).
void GetNUp(JobRecords& records, const JobOptions& options);

// Folder of the debug logs FFLOG and FFERR, "/tmp" unless a test changed it. Not reachable from
// job input.
const char* DebugLogDirectory();
void SetDebugLogDirectoryForTesting(const char* directory);
