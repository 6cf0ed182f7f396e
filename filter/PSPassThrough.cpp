#include "PSPassThrough.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "FilterState.h"
#include "Watermark.h"

const PSLineRow psLineTable[] = {
    {"ep", true, kWatermarkEndPageEp, PSHookOrder::kBeforeCopy},
    {"endp", true, kWatermarkEndPageEndp, PSHookOrder::kBeforeCopy},
    {"showpage", true, 0, PSHookOrder::kNone},
    {"bp", false, kWatermarkBeginPage, PSHookOrder::kAfterCopy},
    {"%%EndSetup", false, kWatermarkEndSetup, PSHookOrder::kBeforeCopy},
    {"%%EndPageSetup", false, kWatermarkEndPageSetup, PSHookOrder::kAfterCopy},
    {"%%BeginProlog", false, kWatermarkBeginProlog, PSHookOrder::kAfterCopy},
    {"%%EndProlog", false, kWatermarkEndProlog, PSHookOrder::kBeforeCopy},
};
const int psLineTableCount = static_cast<int>(sizeof psLineTable / sizeof psLineTable[0]);

// Longest text of the line table; a compared text longer than this matches nothing.
static constexpr size_t kLongestTableLine = 14;

const PSLineRow* FindPSLineRow(const char* line, size_t len) {
  if (len == 0) return nullptr;
  const char c = line[0];
  if (c != 'e' && c != 'b' && c != 's' && c != '%') return nullptr;
  const size_t probe = len < kLongestTableLine + 1 ? len : kLongestTableLine + 1;
  const void* nul = memchr(line, '\0', probe);
  const size_t textLen = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - line) : len;
  if (textLen > kLongestTableLine) return nullptr;
  for (const PSLineRow& row : psLineTable) {
    if (strlen(row.line) == textLen && memcmp(row.line, line, textLen) == 0) return &row;
  }
  return nullptr;
}

namespace {

constexpr size_t kDefaultReadSize = 256 * 1024;
// Room in front of each read for the unwritten piece of the current line (< kPSLinePieceSize).
constexpr size_t kHeldRoom = 8192;
static_assert(kHeldRoom >= kPSLinePieceSize - 1);

// Writes to the output and remembers the last byte written.
struct Output {
  FILE* out;
  int last = -1;

  void write(const char* from, const char* to) {
    if (to <= from) return;
    fwrite(from, 1, static_cast<size_t>(to - from), out);
    last = static_cast<unsigned char>(to[-1]);
  }
};

// Finds line ends (CR or LF) in one block, searching for each byte only past its last hit.
class LineEndFinder {
 public:
  LineEndFinder(char* from, char* end) : end_(end), cr_(find(from, '\r')), lf_(find(from, '\n')) {}

  char* next(char* from) {
    if (cr_ < from) cr_ = find(from, '\r');
    if (lf_ < from) lf_ = find(from, '\n');
    return cr_ < lf_ ? cr_ : lf_;
  }

 private:
  char* find(char* from, char c) const {
    void* hit = memchr(from, c, static_cast<size_t>(end_ - from));
    return hit != nullptr ? static_cast<char*>(hit) : end_;
  }
  char* end_;
  char* cr_;
  char* lf_;
};

ssize_t ReadSome(int fd, char* into, size_t size) {
  for (;;) {
    const ssize_t n = read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Start of the last piece of a line that begins at pieceStart and ends at lineEnd.
char* LastPieceStart(char* pieceStart, const char* lineEnd) {
  const size_t len = static_cast<size_t>(lineEnd - pieceStart);
  return pieceStart + (len - len % kPSLinePieceSize);
}

}  // namespace

PSCopyResult CopyPSLines(int fd, const PSCopyOptions& options) {
  PSCopyResult result;
  const size_t readSize = options.readSize != 0 ? options.readSize : kDefaultReadSize;
  std::unique_ptr<char[]> storage(new char[kHeldRoom + readSize]);
  char* const buf = storage.get();
  Output output{options.out};
  FILE* const log = options.copyToLog ? fpLog : nullptr;

  size_t held = 0;  // buf[0, held): the current piece of an unfinished line, not yet written
  bool firstRead = true;
  for (;;) {
    // Hand over what was written before waiting for more input.
    fflush(options.out);
    const ssize_t got = ReadSome(fd, buf + held, readSize);
    if (got <= 0) {  // end of input; a read error ends it the same way
      if (firstRead) {
        result.emptyInput = true;
        return result;
      }
      output.write(buf, buf + held);  // an unterminated last line, not compared
      break;
    }
    firstRead = false;

    char* const end = buf + held + got;
    char* pieceStart = buf;  // start of the current line's current piece
    char* unwritten = buf;   // bytes before this went out already
    char* pos = buf + held;
    LineEndFinder finder(pos, end);
    for (char* lineEnd = finder.next(pos); lineEnd != end; lineEnd = finder.next(pos)) {
      pieceStart = LastPieceStart(pieceStart, lineEnd);
      const size_t len = static_cast<size_t>(lineEnd - pieceStart);
      char* const next = lineEnd + 1;
      if (options.observer != nullptr) options.observer(pieceStart, len, options.observerContext);
      const PSLineRow* row = FindPSLineRow(pieceStart, len);
      if (row == nullptr) {
        if (log != nullptr) fwrite(pieceStart, 1, len + 1, log);
        pos = pieceStart = next;
        continue;
      }
      const bool hooked = options.hook != nullptr && row->hookOrder != PSHookOrder::kNone;
      if (row->pageEnd) ++result.pages;
      if (hooked && row->hookOrder == PSHookOrder::kBeforeCopy) {
        output.write(unwritten, pieceStart);
        unwritten = pieceStart;
        options.hook(row->hookEvent, result.pages, options.out);
      }
      if (row->pageEnd && options.copies != nullptr) {
        fprintf(gStatusOut, "PAGE:%d %s\n", result.pages, options.copies);
      }
      if (log != nullptr) fwrite(pieceStart, 1, len + 1, log);
      if (hooked && row->hookOrder == PSHookOrder::kAfterCopy) {
        output.write(unwritten, next);
        unwritten = next;
        options.hook(row->hookEvent, result.pages, options.out);
      }
      pos = pieceStart = next;
      if (row->pageEnd && CancelJob) {
        result.cancelled = true;
        break;
      }
    }
    if (result.cancelled) {
      output.write(unwritten, pos);
      break;
    }
    // The bytes after the last line end continue the line; keep its current piece for later.
    pieceStart = LastPieceStart(pieceStart, end);
    output.write(unwritten, pieceStart);
    held = static_cast<size_t>(end - pieceStart);
    memmove(buf, pieceStart, held);
  }

  if (options.closingByte4 && output.last != 4) {
    fputc(4, options.out);
  }
  fflush(options.out);
  return result;
}

void OutputPSStream(int argc, char* argv[]) {
  int fd = STDIN_FILENO;
  if (argc == 7) {
    fd = open(argv[6], O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      if (fpErr) fprintf(fpErr, "ERR: OutputPSStream cannot open %s\n", argv[6]);
      return;
    }
  }
  PSCopyOptions options;
  options.out = gPrinterOut;
  options.copies = argv[4];
  options.hook = WatermarkOutputPSCommandFromFilter;
  options.copyToLog = true;
  options.closingByte4 = true;
  CopyPSLines(fd, options);
  if (fd != STDIN_FILENO) close(fd);
}
