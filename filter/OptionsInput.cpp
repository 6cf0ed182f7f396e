/*
 * Reads a descriptor to its end into the caller's string and points argv[5] at that string's own
 * storage, once the variable, the argument count and argument 5 have passed their checks.
 */
#include "OptionsInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FilterStreams.h"

namespace {

constexpr char kVariable[] = "ZT_OPTIONS_FD";
// More than any job's options; a parent that sends more is broken.
constexpr size_t kMaxOptions = 1024 * 1024;

bool Fail(const FilterStreams& streams, const char* what, const char* reason) {
  fprintf(streams.status, "ERROR: cannot read the job options from %s: %s\n", what, reason);
  return false;
}

}  // namespace

bool ReadOptionsFromDescriptor(const FilterStreams& streams, int argc, char* argv[], std::string& options) {
  const char* name = getenv(kVariable);
  if (name == nullptr) return true;
  char* end = nullptr;
  const long fd = strtol(name, &end, 10);
  const std::string what = std::string(kVariable) + "=" + name;
  // name points into the environment, so its text is copied into what before the variable goes.
  unsetenv(kVariable);
  // "7" passes; "7x", an empty value and "2", a standard stream, do not.
  if (end == name || *end != '\0' || fd < 3 || fd > 1024)
    return Fail(streams, what.c_str(), "not a descriptor number");
  if (argc < 6 || argv[5][0] != '\0') return Fail(streams, what.c_str(), "argument 5 must be empty");
  options.clear();
  char buffer[4096];
  while (true) {
    const ssize_t n = read(static_cast<int>(fd), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(static_cast<int>(fd));
      return Fail(streams, what.c_str(), strerror(errno));
    }
    if (n == 0) break;
    // Tested before the append, so options never grows past the limit; exactly 1 MiB still passes.
    if (options.size() + static_cast<size_t>(n) > kMaxOptions) {
      close(static_cast<int>(fd));
      return Fail(streams, what.c_str(), "more than 1 MiB");
    }
    options.append(buffer, static_cast<size_t>(n));
  }
  close(static_cast<int>(fd));
  // Readers of argv[5] as a C string would stop at a NUL and lose the options after it.
  if (options.find('\0') != std::string::npos)
    return Fail(streams, what.c_str(), "a NUL byte in the options");
  argv[5] = options.data();
  return true;
}
