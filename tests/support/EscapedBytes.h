// Bytes shown readably in failure messages: line ends and backslashes escaped, other control and
// non-ASCII bytes as octal; a text longer than the limit is cut and ends in "...".
#pragma once

#include <cstdio>
#include <string>

namespace zt::test {

inline std::string EscapedBytes(const std::string& bytes, size_t limit = std::string::npos) {
  std::string s;
  const size_t n = bytes.size() < limit ? bytes.size() : limit;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      s += "\\n";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\\') {
      s += "\\\\";
    } else if (c >= 32 && c < 127) {
      s += static_cast<char>(c);
    } else {
      char oct[8];
      snprintf(oct, sizeof oct, "\\%03o", c);
      s += oct;
    }
  }
  if (n < bytes.size()) s += "...";
  return s;
}

}  // namespace zt::test
