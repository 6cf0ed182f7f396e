/*
 * Runs the job filter for tests and collects what it writes, either as a child process or by
 * calling JobFilterMain inside the test process. The child runners differ in what they control:
 * plain files, a pipe without a reader, a file size limit, a signal mask, or live pipes that the
 * test drives itself. They build an environment around the PPD, connect descriptors 0 to 2, start
 * the program, wait, and only then read any output files. For live pipes the order is
 * StartFilterProcess, optional ReadUntil calls, then FinishFilterProcess. In-process runs share
 * globals and environment variables with the test, so these are reset before each run.
 */
#include "FilterTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FilterState.h"
#include "JobFilter.h"

namespace zt::test {

std::string DataPath(const std::string& name) { return std::string(ZT_TEST_DATA) + "/filter/data/" + name; }

std::string ExpectedPath(const std::string& name) { return DataPath("expected/" + name); }

// Reports a mismatch by position with some context, since whole print streams would be unreadable
// in a failure message.
testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // Starts the excerpt up to 40 bytes before the difference: at 100 it shows bytes 60 to 139, at
  // 10 it starts from 0. When one string is a prefix of the other, the difference lies at the
  // shorter one's end. The start never exceeds either length, so substr cannot throw.
  const size_t from = at > 40 ? at - 40 : 0;
  return testing::AssertionFailure() << "first difference at byte " << at << " (expected " << expected.size()
                                     << " bytes, got " << actual.size() << ")\n  expected: ..."
                                     << Escaped(expected.substr(from, 80)) << "\n  actual:   ..."
                                     << Escaped(actual.substr(from, 80));
}

std::vector<std::string> FilterArgs(const std::string& options, const std::string& file,
                                    const std::string& title, const std::string& copies) {
  // The program name comes first, then job number, user, title, copies and options. An empty file
  // name adds no argument at all, rather than an empty one.
  std::vector<std::string> args = {"jobfilter", "42", "user1", title, copies, options};
  if (!file.empty()) args.push_back(file);
  return args;
}

namespace {

// The filter's environment: this process's with PPD set to ppd (removed when empty) and, when
// spoolDir is given, TMPDIR set to it.
std::vector<std::pair<std::string, std::string>> FilterVariables(const std::string& ppd, const std::string& spoolDir) {
  std::vector<std::pair<std::string, std::string>> changes = {{"PPD", ppd}};
  if (!spoolDir.empty()) changes.emplace_back("TMPDIR", spoolDir);
  return changes;
}

struct FilterEnvironment : Environment {
  explicit FilterEnvironment(const std::string& ppd, const std::string& spoolDir = "")
      : Environment(FilterVariables(ppd, spoolDir)) {}
};

pid_t Spawn(const std::vector<std::string>& args, const std::string& ppd, posix_spawn_file_actions_t* actions) {
  return SpawnProcess(JOBFILTER, args, FilterEnvironment(ppd), actions);
}

}  // namespace

RunResult RunFilterProcess(const std::vector<std::string>& args, const std::string& ppd,
                           const std::string& stdinPath) {
  ProcessOptions options;
  options.program = JOBFILTER;
  if (!stdinPath.empty()) options.stdinPath = stdinPath;
  RunResult result = RunProcess(args, FilterEnvironment(ppd), options);
  // Neither an exit status nor a signal means the filter did not run to an end, so the test fails
  // with the text in err. Death by a signal is left for the caller to judge.
  if (result.exitStatus < 0 && result.termSignal == 0) ADD_FAILURE() << result.err;
  return result;
}

RunResult RunFilterIntoBrokenPipe(const std::vector<std::string>& args, const std::string& stdinPath) {
  RunResult result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return result;
  }
  close(out[0]);  // closed before the filter starts, so its very first write breaks the pipe
  TempDir dir;
  const std::string errPath = dir.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY,
                                   0);
  // The duplicate on descriptor 1 does not inherit close-on-exec, so it survives into the filter
  // while the original out[1] closes there.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = Spawn(args, "", &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << JOBFILTER;
    return result;
  }
  // The error file is read only after the filter has ended, when its contents are complete, and
  // before dir goes out of scope.
  WaitProcess(pid, result);
  result.err = ReadFile(errPath);
  return result;
}

RunResult RunFilterWithOutput(const std::vector<std::string>& args, const std::string& ppd,
                              const std::string& outPath, const std::string& spoolDir,
                              unsigned long fileSizeLimit) {
  RunResult result;
  TempDir dir;
  const std::string errPath = dir.file("err");
  // Everything the child needs is made before the fork: it only calls async-signal-safe functions.
  FilterEnvironment env(ppd, spoolDir);
  std::vector<char*> argv = Argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd0 = open("/dev/null", O_RDONLY);
    // Opened without O_CREAT or O_TRUNC: outPath must already exist, which also lets a device be
    // used, and old contents are not cleared.
    const int fd1 = open(outPath.c_str(), O_WRONLY);
    const int fd2 = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed setup step ends the child with status 127, which the caller sees as the exit
    // status. _exit skips the exit handlers and stdio buffers copied from the test process.
    if (fd0 < 0 || fd1 < 0 || fd2 < 0 || dup2(fd0, 0) < 0 || dup2(fd1, 1) < 0 || dup2(fd2, 2) < 0) _exit(127);
    // Zero means no limit. An ignored signal stays ignored across execve, so a write beyond the
    // limit fails with EFBIG in the filter instead of killing it.
    if (fileSizeLimit != 0) {
      // The error file is a regular file too; its few lines stay far below the limit.
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    execve(JOBFILTER, argv.data(), env.pointers());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
    return result;
  }
  WaitProcess(pid, result);
  result.err = ReadFile(errPath);
  return result;
}

RunResult RunFilterWithSignals(const std::vector<std::string>& args, const std::string& ppd,
                               const std::vector<int>& blocked, const std::vector<int>& pending,
                               bool brokenPipe) {
  RunResult result;
  TempDir dir;
  const std::string outPath = dir.file("out");
  const std::string errPath = dir.file("err");
  int out[2] = {-1, -1};
  if (brokenPipe && pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return result;
  }
  if (brokenPipe) close(out[0]);
  // Everything the child needs is made before the fork: it only calls async-signal-safe functions.
  FilterEnvironment env(ppd);
  std::vector<char*> argv = Argv(args);
  const char* in = "/dev/null";
  sigset_t mask;
  sigemptyset(&mask);
  for (int s : blocked) sigaddset(&mask, s);
  const pid_t pid = fork();
  if (pid == 0) {
    // Replaces the whole mask, so nothing blocked in the test process leaks through. It must
    // precede the kill calls: a blocked signal stays pending across execve and reaches the filter,
    // whereas one sent unblocked would act on this child before the filter starts.
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (int s : pending) kill(getpid(), s);
    const int fd0 = open(in, O_RDONLY);
    const int fd1 = brokenPipe ? out[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fd2 = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd0 < 0 || fd1 < 0 || fd2 < 0 || dup2(fd0, 0) < 0 || dup2(fd1, 1) < 0 || dup2(fd2, 2) < 0) _exit(127);
    execve(JOBFILTER, argv.data(), env.pointers());
    _exit(127);
  }
  if (brokenPipe) close(out[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
    return result;
  }
  WaitProcess(pid, result);
  // With a broken pipe no output file was made, so out stays empty.
  if (!brokenPipe) result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

FilterProcess StartFilterProcess(const std::vector<std::string>& args, const std::string& ppd) {
  int in[2], out[2], err[2];
  FilterProcess p;
  // Close-on-exec keeps the test's own pipe ends out of the filter. If it inherited in[1], it
  // would hold its own input open and never see the end of it.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return p;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  p.pid = Spawn(args, ppd, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its copies by now. Were the write ends kept open here, reading the filter's
  // output would never reach an end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // These three descriptors now belong to the caller. FinishFilterProcess closes the two output
  // ends but not stdinFd.
  p.stdinFd = in[1];
  p.stdoutFd = out[0];
  p.stderrFd = err[0];
  if (p.pid < 0) ADD_FAILURE() << "cannot start " << JOBFILTER;
  return p;
}

namespace {

// Reads fd until done(got) holds or the data ends.
template <typename Done>
std::string ReadWhileNot(int fd, Done done) {
  std::string got;
  char chunk[4096];
  // The condition is tested before each read, so no read can block once it holds. An end of data
  // or a read error returns what has arrived so far.
  while (!done(got)) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace

// Searches all the text gathered so far, so a needle split over two reads is still found. The
// result may run past the needle, and those extra bytes are gone from the pipe for later reads.
std::string ReadUntil(int fd, const std::string& needle) {
  return ReadWhileNot(fd, [&](const std::string& got) { return got.find(needle) != std::string::npos; });
}

std::string ReadAll(int fd) {
  return ReadWhileNot(fd, [](const std::string&) { return false; });
}

// Reads before waiting, because a filter stuck on a full output pipe would never exit. If the
// filter reads its input to the end, the caller has to close stdinFd first.
RunResult FinishFilterProcess(const FilterProcess& p) {
  RunResult r;
  r.out = ReadAll(p.stdoutFd);
  r.err = ReadAll(p.stderrFd);
  close(p.stdoutFd);
  close(p.stderrFd);
  WaitProcess(p.pid, r);
  return r;
}

// Flushes, rewinds and reads to the end, which leaves the position at the end again, so the
// contents can be fetched repeatedly. A stream that cannot seek gives an empty string.
std::string StreamContents(FILE* stream) {
  fflush(stream);
  std::string s;
  if (fseek(stream, 0, SEEK_SET) != 0) return s;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, stream)) > 0) s.append(chunk, n);
  return s;
}

// The flags are globals of this process: one left set by an earlier test would otherwise carry
// over into the next in-process run.
void ClearSignals() {
  CancelJob = 0;
  AbortJob = 0;
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
}

FilterRun SwitchLogsOn(const TempDir& dir) {
  WriteFile(dir.file("FFLOG"), "");
  WriteFile(dir.file("FFERR"), "");
  FilterRun run;
  run.logDirectory = dir.path();
  return run;
}

// Slides a window of 6 characters over the secret: 9 characters give the four windows starting at
// 0 to 3. A shorter secret is searched for whole. It must not be empty, since an empty piece is
// found in any log.
void ExpectNoPieceOf(const std::string& secret, const std::string& log) {
  const size_t piece = secret.size() < 6 ? secret.size() : 6;
  for (size_t at = 0; at + piece <= secret.size(); ++at) {
    EXPECT_EQ(log.find(secret.substr(at, piece)), std::string::npos)
        << "a piece of " << secret << " at " << log.find(secret.substr(at, piece)) << ":\n"
        << log;
  }
}

// Without logs the two log streams stay null, and logged() and errors() then answer with an empty
// string. The temporary files vanish when the destructor closes them.
CapturedStreams::CapturedStreams(bool withLogs) {
  streams_.printer = tmpfile();
  streams_.status = tmpfile();
  streams_.log = withLogs ? tmpfile() : nullptr;
  streams_.err = withLogs ? tmpfile() : nullptr;
}

CapturedStreams::~CapturedStreams() {
  fclose(streams_.printer);
  fclose(streams_.status);
  if (streams_.log != nullptr) fclose(streams_.log);
  if (streams_.err != nullptr) fclose(streams_.err);
}

std::string CapturedStreams::printed() const { return StreamContents(streams_.printer); }
std::string CapturedStreams::status() const { return StreamContents(streams_.status); }
std::string CapturedStreams::logged() const {
  return streams_.log != nullptr ? StreamContents(streams_.log) : "";
}
std::string CapturedStreams::errors() const {
  return streams_.err != nullptr ? StreamContents(streams_.err) : "";
}

RunResult RunFilterInProcess(const std::vector<std::string>& args, const std::string& ppd,
                             const FilterRun& run) {
  ClearSignals();
  CapturedStreams streams;
  // Works on a copy, so the caller's other settings, such as logDirectory, apply while printer and
  // status are replaced by the captured streams.
  FilterRun captured = run;
  captured.printer = streams.streams().printer;
  captured.status = streams.streams().status;
  // Changes the test process's own environment, and the change remains after the call. An empty
  // ppd therefore removes the variable, so that one from an earlier run is not picked up.
  if (ppd.empty()) {
    unsetenv("PPD");
  } else {
    setenv("PPD", ppd.c_str(), 1);
  }
  std::vector<char*> argv = Argv(args);
  RunResult result;
  result.exitStatus = JobFilterMain(static_cast<int>(args.size()), argv.data(), captured);
  result.out = streams.printed();
  // Here err carries the status stream, not the process's descriptor 2.
  result.err = streams.status();
  // The captured files close when streams ends.
  return result;
}

JobRecords& TestRecords() {
  // Created on first use and never deleted, so it stays valid even for code that runs during
  // program exit.
  static JobRecords* records = new JobRecords();
  return *records;
}

// Assigns an empty value to the same object, so references already taken from TestRecords() stay
// valid.
void EmptyTestRecords() { TestRecords() = {}; }

}  // namespace zt::test
