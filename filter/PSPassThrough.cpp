#include "PSPassThrough.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cerrno>
#include <cstdint>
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

// Spans at least this long bypass the stream's buffer.
constexpr size_t kDirectWriteSize = 64 * 1024;

// Writes to the output and remembers the last byte written. Long spans go straight to the
// stream's file (after what the stream holds), saving a copy through its buffer.
struct Output {
  FILE* out;
  int fd = fileno(out);
  int last = -1;

  void write(const char* from, const char* to) {
    if (to <= from) return;
    const size_t n = static_cast<size_t>(to - from);
    last = static_cast<unsigned char>(to[-1]);
    if (n < kDirectWriteSize || fd < 0 || fflush(out) != 0) {
      fwrite(from, 1, n, out);
      return;
    }
    // Write errors are not reported: a broken pipe shows in AbortJob.
    while (from < to) {
      const ssize_t done = ::write(fd, from, static_cast<size_t>(to - from));
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return;
      from += done;
    }
  }
};

// A block is mapped in whole 64-byte words, so it must be followed by this many readable bytes
// (what lies there is ignored).
constexpr size_t kScanPadding = 64;

void MapLineEndsPortable(const char* data, size_t words, uint64_t* map) {
  for (size_t w = 0; w < words; ++w, data += 64) {
    uint64_t bits = 0;
    for (unsigned j = 0; j < 64; ++j) {
      if (data[j] == '\n' || data[j] == '\r') bits |= uint64_t{1} << j;
    }
    map[w] = bits;
  }
}

#if defined(__x86_64__)
void MapLineEndsSSE2(const char* data, size_t words, uint64_t* map) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (size_t w = 0; w < words; ++w, data += 64) {
    uint64_t bits = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
      bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    map[w] = bits;
  }
}

__attribute__((target("avx2"))) void MapLineEndsAVX2(const char* data, size_t words, uint64_t* map) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  for (size_t w = 0; w < words; ++w, data += 64) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
    const uint32_t loBits = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(lo, cr))));
    const uint32_t hiBits = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(hi, lf), _mm256_cmpeq_epi8(hi, cr))));
    map[w] = loBits | (static_cast<uint64_t>(hiBits) << 32);
  }
}
#endif

const LineEndMapperVariant kLineEndMappers[] = {
    {"portable", MapLineEndsPortable},
#if defined(__x86_64__)
    {"sse2", MapLineEndsSSE2},
    {"avx2", MapLineEndsAVX2},
#endif
};

bool CanRun(const LineEndMapperVariant& variant) {
#if defined(__x86_64__)
  if (variant.map == MapLineEndsAVX2) return __builtin_cpu_supports("avx2");
#endif
  return variant.map != nullptr;
}

LineEndMapper PickLineEndMapper() {
  int count = 0;
  const LineEndMapperVariant* variants = AvailableLineEndMappers(&count);
  return variants[count - 1].map;
}

// The line ends of [from, end) in order, from the block's map.
class LineEnds {
 public:
  LineEnds(const char* from, const char* end, uint64_t* map) : base_(from), end_(end), map_(map) {
    static const LineEndMapper mapper = PickLineEndMapper();
    words_ = (static_cast<size_t>(end - from) + 63) / 64;
    mapper(from, words_, map);
    bits_ = words_ > 0 ? map[0] : 0;
  }

  // The next line end, or end when there is none.
  const char* next() {
    while (bits_ == 0) {
      if (++word_ >= words_) return end_;
      bits_ = map_[word_];
    }
    const char* hit = base_ + 64 * word_ + static_cast<size_t>(__builtin_ctzll(bits_));
    bits_ &= bits_ - 1;
    return hit < end_ ? hit : end_;
  }

 private:
  const char* base_;
  const char* end_;
  uint64_t* map_;
  size_t words_ = 0;
  size_t word_ = 0;
  uint64_t bits_ = 0;
};

// Page lines for CUPS, gathered while one block is handled and written together before the copy
// waits for more input, so that a job of many pages does not cost a system call per page.
class StatusLines {
 public:
  explicit StatusLines(FILE* out) : out_(out) {}
  ~StatusLines() { flush(); }

  void page(int number, const char* copies) {
    char line[kLineRoom];
    const int n = snprintf(line, sizeof line, "PAGE:%d %s\n", number, copies);
    if (n < 0) return;
    if (static_cast<size_t>(n) >= sizeof line) {  // a copies text too long to gather
      flush();
      fprintf(out_, "PAGE:%d %s\n", number, copies);
      return;
    }
    if (len_ + static_cast<size_t>(n) > sizeof buffer_) flush();
    memcpy(buffer_ + len_, line, static_cast<size_t>(n));
    len_ += static_cast<size_t>(n);
  }

  void flush() {
    if (len_ == 0) return;
    fwrite(buffer_, 1, len_, out_);
    fflush(out_);
    len_ = 0;
  }

 private:
  static constexpr size_t kLineRoom = 256;
  FILE* out_;
  char buffer_[4096];
  size_t len_ = 0;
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

// Whether a line's compared piece can be one of the table's lines at all: cheap test first.
inline bool MayBeTableLine(const char* piece, size_t len) {
  if (len == 0) return false;
  const char c = piece[0];
  if (c != 'e' && c != 'b' && c != 's' && c != '%') return false;
  return len <= kLongestTableLine || memchr(piece, '\0', kLongestTableLine + 1) != nullptr;
}

}  // namespace

const LineEndMapperVariant* AvailableLineEndMappers(int* count) {
  // The variants are listed narrowest first; each one the processor can run follows the last.
  static const int available = [] {
    int n = 0;
    for (const LineEndMapperVariant& v : kLineEndMappers) {
      if (!CanRun(v)) break;
      ++n;
    }
    return n;
  }();
  *count = available;
  return kLineEndMappers;
}

PSCopyResult CopyPSLines(int fd, const PSCopyOptions& options) {
  PSCopyResult result;
  const size_t readSize = options.readSize != 0 ? options.readSize : kDefaultReadSize;
  std::unique_ptr<char[]> storage(new char[kHeldRoom + readSize + kScanPadding]());
  char* const buf = storage.get();
  std::unique_ptr<uint64_t[]> lineEndMap(new uint64_t[(kHeldRoom + readSize) / 64 + 1]);
  Output output{options.out};
  StatusLines status(gStatusOut);
  FILE* const log = options.copyToLog ? fpLog : nullptr;

  size_t held = 0;  // buf[0, held): the current piece of an unfinished line, not yet written
  bool firstRead = true;
  for (;;) {
    // Hand over what was written before waiting for more input.
    fflush(options.out);
    status.flush();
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
    LineEnds lineEnds(pos, end, lineEndMap.get());
    for (const char* found = lineEnds.next(); found != end; found = lineEnds.next()) {
      char* const lineEnd = buf + (found - buf);
      pieceStart = LastPieceStart(pieceStart, lineEnd);
      const size_t len = static_cast<size_t>(lineEnd - pieceStart);
      char* const next = lineEnd + 1;
      if (options.observer != nullptr) options.observer(pieceStart, len, options.observerContext);
      const PSLineRow* row = MayBeTableLine(pieceStart, len) ? FindPSLineRow(pieceStart, len) : nullptr;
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
        status.page(result.pages, options.copies);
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
  // Without a watermark no event writes anything; leaving them out keeps the copy in big writes.
  if (WatermarkOutputWanted()) options.hook = WatermarkOutputPSCommandFromFilter;
  options.copyToLog = true;
  options.closingByte4 = true;
  CopyPSLines(fd, options);
  if (fd != STDIN_FILENO) close(fd);
}
