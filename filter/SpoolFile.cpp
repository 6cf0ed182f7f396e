// The spool file, its page ends and the copy back.
#include "SpoolFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sendfile.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CupsStatus.h"
#include "FilterState.h"
#include "FilterStreams.h"

namespace {

constexpr char kDefaultSpoolDirectory[] = "/tmp";
constexpr char OutFileFormat[] = "%s/zt%s-%ld-%d.job";
constexpr char kSpoolTimeFormat[] = "%Y%m%d%H%M%S";
// Names tried before giving up when each one exists already.
constexpr int kSpoolAttempts = 100;
constexpr size_t kSpoolBufferSize = 256 * 1024;

}  // namespace

SpoolFile::~SpoolFile() {
  if (stream_ != nullptr) fclose(stream_);
  if (!path_.empty()) unlink(path_.c_str());
}

bool SpoolFile::Create(time_t fixedTime) {
  const std::string dir = SpoolDirectory();
  const time_t now = fixedTime != 0 ? fixedTime : time(nullptr);
  for (int attempt = 0; attempt < kSpoolAttempts; ++attempt) {
    const std::string path = BuildSpoolPath(dir, now, static_cast<long>(getpid()), attempt);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
      error_ = errno;
      if (errno == EEXIST) continue;
      failedPath_ = path;
      return false;
    }
    path_ = path;
    stream_ = fdopen(fd, "w");
    if (stream_ == nullptr) {
      error_ = errno;
      close(fd);
      return false;
    }
    buffer_.reset(new char[kSpoolBufferSize]);
    setvbuf(stream_, buffer_.get(), _IOFBF, kSpoolBufferSize);
    return true;
  }
  failedPath_ = dir;
  return false;
}

bool SpoolFile::FinishWriting() {
  const bool ok = fflush(stream_) == 0 && ferror(stream_) == 0;
  if (!ok) error_ = errno;
  return ok;
}

int SpoolFile::Rewind() {
  const int fd = fileno(stream_);
  if (lseek(fd, 0, SEEK_SET) != 0) {
    error_ = errno;
    return -1;
  }
  return fd;
}

void ReportSpoolFailure(const FilterStreams& streams, const char* what, const std::string& path, int error) {
  ReportError(streams, std::string(what) + " " + path + ": " + strerror(error));
}

namespace {

// ---- Page ends ----

// Entries kept in memory; more go to a file of their own, so that memory stays bounded however
// many pages the job has.
constexpr size_t kPageEndsInMemory = 32 * 1024;

}  // namespace

// The file is made only when the memory is full: most jobs never need it.
struct SpoolPageEnds::Overflow {
  SpoolFile file;
  int fd = -1;
  off_t readAt = 0;
};

SpoolPageEnds::SpoolPageEnds(time_t fixedTime) : fixedTime_(fixedTime) { tail_.reserve(kPageEndsInMemory); }
SpoolPageEnds::~SpoolPageEnds() = default;

bool SpoolPageEnds::Add(uint64_t end) {
  if (failed_) return false;
  if (tail_.size() == kPageEndsInMemory) {
    if (overflow_ == nullptr) {
      overflow_ = std::make_unique<Overflow>();
      if (!overflow_->file.Create(fixedTime_)) return Fail(overflow_->file.failedPath());
    }
    const size_t bytes = tail_.size() * sizeof tail_[0];
    if (fwrite(tail_.data(), 1, bytes, overflow_->file.stream()) != bytes) return Fail(overflow_->file.path());
    inFile_ += tail_.size();
    tail_.clear();
  }
  tail_.push_back(end);
  return true;
}

bool SpoolPageEnds::Fail(const std::string& path) {
  failed_ = true;
  failedPath_ = path;
  error_ = errno;
  return false;
}

bool SpoolPageEnds::StartReading() {
  if (failed_) return false;
  tailAt_ = 0;
  if (overflow_ == nullptr) return true;
  if (!overflow_->file.FinishWriting()) return Fail(overflow_->file.path());
  overflow_->fd = overflow_->file.Rewind();
  if (overflow_->fd < 0) return Fail(overflow_->file.path());
  overflow_->readAt = 0;
  return true;
}

bool SpoolPageEnds::Next(uint64_t* end) {
  if (failed_) return false;
  if (inFile_ > 0) {
    if (blockAt_ == block_.size()) {
      // The file's entries come before those in memory; without them the pages after them cannot
      // be told apart, so a read that fails or comes short fails the list.
      block_.resize(std::min<uint64_t>(inFile_, kPageEndsInMemory));
      const size_t bytes = block_.size() * sizeof block_[0];
      const ssize_t got = pread(overflow_->fd, block_.data(), bytes, overflow_->readAt);
      if (got != static_cast<ssize_t>(bytes)) {
        if (got >= 0) errno = EIO;  // the file lost its end
        return Fail(overflow_->file.path());
      }
      overflow_->readAt += static_cast<off_t>(bytes);
      blockAt_ = 0;
    }
    *end = block_[blockAt_++];
    --inFile_;
    return true;
  }
  if (tailAt_ == tail_.size()) return false;
  *end = tail_[tailAt_++];
  return true;
}

namespace {

// ---- The copy back ----

constexpr size_t kCopyBackChunk = 1 << 20;

// Sends the spool file's bytes from *at up to to, advancing *at; stops early when the job is
// cancelled, unless untilTo. False once nothing more can reach the printer (a failed write to it
// is noted in *writeError) or the spool file cannot be read (readError()).
class SpoolSender {
 public:
  SpoolSender(FILE* printer, int fd, int* writeError)
      : printer_(printer), fd_(fd), to_(fileno(printer)), writeError_(writeError) {}

  bool Send(off_t* at, off_t to, bool untilTo) {
    while (*at < to && (untilTo || !CancelJob)) {
      const size_t n = static_cast<size_t>(std::min<off_t>(to - *at, kCopyBackChunk));
#if defined(__linux__)
      if (kernelCopy_ && to_ >= 0) {
        const ssize_t sent = sendfile(to_, fd_, at, n);
        if (sent > 0) continue;
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EPIPE) {  // nothing reaches the printer any more
          NoteWriteError(writeError_, errno);
          return false;
        }
        // Not for this output (or it failed): read and write instead, which sends the same bytes
        // again and says whether they went.
        kernelCopy_ = false;
      }
#endif
      if (buffer_ == nullptr) buffer_.reset(new char[kCopyBackChunk]);
      const ssize_t got = pread(fd_, buffer_.get(), n, *at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        readError_ = got < 0 ? errno : EIO;  // 0: the file is shorter than when the copy began
        return false;
      }
      if (fwrite(buffer_.get(), 1, static_cast<size_t>(got), printer_) != static_cast<size_t>(got)) {
        NoteWriteError(writeError_, errno);
        return false;
      }
      *at += got;
    }
    return true;
  }
  int readError() const { return readError_; }

 private:
  FILE* printer_;
  int fd_;
  int to_;
  int* writeError_;
  int readError_ = 0;
  bool kernelCopy_ = true;
  std::unique_ptr<char[]> buffer_;
};

// What was sent reaches the printer, then the page lines of its pages; false (the lines dropped)
// when the printer did not take it.
bool HandOver(FILE* printer, PageLines& lines, int* writeError) {
  if (fflush(printer) != 0 || ferror(printer)) {
    NoteWriteError(writeError, errno);
    lines.discard();
    return false;
  }
  lines.flush();
  return true;
}

}  // namespace

SpoolCopyResult CopySpoolBack(const FilterStreams& streams, int fd, off_t at, SpoolPageEnds& ends,
                              const char* copies, int priorWriteError) {
  SpoolCopyResult result;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    result.readError = errno;
    return result;
  }
  FILE* const printer = streams.printer;
  if (fflush(printer) != 0) {
    NoteWriteError(&result.writeError, errno);
    return result;
  }
  PageLines lines(streams.status, copies);
  SpoolSender sender(printer, fd, &result.writeError);
  off_t pageStart = 0;  // the start of the body counts as a page boundary
  uint64_t next = 0;
  bool more = ends.Next(&next);
  // Pages that ended before at went out earlier.
  while (more && next <= static_cast<uint64_t>(at)) {
    ++result.pages;
    pageStart = static_cast<off_t>(next);
    more = ends.Next(&next);
  }
  bool closeJob = false;  // stopped inside the job: the byte 4 ends it at the printer
  while (at < st.st_size && !ends.failed()) {
    if (CancelJob && at == pageStart) {
      // Stopped at a page boundary, then the end of the PostScript job.
      closeJob = true;
      break;
    }
    // After a cancel: the current page to its end, or the rest of the job after its last page.
    const bool finishing = CancelJob != 0;
    const off_t to = finishing ? (more ? static_cast<off_t>(next) : st.st_size)
                               : std::min<off_t>(st.st_size, at + static_cast<off_t>(kCopyBackChunk));
    const bool ok = sender.Send(&at, to, finishing);
    // The pages whose bytes were sent; a line goes to CUPS only once the printer has taken them.
    while (more && next <= static_cast<uint64_t>(at)) {
      ++result.pages;
      // A full buffer goes to CUPS first (unless the printer failed: then no line goes).
      if (!lines.page(result.pages) && HandOver(printer, lines, &result.writeError) &&
          !lines.page(result.pages))
        lines.pageNow(result.pages);
      pageStart = static_cast<off_t>(next);
      more = ends.Next(&next);
    }
    if (!HandOver(printer, lines, &result.writeError) || !ok) break;
  }
  result.readError = sender.readError();
  // Not after a failed write, this copy's or an earlier one's.
  if (result.readError != 0 || ends.failed()) closeJob = priorWriteError == 0 && result.writeError == 0;
  if (closeJob && fputc(4, printer) == EOF) NoteWriteError(&result.writeError, errno);
  if (fflush(printer) != 0) NoteWriteError(&result.writeError, errno);
  return result;
}

std::string SpoolDirectory() {
  const char* dir = getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? dir : kDefaultSpoolDirectory;
}

std::string BuildSpoolPath(const std::string& dir, time_t when, long pid, int attempt) {
  struct tm local = {};
  char stamp[32] = {};
  if (localtime_r(&when, &local) == nullptr || strftime(stamp, sizeof stamp, kSpoolTimeFormat, &local) == 0) {
    snprintf(stamp, sizeof stamp, "%014lld", static_cast<long long>(when));
  }
  const int len = snprintf(nullptr, 0, OutFileFormat, dir.c_str(), stamp, pid, attempt);
  std::string path(static_cast<size_t>(len), '\0');
  snprintf(path.data(), path.size() + 1, OutFileFormat, dir.c_str(), stamp, pid, attempt);
  return path;
}
