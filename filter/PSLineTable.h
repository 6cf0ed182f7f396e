// The lines of a PostScript job that mean something to the pass-through (page ends, watermark
// insertion points, structure comments), and what the fast paths know of them, worked out from the
// table at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "Watermark.h"

// A line longer than this is written out in pieces of this size; only its last piece is compared.
inline constexpr size_t kPSLinePieceSize = 8065;

// The lines that mean something to the copier, compared whole and case-sensitively.
enum class PSHookOrder { kNone, kBeforeCopy, kAfterCopy };

// What a line tells about the job's page structure, besides ending a page.
enum class PSStructure { kNone, kBeginProlog, kEndProlog, kEndSetup, kPagesEnd, kEndDocument };

struct PSLineRow {
  const char* line;
  bool pageEnd;   // a page-end line: raises the page counter, writes the page line, cancel point
  int hookEvent;  // watermark event, when hookOrder is not kNone
  PSHookOrder hookOrder;
  PSStructure structure;
};

inline constexpr PSLineRow psLineTable[] = {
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

// The row a line matches, or null. The line is compared as NUL-terminated text: a NUL byte
// inside it ends the compared text.
const PSLineRow* FindPSLineRow(const char* line, size_t len);

namespace pslines {

// ---- What the fast paths know of the line table, worked out from it at compile time ----

inline constexpr size_t kLineTableRows = std::size(psLineTable);

// Longest text of the line table; a compared text longer than this matches nothing.
inline constexpr size_t LongestTableLine() {
  size_t longest = 0;
  for (const PSLineRow& row : psLineTable)
    longest = std::max(longest, std::char_traits<char>::length(row.line));
  return longest;
}
inline constexpr size_t kLongestTableLine = LongestTableLine();

// A table text is a whole line: not empty, no line end inside, shorter than a piece.
inline constexpr bool TableLinesAreWhole() {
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
inline constexpr ByteList TableStarts() {
  ByteList starts;
  for (const PSLineRow& row : psLineTable) starts.add(row.line[0]);
  return starts;
}
inline constexpr ByteList kTableStarts = TableStarts();

inline constexpr std::array<bool, 256> StartFlags() {
  std::array<bool, 256> flags{};
  for (size_t i = 0; i < kTableStarts.count; ++i)
    flags[static_cast<unsigned char>(kTableStarts.bytes[i])] = true;
  return flags;
}
inline constexpr std::array<bool, 256> kIsTableStart = StartFlags();

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool IsTableStart(char c) { return kIsTableStart[static_cast<unsigned char>(c)]; }

}  // namespace pslines
