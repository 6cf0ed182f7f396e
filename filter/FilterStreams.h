// The streams one job writes to: the printer, CUPS's status lines and the two debug logs. The job
// owns them (tests and fuzz targets build their own) and hands them to every step that writes.
#pragma once

#include <cstdio>

struct FilterStreams {
  FILE* printer = stdout;  // printer data
  FILE* status = stderr;   // the usage message and the "PAGE:", "ERROR:" and "WARNING:" lines
  FILE* log = nullptr;     // debug log (FFLOG, every "LOG:" line); null when off
  FILE* err = nullptr;     // error log (FFERR, every "ERR:" line); null when off
};

// Write one line, fmt and a line end, to the debug log or to the error log when it is open; the
// format is checked against its arguments like printf's.
__attribute__((format(printf, 2, 3))) void LogLine(const FilterStreams& streams, const char* fmt, ...);
__attribute__((format(printf, 2, 3))) void ErrLine(const FilterStreams& streams, const char* fmt, ...);
