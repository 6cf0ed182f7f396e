// Process-wide state of one jobfilter run. A run handles exactly one job; everything here lives
// for the whole run. All of it starts zeroed or null.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>

// Debug log (every "LOG:" line) and error log (every "ERR:" line); null when off.
extern FILE* fpLog;
extern FILE* fpErr;

// Write one line, fmt and a line end, to the debug log or to the error log when it is open; the
// format is checked against its arguments like printf's.
__attribute__((format(printf, 1, 2))) void LogLine(const char* fmt, ...);
__attribute__((format(printf, 1, 2))) void ErrLine(const char* fmt, ...);

// Shown in the logs in place of a password's text: the scrambled form is what the printer accepts,
// so it is as good as the password itself.
inline constexpr char kHiddenLogText[] = "(hidden)";

// Set asynchronously by the SIGTERM and SIGPIPE handlers, read afresh by the copying loops.
extern volatile sig_atomic_t CancelJob;
extern volatile sig_atomic_t AbortJob;

// Keeps in *writeError the errno of the first write to the printer that failed (EIO when none is
// known); 0 while none has. The job then fails, as it does when the printer's pipe broke.
inline void NoteWriteError(int* writeError, int error) {
  if (*writeError == 0) *writeError = error != 0 ? error : EIO;
}

// Size of the number-up text for the billing command (JobRecords::NUp).
inline constexpr int kNUpSize = 24;

// Size of the CUPS user name and job title (JobRecords::StdUserName, StdDocumentName).
inline constexpr int kStdNameSize = 1024;

// Where printer data goes: standard output in a real run. In-process drivers (tests, fuzzing) may
// point it elsewhere before a run.
extern FILE* gPrinterOut;

// Where the usage message and the CUPS "PAGE:" lines go: standard error in a real run; may be
// pointed elsewhere like gPrinterOut.
extern FILE* gStatusOut;
