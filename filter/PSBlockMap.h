// Block maps: where the line ends of a block of the job lie and which of them may begin a line
// of the line table, found a 64-byte word at a time (SIMD where the processor has it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "PSLineTable.h"

// Map of a block: bit j of ends[i] is set when data[64 * i + j] is a CR or LF, bit j of
// starts[i] when it is a byte that begins a text of the line table. data must hold 64 * words
// readable bytes. One variant per instruction set; the copier uses the widest.
typedef void (*BlockMapper)(const char* data, size_t words, uint64_t* ends, uint64_t* starts);
struct BlockMapperVariant {
  const char* name;
  BlockMapper map;
};
// The variants this processor runs, narrowest (portable) first; *count receives their number.
const BlockMapperVariant* AvailableBlockMappers(int* count);

// A block is mapped in whole 64-byte words, so it must be followed by this many readable bytes
// (what lies there is masked off).
inline constexpr size_t kScanPadding = 64;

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
