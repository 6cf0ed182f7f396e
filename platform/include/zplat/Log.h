// Test hook of the system log (Foundation/NSLog.h).
#pragma once

#include <functional>
#include <string>

namespace zplat {
// Where NSLog lines go: by default standard error as "<program>[<pid>] <text>\n". Tests install
// a handler to catch the lines (text without line feed); null restores the default.
void setLogHandler(std::function<void(const std::string& line)> handler);
}  // namespace zplat
