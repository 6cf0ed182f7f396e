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
#include <optional>
#include <string>

#include "CommandTables.h"
#include "FeatureDecomposition.h"
#include "FilterState.h"
#include "HoldRefusal.h"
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

constexpr char kDefaultLogDirectory[] = "/tmp";
std::string gLogDirectory = kDefaultLogDirectory;

// Room for the printer data between two reads of the job.
constexpr size_t kPrinterOutBufferSize = 256 * 1024;
constexpr int kPrinterPipeSize = 1024 * 1024;

// The debug logs are switched on by creating their files beforehand, and every job rewrites them.
// The filter runs for every user's jobs in a folder that anyone can write, so a log is used only
// when it already is a regular file with a single link, reached without following a symbolic link,
// and owned by root or by the filter's effective user. It is never created.
FILE* OpenExistingLog(const char* name) {
  char path[PATH_MAX];
  const int len = snprintf(path, sizeof path, "%s/%s", gLogDirectory.c_str(), name);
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

void OpenDebugLogs(int argc, char* argv[]) {
  fpLog = OpenExistingLog("FFLOG");
  LogLine("LOG: user = %s", argv[2]);
  LogLine("LOG: file name = %s", argv[3]);
  LogLine("LOG: argc = %d", argc);
  for (int i = 0; i < argc; ++i) {
    // The options may carry passwords, which the log never shows.
    LogLine("LOG: argv[%d] = %s", i, i == 5 ? OptionsTextForLog(argv[i]).c_str() : argv[i]);
  }
  fpErr = OpenExistingLog("FFERR");
}

void CloseDebugLogs() {
  if (fpLog) fclose(fpLog);
  if (fpErr) fclose(fpErr);
  fpLog = nullptr;
  fpErr = nullptr;
}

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

// Copies text into a buffer of size bytes, cut to size - 1 bytes.
void CopyCut(char* buffer, size_t size, const char* text) {
  memset(buffer, 0, size);
  if (text == nullptr) return;
  memcpy(buffer, text, strnlen(text, size - 1));
}

// Standard output gets a large buffer (set before anything is written to it) and, when it is a
// pipe, a pipe of kPrinterPipeSize at least: then the filter goes on reading and scanning the job
// while the backend drains what was written, instead of waiting for it. Standard error is
// unbuffered so that the page lines reach CUPS at once.
void SetUpStandardStreams() {
  static bool done = false;
  if (done) return;
  done = true;
  if (gPrinterOut == stdout) {
    static char* buffer = new char[kPrinterOutBufferSize];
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
int RefuseJob(int argc, ppd_file_t* ppd) {
  if (ppd != nullptr) ppdClose(ppd);
  if (argc == 6) {
    static char sink[64 * 1024];
    while (!CancelJob && read(STDIN_FILENO, sink, sizeof sink) > 0) {
    }
  }
  fflush(gStatusOut);
  CloseDebugLogs();
  return 1;
}

struct TicketPresence {
  bool accounting = false;
  bool hold = false;
};

// Reads the accounting, hold and watermark tickets from the job's options, in this order, and says
// which header sections they call for.
TicketPresence ReadJobTickets(const JobOptions& options, ppd_file_t* ppd) {
  TicketPresence presence;
  presence.accounting = GetJBATicketFromPDE(options, ppd) == 1;
  presence.hold = GetSecureTicketFromPDE(options, ppd) == 1;
  GetWaterMarkTicketFromPDE(options, ppd);
  CheckWatermarkFontName();
  ReadWatermarkPPDChoices(ppd);
  return presence;
}

// What a decomposition job sends before its PostScript (the job start, the hold and accounting
// lines, the feature commands found while spooling) is held back in memory until the job is
// spooled whole, so that a job that cannot be spooled sends nothing at all. Bounded: a job with
// more feature commands than kHeldBackLimit fails instead.
class HeldBackPrinterOutput {
 public:
  HeldBackPrinterOutput() {
    static const cookie_io_functions_t kFunctions = {nullptr, Write, nullptr, nullptr};
    stream_ = fopencookie(this, "w", kFunctions);
    if (stream_ != nullptr) {
      printer_ = gPrinterOut;
      gPrinterOut = stream_;
    }
  }
  ~HeldBackPrinterOutput() { Discard(); }
  HeldBackPrinterOutput(const HeldBackPrinterOutput&) = delete;
  HeldBackPrinterOutput& operator=(const HeldBackPrinterOutput&) = delete;

  // True once what was held back went to the printer.
  bool released() const { return released_; }

  // Sends what was held back and lets the rest go straight to the printer; false, after an
  // "ERROR:" line, when more was held back than the limit.
  bool Release() {
    if (stream_ == nullptr) return released_ = true;
    fflush(stream_);
    const bool overflowed = overflowed_;
    std::string held;
    held.swap(held_);
    Discard();
    if (overflowed) {
      ReportError("the job has more than " + std::to_string(kHeldBackLimit) +
                      " bytes of feature commands, more than the filter holds back while it spools the job; "
                      "the job is not printed",
                  "");
      return false;
    }
    if (!held.empty() && fwrite(held.data(), 1, held.size(), gPrinterOut) != held.size())
      NotePrinterWriteError(errno);
    released_ = true;
    return true;
  }

  // Drops what was held back: nothing of it reaches the printer.
  void Discard() {
    if (stream_ == nullptr) return;
    gPrinterOut = printer_;
    fclose(stream_);
    stream_ = nullptr;
    held_.clear();
  }

 private:
  static constexpr size_t kHeldBackLimit = 4 * 1024 * 1024;

  static ssize_t Write(void* cookie, const char* bytes, size_t size) {
    auto* self = static_cast<HeldBackPrinterOutput*>(cookie);
    if (self->held_.size() + size > kHeldBackLimit) {
      self->overflowed_ = true;
    } else {
      self->held_.append(bytes, size);
    }
    return static_cast<ssize_t>(size);
  }

  FILE* stream_ = nullptr;
  FILE* printer_ = nullptr;
  std::string held_;
  bool overflowed_ = false;
  bool released_ = false;
};

void ReportPrinterWriteError() {
  ReportError(std::string("cannot write to the printer: ") + strerror(PrinterWriteError));
}

}  // namespace

void SignalHandler(int) { CancelJob = 1; }

void SignalPipeHandler(int) { AbortJob = 1; }

void GetNUp(const JobOptions& options) {
  memset(NUp, 0, 4);
  const char* value = options.Get("number-up");
  if (value == nullptr || LeadingInt(value) == 1) {
    snprintf(NUp, sizeof NUp, "1");
  } else {
    snprintf(NUp, sizeof NUp, "N%s", value);
  }
}

void GetNUp(char* argv[]) {
  JobOptions options;
  options.ParseUnchecked(argv[5]);
  GetNUp(options);
}

const char* DebugLogDirectory() { return gLogDirectory.c_str(); }

void SetDebugLogDirectoryForTesting(const char* directory) {
  gLogDirectory = directory != nullptr ? directory : kDefaultLogDirectory;
}

void JobFilterResetState() {
  CloseDebugLogs();
  CancelJob = 0;
  AbortJob = 0;
  PrinterWriteError = 0;
  memset(NUp, 0, sizeof NUp);
  memset(StdUserName, 0, sizeof StdUserName);
  memset(StdDocumentName, 0, sizeof StdDocumentName);
  memset(PrtLanguageEncoding, 0, sizeof PrtLanguageEncoding);
  xpjlOptionJBA = {};
  xpjlOptionSecure = {};
  psOptionWatermark = {};
  ResetDescriptionTableState();
  ResetWatermarkState();
  ReadWatermarkPPDChoices(nullptr);
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  gPrinterOut = stdout;
  gStatusOut = stderr;
}

int JobFilterMain(int argc, char* argv[]) {
  InstallSignalHandlers();
  if (argc != 6 && argc != 7) {
    ReportError("(filter) job-id user title copies options [file]", "");
    return 1;
  }

  OpenDebugLogs(argc, argv);

  // The job file is opened before anything is sent, so that a job that cannot be read fails
  // instead of printing as an empty one; from here on it is read as standard input.
  if (argc == 7) {
    const int fd = OpenPSInput(argc, argv);
    if (fd < 0 || (fd != STDIN_FILENO && dup2(fd, STDIN_FILENO) < 0)) {
      const int why = errno;
      // Its log line was written where the open failed.
      ReportError(std::string("cannot open the job file ") + argv[6] + ": " + strerror(why), "");
      if (fd >= 0) close(fd);
      CloseDebugLogs();
      return 1;
    }
    if (fd != STDIN_FILENO) close(fd);
    argc = 6;
  }

  // The options are read once, here, and checked before anything is sent.
  JobOptions jobOptions;
  if (!jobOptions.Parse(argv[5])) return RefuseJob(argc, nullptr);
  GetNUp(jobOptions);
  CopyCut(StdUserName, sizeof StdUserName, argv[2]);
  if (strpbrk(argv[3], "\r\n") == nullptr) {
    CopyCut(StdDocumentName, sizeof StdDocumentName, argv[3]);
  } else {
    memset(StdDocumentName, 0, sizeof StdDocumentName);
  }

  SetUpStandardStreams();

  const char* ppdPath = getenv("PPD");
  ppd_file_t* ppd = ppdPath != nullptr ? ppdOpenFile(ppdPath) : nullptr;
  // Presence alone selects the mode, whatever the value says.
  const bool decomposition = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPSDecompMode) != nullptr;
  LogLine("LOG: feature decomposition mode = %d", decomposition ? 1 : 0);

  // The standard job attributes and our PPD options stand in for a section the panels left out.
  if (!CheckQueueDefaults(argv[5], ppd)) return RefuseJob(argc, ppd);  // a PIN any user reads as a default
  TicketSources sources;
  if (!ComposeTicketOptions(jobOptions, argv[2], argv[3], ppd, &sources)) return RefuseJob(argc, ppd);
  AddWatermarkOptionKeys(ppd, jobOptions);
  const TicketPresence tickets = ReadJobTickets(jobOptions, ppd);
  // The user name and title in the printer's character set serve only the accounting and hold
  // sections, so a job without them converts no text at all.
  if (tickets.accounting || tickets.hold) InializeDescriptionTable();
  // A held job that would print in the open, or an accounted one that would go unaccounted, sends
  // nothing at all.
  if (tickets.hold && RefuseUnsafeHoldTicket(jobOptions, ppd, sources)) return RefuseJob(argc, ppd);
  if (tickets.accounting && RefuseUnsentAccounting(jobOptions, ppd, sources)) return RefuseJob(argc, ppd);

  std::optional<HeldBackPrinterOutput> heldBack;
  if (decomposition) heldBack.emplace();
  if (tickets.accounting || tickets.hold || decomposition) {
    OutputXPJLStartCommand();
    SetPrinterEncodingStr(ppd, PrtLanguageEncoding, kPrtLanguageEncodingSize);
    OutputPrtEncodingCommand();
  }
  if (tickets.accounting) OutputJBAXPJLCommand();
  if (tickets.hold) OutputSecureXPJLCommand();
  if ((tickets.accounting || tickets.hold) && !decomposition) OutputEnterPSXPJLCommand();

  // A job that could not be spooled fails, so that CUPS does not take it as printed.
  bool bodyFailed = false;
  if (decomposition) {
    bodyFailed = OutputPSStreamtoFileandInsertPJLforFeaturePDE(
                     argc, argv, [&heldBack] { return heldBack->Release(); }) == 0;
  } else {
    OutputPSStream(argc, argv);
  }

  if (ppd != nullptr) ppdClose(ppd);

  // A job that ended without its body, but did not fail, still sends what was held back; one that
  // was not spooled sent nothing, and gets no end of job either.
  if (heldBack.has_value() && !heldBack->released() && !bodyFailed && !heldBack->Release()) bodyFailed = true;
  const bool sentNothing = heldBack.has_value() && !heldBack->released();
  if (heldBack.has_value()) heldBack->Discard();
  if (!sentNothing) OutputXPJLEOJCommand();
  // Flushed here, so that a broken pipe is known before the exit status is.
  if (fflush(gPrinterOut) != 0) NotePrinterWriteError(errno);
  if (ferror(gPrinterOut) != 0) NotePrinterWriteError(0);
  // A write error that raised no signal fails the job as well, and says so (a broken pipe means
  // the backend is gone, which reports its own error).
  const bool writeFailed = PrinterWriteError != 0;
  if (writeFailed && !AbortJob) ReportPrinterWriteError();
  fflush(gStatusOut);
  CloseDebugLogs();
  return AbortJob || bodyFailed || writeFailed ? 1 : 0;
}
