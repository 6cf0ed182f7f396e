/*
 * Turns each 64-byte word of the job into two 64-bit masks, one for line ends and one for bytes
 * that can begin a table line. Three mappers reach the same bits by different means: a loop over
 * bytes, 16-byte compares and 32-byte nibble lookups. AvailableBlockMappers counts the leading
 * mappers that the processor can run, so the last one counted is the widest.
 */
#include "PSBlockMap.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <iterator>

using pslines::IsLineEnd;
using pslines::IsTableStart;
using pslines::kLineTableRows;
using pslines::kTableStarts;

namespace {

void MapBlockPortable(const char* data, size_t words, uint64_t* ends, uint64_t* starts) {
  for (size_t w = 0; w < words; ++w, data += 64) {
    uint64_t e = 0;
    uint64_t t = 0;
    for (unsigned j = 0; j < 64; ++j) {
      // Bit j stands for byte j, so the lowest set bit is the earliest byte; BlockMap::nextEnd
      // relies on this when it counts trailing zeros.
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
      for (size_t i = 1; i < kTableStarts.count; ++i)
        isStart = _mm_or_si128(isStart, _mm_cmpeq_epi8(v, start[i]));
      // Quarter k fills bits 16k to 16k + 15: byte 35 of the word is byte 3 of quarter 2 and sets
      // bit 32 + 3.
      endBits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isEnd))) << (16 * k);
      startBits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(isStart))) << (16 * k);
    }
    ends[w] = endBits;
    starts[w] = startBits;
  }
}

__attribute__((target("avx2"))) inline uint64_t Movemask64(__m256i lo, __m256i hi) {
  // The intrinsic returns an int; without the step through uint32_t, a set bit 31 would spread as
  // a sign over the upper half.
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
  // 0xFF has low nibble 15, so it cannot equal a byte looked up at index 0 to 14; index 15 gets 0,
  // whose nibble is 0.
  for (size_t i = 0; i < 16; ++i) classes.entries[i] = static_cast<char>(i == 15 ? 0 : 0xFF);
  for (size_t i = 0; i < count; ++i) {
    const size_t nibble = static_cast<unsigned char>(bytes[i]) & 0x0F;
    if (!taken[nibble]) {
      classes.entries[nibble] = bytes[i];
      taken[nibble] = true;
    } else {
      // For the table's first bytes, 'e' (0x65) comes first and takes entry 5, so '%' (0x25) lands
      // here.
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
  // The AVX2 shuffle looks up within each 128-bit half on its own, so both halves need the 16
  // entries.
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(classes.entries)));
}

__attribute__((target("avx2"))) void MapBlockAVX2(const char* data, size_t words, uint64_t* ends,
                                                  uint64_t* starts) {
  const __m256i endTable = NibbleTable(kEndClasses);
  const __m256i startTable = NibbleTable(kStartClasses);
  // Keeps one slot even when no byte is extra, since standard C++ has no arrays of length zero.
  __m256i extra[kStartClasses.extraCount > 0 ? kStartClasses.extraCount : 1];
  for (size_t i = 0; i < kStartClasses.extraCount; ++i) extra[i] = _mm256_set1_epi8(kStartClasses.extra[i]);
  const __m256i lowNibble = _mm256_set1_epi8(0x0F);
  // The lambda is a function of its own, so it carries the target attribute itself to use AVX2
  // intrinsics.
  auto classify = [&](__m256i v, __m256i & isEnd, __m256i & isStart) __attribute__((target("avx2"))) {
    const __m256i lo = _mm256_and_si256(v, lowNibble);
    // Both '\n' (0x0A) and '*' (0x2A) fetch entry 10, which holds '\n'; the compare with the whole
    // byte then keeps only the first.
    isEnd = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(endTable, lo), v);
    isStart = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(startTable, lo), v);
    for (size_t i = 0; i < kStartClasses.extraCount; ++i)
      isStart = _mm256_or_si256(isStart, _mm256_cmpeq_epi8(v, extra[i]));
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
  // SSE2 is part of x86-64 itself, so only AVX2 needs asking at run time.
  if (variant.map == MapBlockAVX2) return __builtin_cpu_supports("avx2");
#endif
  return variant.map != nullptr;
}

// Where the line ends of one block lie, and which of them are followed by a byte that can begin

}  // namespace

const BlockMapperVariant* AvailableBlockMappers(int* count) {
  // The variants are listed narrowest first; each one the processor can run follows the last.
  static const int available = [] {
    int n = 0;
    for (const BlockMapperVariant& v : kBlockMappers) {
      // Stops rather than skips, because callers index the table with count - 1 and so need an
      // unbroken run from the first entry.
      if (!CanRun(v)) break;
      ++n;
    }
    return n;
  }();
  *count = available;
  return kBlockMappers;
}
