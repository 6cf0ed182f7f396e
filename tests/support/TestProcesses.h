// Programs that the tests run: started without a shell, with the environment they are given,
// their output captured, waited for.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"

extern char** environ;

namespace zt::test {

// How a program ended, and what it wrote.
struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not exit normally (or did not start)
  int termSignal = 0;   // the signal that ended it, if any
  std::string out;      // standard output
  std::string err;      // standard error; why it did not start, when it did not
};

// The argument vector of args, null-terminated; the strings stay in args.
inline std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// This process's environment with some variables replaced; an empty value removes the variable.
class Environment {
 public:
  explicit Environment(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    for (char** e = environ; *e != nullptr; ++e) {
      bool changed = false;
      for (const auto& change : changes) changed = changed || std::string(*e).rfind(change.first + "=", 0) == 0;
      if (!changed) entries_.emplace_back(*e);
    }
    for (const auto& change : changes) {
      if (!change.second.empty()) entries_.push_back(change.first + "=" + change.second);
    }
    for (std::string& e : entries_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  char* const* pointers() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// Sets an environment variable of this process (value null: removes it) for the scope, and puts
// it back as it was at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Starts program (found on PATH when searchPath) with args as its argument vector (argv[0]
// included), env and the file actions; the process id, or -1 (errno set) when it cannot start.
inline pid_t SpawnProcess(const std::string& program, const std::vector<std::string>& args, const Environment& env,
                          const posix_spawn_file_actions_t* actions, bool searchPath = false) {
  std::vector<char*> argv = Argv(args);
  pid_t pid = -1;
  const int failed = searchPath ? posix_spawnp(&pid, program.c_str(), actions, nullptr, argv.data(), env.pointers())
                                : posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), env.pointers());
  if (failed != 0) {
    errno = failed;
    return -1;
  }
  return pid;
}

// Waits for pid, through interruptions, and notes how it ended in result.
inline void WaitProcess(pid_t pid, ProcessResult& result) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
}

struct ProcessOptions {
  std::string program;                 // empty: args[0]
  std::string stdinPath = "/dev/null";  // what the program reads
  bool searchPath = false;             // program is looked up on PATH
  bool errorsIntoOut = false;          // standard error goes to out as well
};

// Runs a program to its end with its standard output and error captured.
inline ProcessResult RunProcess(const std::vector<std::string>& args, const Environment& env,
                                const ProcessOptions& options = {}) {
  ProcessResult result;
  TempDir dir("zt-process");
  const std::string outPath = dir.file("out");
  const std::string errPath = dir.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, options.stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (options.errorsIntoOut) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  const std::string& program = options.program.empty() ? args.at(0) : options.program;
  const pid_t pid = SpawnProcess(program, args, env, &actions, options.searchPath);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) {
    result.err = "cannot start " + program + ": " + strerror(errno);
    return result;
  }
  WaitProcess(pid, result);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

inline ProcessResult RunProcess(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
  return RunProcess(args, Environment(), options);
}

}  // namespace zt::test
