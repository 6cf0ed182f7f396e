#include "JobFilter.h"
#include "CupsStatus.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "CommandTables.h"
#include "FeatureDecomposition.h"
#include "FilterState.h"
#include "FilterStreams.h"
#include "HoldRefusal.h"
#include "Job.h"
#include "JobOptions.h"
#include "JobSources.h"
#include "JobTicket.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "PSJobInput.h"
#include "PrinterEncoding.h"
#include "QueueDefaults.h"
#include "TicketRecords.h"
#include "Watermark.h"

namespace {

// Room for the printer data between two reads of the job.
constexpr size_t kPrinterOutBufferSize = 256 * 1024;
constexpr int kPrinterPipeSize = 1024 * 1024;

// The debug logs are switched on by creating their files beforehand, and every job rewrites them.
// The filter runs for every user's jobs in a folder that anyone can write, so a log is used only
// when it already is a regular file with a single link, reached without following a symbolic link,
// and owned by root or by the filter's effective user. It is never created.
FILE* OpenExistingLog(const std::string& directory, const char* name) {
  char path[PATH_MAX];
  const int len = snprintf(path, sizeof path, "%s/%s", directory.c_str(), name);
  if (len < 0 || static_cast<size_t>(len) >= sizeof path) return nullptr;
  // Non-blocking, so that a FIFO in its place cannot hold the job up; cleared once it is known to be
  // a regular file.
  const int fd = open(path, O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                      (st.st_uid == 0 || st.st_uid == geteuid());
  const int flags = usable ? fcntl(fd, F_GETFL) : -1;
  if (!usable || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* log = fdopen(fd, "w");
  if (log == nullptr) close(fd);
  return log;
}

// The debug logs of one job, found in directory: open for the job's life as the log and err of
// streams (null when off), which start with the job's arguments, and closed after it.
class DebugLogs {
 public:
  DebugLogs(const std::string& directory, FilterStreams& streams, int argc, char* argv[])
      : streams_(streams) {
    streams.log = OpenExistingLog(directory, "FFLOG");
    LogLine(streams, "LOG: user = %s", argv[2]);
    LogLine(streams, "LOG: file name = %s", argv[3]);
    LogLine(streams, "LOG: argc = %d", argc);
    for (int i = 0; i < argc; ++i) {
      // The options may carry passwords, which the log never shows.
      LogLine(streams, "LOG: argv[%d] = %s", i, i == 5 ? OptionsTextForLog(argv[i]).c_str() : argv[i]);
    }
    streams.err = OpenExistingLog(directory, "FFERR");
  }
  ~DebugLogs() {
    if (streams_.log) fclose(streams_.log);
    if (streams_.err) fclose(streams_.err);
    streams_.log = nullptr;
    streams_.err = nullptr;
  }
  DebugLogs(const DebugLogs&) = delete;
  DebugLogs& operator=(const DebugLogs&) = delete;

 private:
  FilterStreams& streams_;
};

void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// First of all: a cancel or a broken pipe that comes at once must find the handlers, and a parent
// that blocked either signal must not hide it (a blocked SIGPIPE would let a broken pipe pass).
void InstallSignalHandlers() {
  InstallHandler(SIGTERM, SignalHandler);
  InstallHandler(SIGPIPE, SignalPipeHandler);
  sigset_t ours;
  sigemptyset(&ours);
  sigaddset(&ours, SIGTERM);
  sigaddset(&ours, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

// Standard output gets a large buffer (set before anything is written to it) and, when it is a
// pipe, a pipe of kPrinterPipeSize at least: then the filter goes on reading and scanning the job
// while the backend drains what was written, instead of waiting for it. Standard error is
// unbuffered so that the page lines reach CUPS at once. Done once per process: the process's own
// standard streams are what this sets up, and setvbuf is allowed only before the first output.
void SetUpStandardStreams(const FilterStreams& streams) {
  static bool done = false;
  if (done) return;
  done = true;
  if (streams.printer == stdout) {
    // Standard output's buffer, kept for the life of the process as standard output is.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    static char* const buffer = new char[kPrinterOutBufferSize];
    setvbuf(stdout, buffer, _IOFBF, kPrinterOutBufferSize);
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode) &&
        fcntl(STDOUT_FILENO, F_GETPIPE_SZ) < kPrinterPipeSize) {
      fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPrinterPipeSize);  // refused beyond the system's limits
    }
  }
  setvbuf(stderr, nullptr, _IONBF, 0);
}

// A refused job ends here before anything is sent. The job read from standard input is read to
// its end first, so that the filters in front of this one finish without a broken pipe and CUPS
// shows this filter's ERROR: line as the job's state, not a failure of theirs.
int RefuseJob(const FilterStreams& streams, int argc) {
  if (argc == 6) {
    constexpr size_t kSinkSize = 64 * 1024;
    const std::unique_ptr<char[]> sink(new char[kSinkSize]);
    while (!CancelJob && read(STDIN_FILENO, sink.get(), kSinkSize) > 0) {
    }
  }
  fflush(streams.status);
  return 1;
}

}  // namespace

void SignalHandler(int) { CancelJob = 1; }

void SignalPipeHandler(int) { AbortJob = 1; }

void GetNUp(JobRecords& records, const JobOptions& options) {
  char* nUp = records.NUp;
  memset(nUp, 0, 4);
  const char* value = options.Get("number-up");
  if (value == nullptr || LeadingInt(value) == 1) {
    snprintf(nUp, sizeof records.NUp, "1");
  } else {
    snprintf(nUp, sizeof records.NUp, "N%s", value);
  }
}

int JobFilterMain(int argc, char* argv[]) { return JobFilterMain(argc, argv, FilterRun{}); }

int JobFilterMain(int argc, char* argv[], const FilterRun& run) {
  InstallSignalHandlers();
  FilterStreams streams;
  streams.printer = run.printer;
  streams.status = run.status;
  if (argc != 6 && argc != 7) {
    ReportError(streams, "(filter) job-id user title copies options [file]", "");
    return 1;
  }

  const DebugLogs logs(run.logDirectory, streams, argc, argv);

  // The job file is opened before anything is sent, so that a job that cannot be read fails
  // instead of printing as an empty one; from here on it is read as standard input.
  if (argc == 7) {
    const int fd = OpenPSInput(streams, argc, argv);
    if (fd < 0 || (fd != STDIN_FILENO && dup2(fd, STDIN_FILENO) < 0)) {
      const int why = errno;
      // Its log line was written where the open failed.
      ReportError(streams, std::string("cannot open the job file ") + argv[6] + ": " + strerror(why), "");
      if (fd >= 0) close(fd);
      return 1;
    }
    if (fd != STDIN_FILENO) close(fd);
    argc = 6;
  }

  Job job(argc, argv, streams, run.spoolTime);
  if (!job.ReadArguments()) return RefuseJob(streams, argc);
  SetUpStandardStreams(streams);
  job.OpenPPD();
  if (!job.ReadTickets()) return RefuseJob(streams, argc);
  job.SendHeader();
  job.SendBody();
  const int status = job.SendEnd();
  fflush(streams.status);
  return status;
}
