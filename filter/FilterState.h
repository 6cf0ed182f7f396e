// What the whole jobfilter process shares: the signal flags, which the handlers can reach only as
// globals, and the constants of the job's records. The job's streams are in FilterStreams.h.
#pragma once

#include <cerrno>
#include <csignal>

// Shown in the logs in place of a password's text: the scrambled form is what the printer accepts,
// so it is as good as the password itself.
inline constexpr char kHiddenLogText[] = "(hidden)";

// Set asynchronously by the SIGTERM and SIGPIPE handlers, read afresh by the copying loops: the
// only globals of the filter, as a handler reaches nothing else.
extern volatile sig_atomic_t CancelJob;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
extern volatile sig_atomic_t AbortJob;   // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Keeps in *writeError the errno of the first write to the printer that failed (EIO when none is
// known); 0 while none has. The job then fails, as it does when the printer's pipe broke.
inline void NoteWriteError(int* writeError, int error) {
  if (*writeError == 0) *writeError = error != 0 ? error : EIO;
}

// Size of the number-up text for the billing command (JobRecords::NUp).
inline constexpr int kNUpSize = 24;

// Size of the CUPS user name and job title (JobRecords::StdUserName, StdDocumentName).
inline constexpr int kStdNameSize = 1024;
