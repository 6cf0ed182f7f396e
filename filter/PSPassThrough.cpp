#include "PSPassThrough.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "CupsStatus.h"
#include "FilterState.h"
#include "PSBlockMap.h"
#include "Watermark.h"

using pslines::IsLineEnd;
using pslines::IsTableStart;
using pslines::kLongestTableLine;

namespace {

constexpr size_t kDefaultReadSize = 256 * 1024;
// Room in front of each read for the unwritten piece of the current line (< kPSLinePieceSize).
constexpr size_t kHeldRoom = 8192;
static_assert(kHeldRoom >= kPSLinePieceSize - 1);

// Spans at least this long bypass the stream's buffer.
constexpr size_t kDirectWriteSize = 64 * 1024;

// Writes to the output and remembers the last byte written. Long spans go straight to the
// stream's file (after what the stream holds), saving a copy through its buffer. After a failed
// write nothing more is written, so that no later byte lands behind a gap.
struct Output {
  FILE* out;
  int fd = fileno(out);
  int last = -1;
  uint64_t written = 0;  // bytes handed on so far
  int error = 0;         // errno of the failed write, 0 while none failed

  void fail() {
    if (error == 0) error = errno != 0 ? errno : EIO;
  }

  void write(const char* from, const char* to) {
    if (to <= from || error != 0) return;
    const size_t n = static_cast<size_t>(to - from);
    last = static_cast<unsigned char>(to[-1]);
    written += n;
    if (n < kDirectWriteSize || fd < 0) {
      if (fwrite(from, 1, n, out) != n) fail();
      return;
    }
    if (fflush(out) != 0) {
      fail();
      return;
    }
    while (from < to) {
      const ssize_t done = ::write(fd, from, static_cast<size_t>(to - from));
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) {
        if (done == 0) errno = EIO;
        fail();
        return;
      }
      from += done;
    }
  }

  void flush() {
    if (error == 0 && fflush(out) != 0) fail();
  }
};

ssize_t ReadSome(int fd, char* into, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Start of the last piece of a line whose current piece begins at pieceStart and which ends (or
// is read up to) at lineEnd: the earlier pieces of kPSLinePieceSize bytes went out unexamined.
inline char* LastPieceStart(char* pieceStart, const char* lineEnd) {
  const size_t len = static_cast<size_t>(lineEnd - pieceStart);
  if (len < kPSLinePieceSize) return pieceStart;
  return pieceStart + (len - len % kPSLinePieceSize);
}

// The comment that begins each page section: of a conforming job, and of each sheet side of a job
// laid out by CUPS's pstops or poppler's pdftops.
constexpr std::string_view kSectionStart = "%%Page:";
// An embedded document (an EPS file placed on a page) begins with this comment.
constexpr std::string_view kDocumentStart = "%%BeginDocument";
inline bool BeginsWith(const char* piece, size_t len, std::string_view word) {
  return len >= word.size() && memcmp(piece, word.data(), word.size()) == 0;
}

// Whether a line's compared piece can be one of the table's lines at all: cheap test first.
inline bool MayBeTableLine(const char* piece, size_t len) {
  if (len == 0 || !IsTableStart(piece[0])) return false;
  return len <= kLongestTableLine || memchr(piece, '\0', kLongestTableLine + 1) != nullptr;
}

// One pass over the input.
class LineCopier {
 public:
  LineCopier(const PSCopyOptions& options, size_t readSize)
      : options_(options),
        readSize_(readSize),
        storage_(static_cast<char*>(calloc(kHeldRoom + readSize + kScanPadding, 1))),
        map_(kHeldRoom + readSize),
        output_{options.out},
        status_(options.status, options.copies),
        log_(options.log) {
    if (storage_ == nullptr) throw std::bad_alloc();
  }
  ~LineCopier() {
    if (hookOut_ != nullptr) fclose(hookOut_);
    free(hookText_);
  }
  LineCopier(const LineCopier&) = delete;
  LineCopier& operator=(const LineCopier&) = delete;

  PSCopyResult run(int fd) {
    char* const buf = storage_.get();
    size_t held = 0;  // buf[0, held): the current piece of an unfinished line, not yet written
    bool firstRead = true;
    for (;;) {
      // Hand over what was written before waiting for more input.
      handOver();
      const ssize_t got = ReadSome(fd, buf + held, readSize_);
      if (got <= 0) {  // end of input; a read error ends it the same way
        if (firstRead) {
          result_.emptyInput = true;
          return result_;
        }
        output_.write(buf, buf + held);  // an unterminated last line, not compared
        break;
      }
      firstRead = false;
      char* const end = buf + held + got;
      unwritten_ = buf;
      map_.build(buf + held, end);
      char* const tailStart = copyLines(buf, buf + held, end);
      if (result_.cancelled) {
        output_.write(unwritten_, tailStart);
        break;
      }
      // The bytes after the last line end continue the line; keep its current piece for later.
      char* const pieceStart = LastPieceStart(tailStart, end);
      output_.write(unwritten_, pieceStart);
      held = static_cast<size_t>(end - pieceStart);
      memmove(buf, pieceStart, held);
    }
    if (!result_.cancelled) {
      if (sectionOpen_ && !sectionEnded_) {  // the last section ends with the job
        ++result_.pages;
        reportPageAt(output_.written);
      }
      // No "%%Page:" line came: the prolog's page ends were the pages after all.
      for (; !seenSection_ && prologPageEnds_ > 0; --prologPageEnds_) {
        ++result_.pages;
        reportPageAt(output_.written);
      }
    }
    if (options_.closingByte4 && output_.last != 4 && output_.error == 0 && fputc(4, options_.out) == EOF) {
      output_.fail();
    }
    handOver();
    result_.writeFailed = output_.error != 0;
    result_.writeError = output_.error;
    return result_;
  }

 private:
  // Handles the lines of one block, whose first line began at lineStart (held bytes before
  // from). Returns where the bytes after the last handled line end begin, or, after a cancel,
  // where the output stops.
  char* copyLines(char* lineStart, char* from, char* end) {
    if (options_.observer != nullptr || log_ != nullptr || map_.mayHoldLongLine()) {
      return everyLine(lineStart, from, end);
    }
    // The first line may be long or go on from the held bytes; it is handled on its own.
    char* const first = const_cast<char*>(map_.nextEnd(from));
    if (first == end) return lineStart;
    if (!handle(LastPieceStart(lineStart, first), first)) return stopAt_;
    // Every further line lies between two line ends of the block and is shorter than a piece, so
    // only those that begin with a table line's first byte need a look.
    char* stop = nullptr;
    map_.forEachTableCandidate(first, [&](const char* previousEnd) {
      char* const start = const_cast<char*>(previousEnd) + 1;
      char* const lineEnd = const_cast<char*>(map_.nextEnd(start));
      if (lineEnd == end) return false;  // the unterminated tail of the block
      if (!handle(start, lineEnd)) {
        stop = stopAt_;
        return false;
      }
      return true;
    });
    if (stop != nullptr) return stop;
    const char* last = map_.lastEnd();
    return const_cast<char*>(last) + 1;
  }

  // The exact walk over every line end, for the log copy, the observer and long lines.
  char* everyLine(char* pieceStart, char* from, char* end) {
    for (const char* found = map_.nextEnd(from); found != end; found = map_.nextEnd(found + 1)) {
      char* const lineEnd = const_cast<char*>(found);
      pieceStart = LastPieceStart(pieceStart, lineEnd);
      const size_t len = static_cast<size_t>(lineEnd - pieceStart);
      if (options_.observer != nullptr) options_.observer(pieceStart, len, options_.observerContext);
      if (!handle(pieceStart, lineEnd)) return stopAt_;
      pieceStart = lineEnd + 1;
    }
    return pieceStart;
  }

  // Carries out the line table's actions for the compared piece [pieceStart, lineEnd) and its
  // line end; false when the job is cancelled here (the output then stops at stopAt_).
  bool handle(char* pieceStart, char* lineEnd) {
    const size_t len = static_cast<size_t>(lineEnd - pieceStart);
    char* const next = lineEnd + 1;
    if (len > 0 && pieceStart[0] == '%') {
      if (BeginsWith(pieceStart, len, kSectionStart) && documents_ == 0) return sectionStart(pieceStart, len);
      if (BeginsWith(pieceStart, len, kDocumentStart)) ++documents_;
    }
    const PSLineRow* row = MayBeTableLine(pieceStart, len) ? FindPSLineRow(pieceStart, len) : nullptr;
    if (row == nullptr) {
      if (log_ != nullptr) fwrite(pieceStart, 1, len + 1, log_);
      return true;
    }
    if (row->structure != PSStructure::kNone && !structureLine(*row, pieceStart)) return false;
    const bool hooked = options_.hook != nullptr && row->hookOrder != PSHookOrder::kNone;
    const bool pageEnd = row->pageEnd && endsPage();
    if (pageEnd) ++result_.pages;
    if (hooked && row->hookOrder == PSHookOrder::kBeforeCopy) {
      output_.write(unwritten_, pieceStart);
      unwritten_ = pieceStart;
      callHook(row->hookEvent);
    }
    if (pageEnd) reportPage(next);
    if (log_ != nullptr) fwrite(pieceStart, 1, len + 1, log_);
    if (hooked && row->hookOrder == PSHookOrder::kAfterCopy) {
      output_.write(unwritten_, next);
      unwritten_ = next;
      callHook(row->hookEvent);
    }
    if (pageEnd && CancelJob) {
      result_.cancelled = true;
      stopAt_ = next;
      return false;
    }
    return true;
  }

  // Whether a page-end line ends a page here (see PSCopyOptions::countSheets).
  bool endsPage() {
    if (documents_ > 0) return false;
    if (sectionOpen_) {
      if (options_.countSheets || sectionEnded_) return false;
      sectionEnded_ = true;
      return true;
    }
    if (seenSection_) return false;  // after the trailer
    if (inProlog_) {
      ++prologPageEnds_;  // a procedure's body, unless no section follows
      return false;
    }
    return true;
  }

  // The prolog's bounds, the end of the page sections and of embedded documents; false when the job
  // is cancelled at the end of the section that ends here (before this line).
  bool structureLine(const PSLineRow& row, char* pieceStart) {
    switch (row.structure) {
      case PSStructure::kBeginProlog:
        if (documents_ == 0) inProlog_ = true;
        break;
      case PSStructure::kEndProlog:
        if (documents_ == 0) inProlog_ = false;
        break;
      case PSStructure::kEndSetup:
        if (documents_ == 0 && !inProlog_) installPoint(pieceStart);
        break;
      case PSStructure::kPagesEnd:
        if (documents_ == 0 && !endSection(pieceStart)) return false;
        if (documents_ == 0) sectionOpen_ = false;
        break;
      case PSStructure::kEndDocument:
        if (documents_ > 0) --documents_;
        break;
      case PSStructure::kNone:
        break;
    }
    return true;
  }

  // The section before pieceStart ends there unless a page-end line ended it; false when the job is
  // cancelled there.
  bool endSection(char* pieceStart) {
    if (!sectionOpen_ || sectionEnded_) return true;
    sectionEnded_ = true;
    ++result_.pages;
    reportPage(pieceStart);
    if (!CancelJob) return true;
    result_.cancelled = true;
    stopAt_ = pieceStart;
    return false;
  }

  // The watermark's one-time setup goes at the first of these points, outside the prolog.
  void installPoint(char* pieceStart) {
    if (options_.hook == nullptr || installSent_) return;
    installSent_ = true;
    output_.write(unwritten_, pieceStart);
    unwritten_ = pieceStart;
    callHook(kWatermarkInstallPoint);
  }

  // The bytes written so far go to the printer, then the page lines of the pages among them; the
  // pages of bytes that failed to go are not counted.
  void handOver() {
    output_.flush();
    // The stream's own flag covers a fragment that went to it directly.
    if (output_.error == 0 && ferror(options_.out)) output_.error = EIO;
    if (output_.error != 0) {
      status_.discard();
    } else {
      status_.flush();
    }
  }

  // The page just counted ends in the output where the input's bytes before at end.
  void reportPage(const char* at) { reportPageAt(output_.written + static_cast<uint64_t>(at - unwritten_)); }
  void reportPageAt(uint64_t outputLength) {
    // Once a write has failed, no later page reaches the printer: CUPS must not count it.
    if (options_.copies != nullptr && output_.error == 0 && !status_.page(result_.pages)) {
      // The gathered lines are full: what went before this page's end goes out, then its lines.
      const uint64_t pending = outputLength - output_.written;
      output_.write(unwritten_, unwritten_ + pending);
      unwritten_ += pending;
      handOver();
      if (output_.error == 0 && !status_.page(result_.pages)) status_.pageNow(result_.pages);
    }
    if (options_.pageEnd != nullptr) options_.pageEnd(result_.pages, outputLength, options_.pageEndContext);
  }

  // A "%%Page:" line begins a page section: the one before it is complete, which is the cancel
  // point. Page ends in the prolog were procedures' bodies.
  bool sectionStart(char* pieceStart, size_t len) {
    if (!endSection(pieceStart)) return false;
    if (!seenSection_) installPoint(pieceStart);
    seenSection_ = true;
    prologPageEnds_ = 0;
    sectionOpen_ = true;
    sectionEnded_ = false;
    if (log_ != nullptr) fwrite(pieceStart, 1, len + 1, log_);
    return true;
  }

  // A fragment is gathered first and written like the job's bytes, so that the output's length
  // stays known.
  void callHook(int event) {
    if (hookOut_ == nullptr) hookOut_ = open_memstream(&hookText_, &hookLen_);
    if (hookOut_ == nullptr || fseeko(hookOut_, 0, SEEK_SET) != 0) {
      options_.hook(event, result_.pages, options_.out, options_.hookContext);
      return;
    }
    options_.hook(event, result_.pages, hookOut_, options_.hookContext);
    if (fflush(hookOut_) == 0) output_.write(hookText_, hookText_ + hookLen_);
  }

  const PSCopyOptions& options_;
  const size_t readSize_;
  // Zeroed by calloc, which for a buffer this size takes fresh pages from the system instead of
  // writing them: a small job then touches only the pages it reads into.
  struct Free {
    void operator()(char* p) const { free(p); }
  };
  std::unique_ptr<char[], Free> storage_;
  BlockMap map_;
  Output output_;
  PageLines status_;
  FILE* const log_;
  char* unwritten_ = nullptr;  // bytes before this went out already
  char* stopAt_ = nullptr;     // where the output stops after a cancel
  bool seenSection_ = false;   // a "%%Page:" line has come
  bool sectionOpen_ = false;   // inside a page section
  bool sectionEnded_ = false;  // the current section's page has been counted
  bool inProlog_ = false;      // between "%%BeginProlog" and "%%EndProlog"
  int prologPageEnds_ = 0;     // page-end lines in the prolog while no section has come
  int documents_ = 0;          // depth of embedded documents
  bool installSent_ = false;   // the watermark's install point has passed
  PSCopyResult result_;
  FILE* hookOut_ = nullptr;
  char* hookText_ = nullptr;
  size_t hookLen_ = 0;
};

}  // namespace

PSCopyResult CopyPSLines(int fd, const PSCopyOptions& options) {
  const size_t readSize = options.readSize != 0 ? options.readSize : kDefaultReadSize;
  LineCopier copier(options, readSize);
  return copier.run(fd);
}
