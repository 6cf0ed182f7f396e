// The filter's status lines for CUPS (the streams' status, standard error in a real run): "PAGE:" for each
// page handed on, "ERROR:" for a job that fails, "WARNING:" for one that prints without something
// asked for; each ERROR: and WARNING: line with its twin in the error log (FFERR), when open.
// Every such line of the filter is written here.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "FilterStreams.h"

// "ERROR: message" to CUPS and "ERR: logged" to the error log (logged null: message; empty: no
// log line).
void ReportError(const FilterStreams& streams, const std::string& message, const char* logged = nullptr);
// "WARNING: message" to CUPS and "ERR: logged" to the error log (empty: no log line).
void ReportWarning(const FilterStreams& streams, const std::string& message, const char* logged);

// "PAGE:<page> <copies>" lines for CUPS, gathered and written together by flush() (and at the end
// of the scope), so that a job of many pages does not cost a system call per page. It never writes
// on its own: the owner flushes once the pages' bytes went out, and discards after a failed write.
class PageLines {
 public:
  PageLines(FILE* out, const char* copies);
  ~PageLines();
  PageLines(const PageLines&) = delete;
  PageLines& operator=(const PageLines&) = delete;
  // Gathers the line; false (nothing gathered) when the buffer cannot take it: the owner then hands
  // the output over, flushes and calls again, or, for a line longer than the buffer (an absurd
  // copies text), pageNow, which writes it at once.
  bool page(int number);
  void pageNow(int number);
  void flush();
  void discard();  // forgets the lines gathered since the last flush

 private:
  FILE* out_;
  const char* copies_;
  size_t copiesLen_;
  char buffer_[4096];
  size_t len_ = 0;
};
