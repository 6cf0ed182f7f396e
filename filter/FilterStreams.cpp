/*
 * Writes one formatted line and its line end to a log stream; a null stream drops the line. Both
 * public functions pass their arguments to one helper.
 */
#include "FilterStreams.h"

#include <cstdarg>

namespace {

void WriteLine(FILE* log, const char* fmt, va_list ap) {
  vfprintf(log, fmt, ap);
  fputc('\n', log);
}

}  // namespace

void LogLine(const FilterStreams& streams, const char* fmt, ...) {
  if (streams.log == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  WriteLine(streams.log, fmt, ap);
  va_end(ap);
}

void ErrLine(const FilterStreams& streams, const char* fmt, ...) {
  if (streams.err == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  WriteLine(streams.err, fmt, ap);
  va_end(ap);
}
