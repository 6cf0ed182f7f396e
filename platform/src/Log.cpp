// NSLog's line on standard error, or the handler a test installs.
#include <Foundation/NSLog.h>
#include <zplat/Log.h>

#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdio>

namespace zplat {
static std::function<void(const std::string&)>& logHandler() {
  static std::function<void(const std::string&)> h;
  return h;
}
void setLogHandler(std::function<void(const std::string& line)> handler) { logHandler() = std::move(handler); }
void logLine(const std::string& text) {
  if (logHandler()) return logHandler()(text);
  fprintf(stderr, "%s[%d] %s\n", program_invocation_short_name, static_cast<int>(getpid()), text.c_str());
}
}  // namespace zplat
