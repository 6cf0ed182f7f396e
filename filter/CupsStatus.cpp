#include "CupsStatus.h"

#include <cstring>

namespace {

void Report(const FilterStreams& streams, const char* kind, const std::string& message, const char* logged) {
  fprintf(streams.status, "%s: %s\n", kind, message.c_str());
  if (logged == nullptr) logged = message.c_str();
  if (logged[0] != '\0') ErrLine(streams, "ERR: %s", logged);
}

}  // namespace

void ReportError(const FilterStreams& streams, const std::string& message, const char* logged) {
  Report(streams, "ERROR", message, logged);
}

void ReportWarning(const FilterStreams& streams, const std::string& message, const char* logged) {
  Report(streams, "WARNING", message, logged);
}

PageLines::PageLines(FILE* out, const char* copies)
    : out_(out), copies_(copies != nullptr ? copies : ""), copiesLen_(strlen(copies_)) {}

PageLines::~PageLines() { flush(); }

bool PageLines::page(int number) {
  // "PAGE:" number " " copies LF, formatted by hand: this runs once per page.
  char digits[16];
  char* d = digits + sizeof digits;
  unsigned n = number < 0 ? 0u : static_cast<unsigned>(number);
  do {
    *--d = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const size_t numberLen = static_cast<size_t>(digits + sizeof digits - d);
  const size_t len = 5 + numberLen + 1 + copiesLen_ + 1;
  if (len > sizeof buffer_ - len_) return false;
  char* p = buffer_ + len_;
  memcpy(p, "PAGE:", 5);
  memcpy(p + 5, d, numberLen);
  p[5 + numberLen] = ' ';
  memcpy(p + 6 + numberLen, copies_, copiesLen_);
  p[len - 1] = '\n';
  len_ += len;
  return true;
}

void PageLines::pageNow(int number) {
  fprintf(out_, "PAGE:%d %s\n", number, copies_);
  fflush(out_);
}

void PageLines::discard() { len_ = 0; }

void PageLines::flush() {
  if (len_ == 0) return;
  fwrite(buffer_, 1, len_, out_);
  fflush(out_);
  len_ = 0;
}
