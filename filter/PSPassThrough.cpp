#include "PSPassThrough.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "FilterState.h"
#include "Watermark.h"

constexpr PSLineRow psLineTable[] = {
    {"ep", true, kWatermarkEndPageEp, PSHookOrder::kBeforeCopy, PSStructure::kNone},
    {"endp", true, kWatermarkEndPageEndp, PSHookOrder::kBeforeCopy, PSStructure::kNone},
    {"showpage", true, kWatermarkShowpage, PSHookOrder::kBeforeCopy, PSStructure::kNone},
    {"bp", false, kWatermarkBeginPage, PSHookOrder::kAfterCopy, PSStructure::kNone},
    {"%%EndSetup", false, kWatermarkEndSetup, PSHookOrder::kBeforeCopy, PSStructure::kEndSetup},
    {"%%EndPageSetup", false, kWatermarkEndPageSetup, PSHookOrder::kAfterCopy, PSStructure::kNone},
    {"%%BeginProlog", false, kWatermarkBeginProlog, PSHookOrder::kAfterCopy, PSStructure::kBeginProlog},
    {"%%EndProlog", false, kWatermarkEndProlog, PSHookOrder::kBeforeCopy, PSStructure::kEndProlog},
    {"%%Trailer", false, 0, PSHookOrder::kNone, PSStructure::kPagesEnd},
    {"%%EOF", false, 0, PSHookOrder::kNone, PSStructure::kPagesEnd},
    {"%%EndDocument", false, 0, PSHookOrder::kNone, PSStructure::kEndDocument},
};

namespace {

// ---- What the fast paths know of the line table, worked out from it at compile time ----

constexpr size_t kLineTableRows = std::size(psLineTable);

// Longest text of the line table; a compared text longer than this matches nothing.
constexpr size_t LongestTableLine() {
  size_t longest = 0;
  for (const PSLineRow& row : psLineTable) longest = std::max(longest, std::char_traits<char>::length(row.line));
  return longest;
}
constexpr size_t kLongestTableLine = LongestTableLine();

// A table text is a whole line: not empty, no line end inside, shorter than a piece.
constexpr bool TableLinesAreWhole() {
  for (const PSLineRow& row : psLineTable) {
    const std::string_view line = row.line;
    if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos) return false;
  }
  return kLongestTableLine < kPSLinePieceSize;
}
static_assert(TableLinesAreWhole());

// Bytes listed once each, in the order first met.
struct ByteList {
  char bytes[kLineTableRows] = {};
  size_t count = 0;
  constexpr bool has(char c) const {
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == c) return true;
    }
    return false;
  }
  constexpr void add(char c) {
    if (!has(c)) bytes[count++] = c;
  }
};

// The bytes that begin a text of the table: a line that begins otherwise is copied unexamined.
constexpr ByteList TableStarts() {
  ByteList starts;
  for (const PSLineRow& row : psLineTable) starts.add(row.line[0]);
  return starts;
}
constexpr ByteList kTableStarts = TableStarts();

constexpr std::array<bool, 256> StartFlags() {
  std::array<bool, 256> flags{};
  for (size_t i = 0; i < kTableStarts.count; ++i) flags[static_cast<unsigned char>(kTableStarts.bytes[i])] = true;
  return flags;
}
constexpr std::array<bool, 256> kIsTableStart = StartFlags();

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool IsTableStart(char c) { return kIsTableStart[static_cast<unsigned char>(c)]; }

}  // namespace

const PSLineRow* FindPSLineRow(const char* line, size_t len) {
  if (len == 0 || !IsTableStart(line[0])) return nullptr;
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

// ---- Block maps ----

// A block is mapped in whole 64-byte words, so it must be followed by this many readable bytes
// (what lies there is masked off).
constexpr size_t kScanPadding = 64;

void MapBlockPortable(const char* data, size_t words, uint64_t* ends, uint64_t* starts) {
  for (size_t w = 0; w < words; ++w, data += 64) {
    uint64_t e = 0;
    uint64_t t = 0;
    for (unsigned j = 0; j < 64; ++j) {
      if (IsLineEnd(data[j])) e |= uint64_t{1} << j;
      if (IsTableStart(data[j])) t |= uint64_t{1} << j;
    }
    ends[w] = e;
    starts[w] = t;
  }
}

#if defined(__x86_64__)
void MapBlockSSE2(const char* data, size_t words, uint64_t* ends, uint64_t* starts) {
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  __m128i start[kTableStarts.count];
  for (size_t i = 0; i < kTableStarts.count; ++i) start[i] = _mm_set1_epi8(kTableStarts.bytes[i]);
  for (size_t w = 0; w < words; ++w, data += 64) {
    uint64_t endBits = 0;
    uint64_t startBits = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
      const __m128i isEnd = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
      __m128i isStart = _mm_cmpeq_epi8(v, start[0]);
      for (size_t i = 1; i < kTableStarts.count; ++i) isStart = _mm_or_si128(isStart, _mm_cmpeq_epi8(v, start[i]));
      endBits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isEnd))) << (16 * k);
      startBits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isStart))) << (16 * k);
    }
    ends[w] = endBits;
    starts[w] = startBits;
  }
}

__attribute__((target("avx2"))) inline uint64_t Movemask64(__m256i lo, __m256i hi) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
         (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hi))) << 32);
}

// Classifies bytes through their low nibble: a byte is in a set when it equals the set's entry
// for its low nibble. Entries that no byte matches hold a value whose low nibble differs from the
// index. A byte whose nibble an earlier one of the set took is compared on its own (extra).
struct NibbleClasses {
  char entries[16] = {};
  char extra[kLineTableRows] = {};
  size_t extraCount = 0;
};

template <size_t N>
constexpr NibbleClasses ClassesOf(const char (&bytes)[N], size_t count) {
  NibbleClasses classes;
  bool taken[16] = {};
  for (size_t i = 0; i < 16; ++i) classes.entries[i] = static_cast<char>(i == 15 ? 0 : 0xFF);
  for (size_t i = 0; i < count; ++i) {
    const size_t nibble = static_cast<unsigned char>(bytes[i]) & 0x0F;
    if (!taken[nibble]) {
      classes.entries[nibble] = bytes[i];
      taken[nibble] = true;
    } else {
      classes.extra[classes.extraCount++] = bytes[i];
    }
  }
  return classes;
}

constexpr char kLineEnds[] = {'\n', '\r'};
constexpr NibbleClasses kEndClasses = ClassesOf(kLineEnds, std::size(kLineEnds));
constexpr NibbleClasses kStartClasses = ClassesOf(kTableStarts.bytes, kTableStarts.count);
static_assert(kEndClasses.extraCount == 0, "the two line ends differ in their low nibble");

__attribute__((target("avx2"))) inline __m256i NibbleTable(const NibbleClasses& classes) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(classes.entries)));
}

__attribute__((target("avx2"))) void MapBlockAVX2(const char* data, size_t words, uint64_t* ends,
                                                  uint64_t* starts) {
  const __m256i endTable = NibbleTable(kEndClasses);
  const __m256i startTable = NibbleTable(kStartClasses);
  __m256i extra[kStartClasses.extraCount > 0 ? kStartClasses.extraCount : 1];
  for (size_t i = 0; i < kStartClasses.extraCount; ++i) extra[i] = _mm256_set1_epi8(kStartClasses.extra[i]);
  const __m256i lowNibble = _mm256_set1_epi8(0x0F);
  auto classify = [&](__m256i v, __m256i& isEnd, __m256i& isStart) __attribute__((target("avx2"))) {
    const __m256i lo = _mm256_and_si256(v, lowNibble);
    isEnd = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(endTable, lo), v);
    isStart = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(startTable, lo), v);
    for (size_t i = 0; i < kStartClasses.extraCount; ++i) isStart = _mm256_or_si256(isStart, _mm256_cmpeq_epi8(v, extra[i]));
  };
  for (size_t w = 0; w < words; ++w, data += 64) {
    __m256i endLo, endHi, startLo, startHi;
    classify(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data)), endLo, startLo);
    classify(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32)), endHi, startHi);
    ends[w] = Movemask64(endLo, endHi);
    starts[w] = Movemask64(startLo, startHi);
  }
}
#endif

const BlockMapperVariant kBlockMappers[] = {
    {"portable", MapBlockPortable},
#if defined(__x86_64__)
    {"sse2", MapBlockSSE2},
    {"avx2", MapBlockAVX2},
#endif
};

bool CanRun(const BlockMapperVariant& variant) {
#if defined(__x86_64__)
  if (variant.map == MapBlockAVX2) return __builtin_cpu_supports("avx2");
#endif
  return variant.map != nullptr;
}

// Where the line ends of one block lie, and which of them are followed by a byte that can begin
// a line of the table.
class BlockMap {
 public:
  static constexpr size_t kLongRunWords = 125;

  explicit BlockMap(size_t capacity)
      : ends_(new uint64_t[capacity / 64 + 2]), starts_(new uint64_t[capacity / 64 + 2]) {}

  // Maps [from, end); from must be followed by kScanPadding readable bytes past end.
  void build(const char* from, const char* end) {
    static const BlockMapper mapper = [] {
      int count = 0;
      const BlockMapperVariant* variants = AvailableBlockMappers(&count);
      return variants[count - 1].map;
    }();
    base_ = from;
    end_ = end;
    const size_t len = static_cast<size_t>(end - from);
    words_ = (len + 63) / 64;
    mapper(from, words_, ends_.get(), starts_.get());
    if (len % 64 != 0) {
      const uint64_t valid = (uint64_t{1} << (len % 64)) - 1;
      ends_[words_ - 1] &= valid;
      starts_[words_ - 1] &= valid;
    }
    ends_[words_] = 0;
    starts_[words_] = 0;
  }

  // The first line end at or after at (within the block), or end.
  const char* nextEnd(const char* at) const {
    size_t i = static_cast<size_t>(at - base_);
    size_t w = i / 64;
    if (w >= words_) return end_;
    uint64_t bits = ends_[w] & (~uint64_t{0} << (i % 64));
    while (bits == 0) {
      if (++w >= words_) return end_;
      bits = ends_[w];
    }
    return base_ + 64 * w + static_cast<size_t>(__builtin_ctzll(bits));
  }

  // The last line end of the block, or null.
  const char* lastEnd() const {
    for (size_t w = words_; w-- > 0;) {
      if (ends_[w] != 0) return base_ + 64 * w + 63 - static_cast<size_t>(__builtin_clzll(ends_[w]));
    }
    return nullptr;
  }

  // Whether the block may hold a line of kPSLinePieceSize bytes or more: such a line covers at
  // least kLongRunWords whole words without a line end (a shorter run of 8000 bytes or more
  // counts too, which only costs the exact walk).
  bool mayHoldLongLine() const {
    static_assert(kPSLinePieceSize / 64 - 1 == kLongRunWords);
    size_t run = 0;
    size_t longest = 0;
    for (size_t w = 0; w < words_; ++w) {
      run = ends_[w] == 0 ? run + 1 : 0;
      longest = run > longest ? run : longest;
    }
    return longest >= kLongRunWords;
  }

  // Calls visit(lineEnd) for each line end at or after from that is followed, in the block, by a
  // byte that can begin a table line, in order, until visit returns false. Returns false then.
  template <typename Visit>
  bool forEachTableCandidate(const char* from, Visit visit) const {
    const size_t i = static_cast<size_t>(from - base_);
    for (size_t w = i / 64; w < words_; ++w) {
      uint64_t bits = ends_[w] & ((starts_[w] >> 1) | (starts_[w + 1] << 63));
      if (w == i / 64) bits &= ~uint64_t{0} << (i % 64);
      while (bits != 0) {
        if (!visit(base_ + 64 * w + static_cast<size_t>(__builtin_ctzll(bits)))) return false;
        bits &= bits - 1;
      }
    }
    return true;
  }

 private:
  std::unique_ptr<uint64_t[]> ends_;
  std::unique_ptr<uint64_t[]> starts_;
  const char* base_ = nullptr;
  const char* end_ = nullptr;
  size_t words_ = 0;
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
        storage_(new char[kHeldRoom + readSize + kScanPadding]()),
        map_(kHeldRoom + readSize),
        output_{options.out},
        status_(gStatusOut, options.copies),
        log_(options.copyToLog ? fpLog : nullptr) {}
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
      options_.hook(event, result_.pages, options_.out);
      return;
    }
    options_.hook(event, result_.pages, hookOut_);
    if (fflush(hookOut_) == 0) output_.write(hookText_, hookText_ + hookLen_);
  }

  const PSCopyOptions& options_;
  const size_t readSize_;
  std::unique_ptr<char[]> storage_;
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

const BlockMapperVariant* AvailableBlockMappers(int* count) {
  // The variants are listed narrowest first; each one the processor can run follows the last.
  static const int available = [] {
    int n = 0;
    for (const BlockMapperVariant& v : kBlockMappers) {
      if (!CanRun(v)) break;
      ++n;
    }
    return n;
  }();
  *count = available;
  return kBlockMappers;
}

PSCopyResult CopyPSLines(int fd, const PSCopyOptions& options) {
  const size_t readSize = options.readSize != 0 ? options.readSize : kDefaultReadSize;
  LineCopier copier(options, readSize);
  return copier.run(fd);
}

int OpenPSInput(int argc, char* argv[]) {
  if (argc != 7) return STDIN_FILENO;
  int fd = open(argv[6], O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    errno = EISDIR;
  }
  if (fd < 0) {
    const int why = errno;  // kept for the caller's message
    ErrLine("ERR: cannot open the job file %s", argv[6]);
    errno = why;
  }
  return fd;
}

void ClosePSInput(int fd) {
  if (fd != STDIN_FILENO) close(fd);
}

void OutputPSStream(int argc, char* argv[]) {
  const int fd = OpenPSInput(argc, argv);
  if (fd < 0) return;
  PSCopyOptions options;
  options.out = gPrinterOut;
  options.copies = argv[4];
  // Without a watermark no event writes anything; leaving them out keeps the copy in big writes.
  if (WatermarkOutputWanted()) options.hook = WatermarkOutputPSCommandFromFilter;
  options.copyToLog = true;
  options.closingByte4 = true;
  options.countSheets = JobIsLaidOutNUp();
  const PSCopyResult result = CopyPSLines(fd, options);
  if (result.writeFailed) NotePrinterWriteError(result.writeError);
  ClosePSInput(fd);
}

bool JobIsLaidOutNUp() { return NUp[0] == 'N'; }
