#include "FilterChain.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zpa {
namespace {

// jobfilter's options descriptor in the child.
constexpr int kOptionsFd = 3;
constexpr size_t kCopyBlock = 64 * 1024;

struct Child {
  std::string program;
  pid_t pid = -1;
  int errFd = -1;
  std::string errLine;
  std::string firstError;
  int status = 0;
};

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Starts one filter. Everything it needs is prepared before fork: the child only moves
// descriptors, gives up root and runs the program.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
            int in, int out, int err, int optionsFd, uid_t uid, gid_t gid) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const bool dropRoot = geteuid() == 0 && uid != 0;
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: every descriptor of ours is close-on-exec, so only these three (and 3) pass.
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  if (optionsFd >= 0 && dup2(optionsFd, kOptionsFd) < 0) _exit(127);
  if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(127);
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

// Reads what a filter wrote on standard error; whole lines go to onLine.
bool DrainLines(Child& child, const std::function<void(Child&, const std::string&)>& onLine) {
  char buffer[4096];
  const ssize_t n = read(child.errFd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {
    if (!child.errLine.empty()) onLine(child, child.errLine);
    child.errLine.clear();
    CloseFd(child.errFd);
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) {
    if (buffer[i] == '\n') {
      onLine(child, child.errLine);
      child.errLine.clear();
    } else if (child.errLine.size() < 4096) {
      child.errLine += buffer[i];
    }
  }
  return true;
}

// "PAGE: 3 2" or "PAGE:3 2": the page's impressions are its copies.
bool PageLine(const std::string& line, int& impressions) {
  if (line.rfind("PAGE:", 0) != 0) return false;
  const char* p = line.c_str() + 5;
  while (*p == ' ') ++p;
  if (strncmp(p, "total", 5) == 0) return false;
  char* end = nullptr;
  strtol(p, &end, 10);
  if (end == p) return false;
  const long copies = strtol(end, nullptr, 10);
  impressions = copies > 0 && copies < 1000000 ? static_cast<int>(copies) : 1;
  return true;
}

// A line a filter wrote on its standard error: jobfilter's pages, and every filter's errors and
// warnings for the job's log, the first error kept as the reason.
void OnFilterLine(Child& child, bool last, const std::string& line, const ChainCallbacks& callbacks) {
  int impressions = 0;
  if (last && PageLine(line, impressions)) {
    if (callbacks.pages) callbacks.pages(impressions);
    return;
  }
  const bool error = line.rfind("ERROR:", 0) == 0;
  if (error || line.rfind("WARNING:", 0) == 0) {
    if (callbacks.log) callbacks.log(BaseName(child.program), line);
    if (error && child.firstError.empty()) {
      size_t start = 6;
      while (start < line.size() && line[start] == ' ') ++start;
      child.firstError = line.substr(start);
    }
  }
}

// Waits for every filter. False when one failed; then result.error (if still empty) says why: the
// first ERROR: line of a failed filter, else the last failed filter's end, since a filter that stops
// makes the ones before it fail on their broken pipe.
bool WaitForFilters(std::vector<Child>& children, ChainResult& result) {
  bool filtersOk = true;
  std::string errorLine, lastEnd;
  for (Child& child : children) {
    if (child.pid <= 0) continue;
    while (waitpid(child.pid, &child.status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) continue;
    filtersOk = false;
    if (errorLine.empty()) errorLine = child.firstError;
    lastEnd = WIFSIGNALED(child.status)
                  ? BaseName(child.program) + " stopped by signal " + std::to_string(WTERMSIG(child.status))
                  : BaseName(child.program) + " failed with status " + std::to_string(WEXITSTATUS(child.status));
  }
  if (!filtersOk && result.error.empty()) result.error = !errorLine.empty() ? errorLine : lastEnd;
  return filtersOk;
}

}  // namespace

ChainResult RunFilterChain(const ChainJob& job, const ChainCallbacks& callbacks) {
  ChainResult result;
  std::vector<Child> children(job.programs.size());
  if (children.empty() || job.inputFd < 0) {
    result.error = "no filters for the job";
    return result;
  }
  int optionsPipe[2] = {-1, -1};
  if (pipe2(optionsPipe, O_CLOEXEC) != 0) {
    result.error = std::string("cannot make a pipe: ") + strerror(errno);
    return result;
  }
  int in = job.inputFd;
  int printerFd = -1;
  bool started = true;
  for (size_t i = 0; i < children.size(); ++i) {
    Child& child = children[i];
    child.program = job.programs[i];
    const bool last = i + 1 == children.size();
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      started = false;
      break;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
      close(out[0]);
      close(out[1]);
      started = false;
      break;
    }
    std::vector<std::string> args = {BaseName(child.program),
                                     job.jobId,
                                     job.user,
                                     job.title,
                                     job.copies,
                                     last ? std::string() : job.prefilterOptions};
    std::vector<std::string> env = job.environment;
    if (last) env.push_back(std::string(kOptionsFdVariable) + "=" + std::to_string(kOptionsFd));
    child.pid = Spawn(child.program, args, env, in, out[1], err[1], last ? optionsPipe[0] : -1, job.uid, job.gid);
    close(out[1]);
    close(err[1]);
    if (in != job.inputFd) close(in);
    in = out[0];
    child.errFd = err[0];
    if (child.pid < 0) {
      started = false;
      break;
    }
  }
  CloseFd(optionsPipe[0]);
  printerFd = in;
  if (!started) {
    result.error = std::string("cannot start the filters: ") + strerror(errno);
  } else {
    // The options are small (a few kilobytes at most), far below what a pipe holds.
    const std::string& options = job.filterOptions;
    if (write(optionsPipe[1], options.data(), options.size()) != static_cast<ssize_t>(options.size())) {
      result.error = "cannot hand the options to jobfilter";
      started = false;
    }
  }
  CloseFd(optionsPipe[1]);

  auto onLine = [&](Child& child, const std::string& line) {
    OnFilterLine(child, &child == &children.back(), line, callbacks);
  };

  bool signaled = false;
  bool writeFailed = !started;
  if (!started) {
    for (Child& child : children) {
      if (child.pid > 0) kill(child.pid, SIGTERM);
    }
    signaled = true;
  }
  std::vector<char> block(kCopyBlock);
  while (true) {
    std::vector<pollfd> fds;
    if (printerFd >= 0) fds.push_back({printerFd, POLLIN, 0});
    for (Child& child : children) {
      if (child.errFd >= 0) fds.push_back({child.errFd, POLLIN, 0});
    }
    if (fds.empty()) break;
    const int ready = poll(fds.data(), fds.size(), 250);
    if (!signaled && callbacks.canceled && callbacks.canceled()) {
      // As cupsd cancels: every filter gets SIGTERM, jobfilter ends the job at a page boundary.
      for (Child& child : children) kill(child.pid, SIGTERM);
      signaled = true;
      result.canceled = true;
    }
    if (ready <= 0) continue;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == printerFd) {
        const ssize_t n = read(printerFd, block.data(), block.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
          CloseFd(printerFd);
          continue;
        }
        if (!writeFailed && !callbacks.write(block.data(), static_cast<size_t>(n))) {
          writeFailed = true;
          result.error = "cannot write to the printer";
          for (Child& child : children) kill(child.pid, SIGTERM);
          signaled = true;
        }
        continue;
      }
      for (Child& child : children) {
        if (child.errFd == p.fd) DrainLines(child, onLine);
      }
    }
  }
  const bool filtersOk = WaitForFilters(children, result);
  result.ok = started && filtersOk && !writeFailed;
  if (result.canceled && !writeFailed) result.error.clear();
  return result;
}

}  // namespace zpa
