// One job's filters, as cupsd runs them: CUPS's own converters into PostScript, then jobfilter,
// each a child process with the argument list (job-id user title copies options) and the
// environment (PPD, TMPDIR, CONTENT_TYPE, ...) of a CUPS filter, joined by pipes. The last
// filter's output goes to the printer unchanged; its PAGE: lines count the pages.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace zpa {

struct ChainJob {
  std::vector<std::string> programs;  // converters first, jobfilter last
  std::string jobId, user, title, copies;
  std::string prefilterOptions;          // argument 5 of the converters
  std::string filterOptions;             // jobfilter's: given through a pipe, never on a command line
  int inputFd = -1;                      // the document, standard input of the first filter
  std::vector<std::string> environment;  // NAME=value, the same for every filter
  uid_t uid = 0;                         // the filters' user and group when run as root
  gid_t gid = 0;
};

struct ChainCallbacks {
  std::function<bool(const char* data, size_t size)> write;                      // false: the printer is gone
  std::function<void(int impressions)> pages;                                    // one PAGE: line of the last filter
  std::function<void(const std::string& program, const std::string& line)> log;  // ERROR:, WARNING:
  std::function<bool()> canceled;
};

struct ChainResult {
  bool ok = false;
  bool canceled = false;
  std::string error;  // the first ERROR: line of a failed filter, else what failed
};

// The environment variable that names the descriptor jobfilter reads its options from.
inline constexpr char kOptionsFdVariable[] = "ZT_OPTIONS_FD";

ChainResult RunFilterChain(const ChainJob& job, const ChainCallbacks& callbacks);

}  // namespace zpa
