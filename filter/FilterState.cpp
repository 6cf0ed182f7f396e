#include "FilterState.h"

#include <cstdarg>

FILE* fpLog = nullptr;
FILE* fpErr = nullptr;
volatile sig_atomic_t CancelJob = 0;
volatile sig_atomic_t AbortJob = 0;
FILE* gPrinterOut = stdout;
FILE* gStatusOut = stderr;

namespace {

void WriteLine(FILE* log, const char* fmt, va_list ap) {
  vfprintf(log, fmt, ap);
  fputc('\n', log);
}

}  // namespace

void LogLine(const char* fmt, ...) {
  if (fpLog == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  WriteLine(fpLog, fmt, ap);
  va_end(ap);
}

void ErrLine(const char* fmt, ...) {
  if (fpErr == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  WriteLine(fpErr, fmt, ap);
  va_end(ap);
}
