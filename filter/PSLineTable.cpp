/*
 * Finds a line's row, ruling out most lines by first byte and length before comparing texts.
 */
#include "PSLineTable.h"

#include <cstring>

using pslines::IsTableStart;
using pslines::kLongestTableLine;

const PSLineRow* FindPSLineRow(const char* line, size_t len) {
  if (len == 0 || !IsTableStart(line[0])) return nullptr;
  // A NUL further on would leave a text too long to match, so the search stops there.
  const size_t probe = len < kLongestTableLine + 1 ? len : kLongestTableLine + 1;
  const void* nul = memchr(line, '\0', probe);
  const size_t textLen = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - line) : len;
  if (textLen > kLongestTableLine) return nullptr;
  for (const PSLineRow& row : psLineTable) {
    if (strlen(row.line) == textLen && memcmp(row.line, line, textLen) == 0) return &row;
  }
  return nullptr;
}
