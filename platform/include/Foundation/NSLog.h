// The system log: one line on standard error, "<program>[<pid>] <text>" (a test may catch the
// lines instead: zplat/Log.h).
#pragma once

#include <Foundation/NSString.h>

#include <string>

namespace zplat {
void logLine(const std::string& text);
}  // namespace zplat

template <class... A>
void NSLog(const char* format, const A&... args) {
  zplat::logLine(NSString::stringWithFormat(format, args...)->utf8());
}
