#include "Job.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CommandTables.h"
#include "CupsStatus.h"
#include "FeatureDecomposition.h"
#include "FilterState.h"
#include "FilterStreams.h"
#include "HoldRefusal.h"
#include "JobFilter.h"
#include "JobTicket.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "PSJobInput.h"
#include "PrinterEncoding.h"
#include "QueueDefaults.h"
#include "TextConversionLoader.h"
#include "TicketRecords.h"
#include "Watermark.h"

namespace {

// Copies text into a buffer of size bytes, cut to size - 1 bytes.
void CopyCut(char* buffer, size_t size, const char* text) {
  memset(buffer, 0, size);
  if (text == nullptr) return;
  memcpy(buffer, text, strnlen(text, size - 1));
}

struct TicketPresence {
  bool accounting = false;
  bool hold = false;
};

// Reads the accounting, hold and watermark tickets from the job's options, in this order, and says
// which header sections they call for.
TicketPresence ReadJobTickets(const FilterStreams& streams, JobRecords& records, const JobOptions& options,
                              ppd_file_t* ppd) {
  TicketPresence presence;
  presence.accounting = GetJBATicketFromPDE(streams, records, options, ppd) == 1;
  presence.hold = GetSecureTicketFromPDE(streams, records, options, ppd) == 1;
  GetWaterMarkTicketFromPDE(streams, records, options, ppd);
  CheckWatermarkFontName(streams, records.watermark);
  ReadWatermarkPPDChoices(streams, records.watermark, ppd);
  return presence;
}

void ReportPrinterWriteError(const FilterStreams& streams, int writeError) {
  ReportError(streams, std::string("cannot write to the printer: ") + strerror(writeError));
}

}  // namespace

// What a decomposition job sends before its PostScript (the job start, the hold and accounting
// lines, the feature commands found while spooling) is held back in memory until the job is
// spooled whole, so that a job that cannot be spooled sends nothing at all. Bounded: a job with
// more feature commands than kHeldBackLimit fails instead. Meanwhile it is the printer of the
// job's streams.
class HeldBackPrinterOutput {
 public:
  explicit HeldBackPrinterOutput(FilterStreams& streams) : streams_(&streams) {
    static const cookie_io_functions_t kFunctions = {nullptr, Write, nullptr, nullptr};
    stream_ = fopencookie(this, "w", kFunctions);
    if (stream_ != nullptr) {
      printer_ = streams_->printer;
      streams_->printer = stream_;
    }
  }
  ~HeldBackPrinterOutput() { Discard(); }
  HeldBackPrinterOutput(const HeldBackPrinterOutput&) = delete;
  HeldBackPrinterOutput& operator=(const HeldBackPrinterOutput&) = delete;

  // True once what was held back went to the printer.
  bool released() const { return released_; }

  // Sends what was held back and lets the rest go straight to the printer; false, after an
  // "ERROR:" line, when more was held back than the limit. A failed write is noted in *writeError.
  bool Release(int* writeError) {
    if (stream_ == nullptr) return released_ = true;
    fflush(stream_);
    const bool overflowed = overflowed_;
    std::string held;
    held.swap(held_);
    Discard();
    if (overflowed) {
      ReportError(*streams_,
                  "the job has more than " + std::to_string(kHeldBackLimit) +
                      " bytes of feature commands, more than the filter holds back while it spools the job; "
                      "the job is not printed",
                  "");
      return false;
    }
    if (!held.empty() && fwrite(held.data(), 1, held.size(), streams_->printer) != held.size())
      NoteWriteError(writeError, errno);
    released_ = true;
    return true;
  }

  // Drops what was held back: nothing of it reaches the printer.
  void Discard() {
    if (stream_ == nullptr) return;
    streams_->printer = printer_;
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

  FilterStreams* streams_;
  FILE* stream_ = nullptr;
  FILE* printer_ = nullptr;
  std::string held_;
  bool overflowed_ = false;
  bool released_ = false;
};

Job::Job(int argc, char* argv[], const FilterStreams& streams, time_t spoolTime)
    : argc_(argc), argv_(argv), streams_(streams), spoolTime_(spoolTime) {}

Job::~Job() {
  heldBack_.reset();
  if (ppd_ != nullptr) ppdClose(ppd_);
}

bool Job::ReadArguments() {
  if (!options_.Parse(streams_, argv_[5])) return false;
  GetNUp(records_, options_);
  CopyCut(records_.StdUserName, sizeof records_.StdUserName, argv_[2]);
  if (strpbrk(argv_[3], "\r\n") == nullptr) {
    CopyCut(records_.StdDocumentName, sizeof records_.StdDocumentName, argv_[3]);
  } else {
    memset(records_.StdDocumentName, 0, sizeof records_.StdDocumentName);
  }
  return true;
}

void Job::OpenPPD() {
  const char* ppdPath = getenv("PPD");
  ppd_ = ppdPath != nullptr ? ppdOpenFile(ppdPath) : nullptr;
  // Presence alone selects the mode, whatever the value says.
  decomposition_ = ppdFindAttr_ALT(ppd_, zt::ppdkw::kZTPSDecompMode) != nullptr;
  LogLine(streams_, "LOG: feature decomposition mode = %d", decomposition_ ? 1 : 0);
}

bool Job::ReadTickets() {
  // Before anything is added: a PIN any user reads as a default.
  if (!CheckQueueDefaults(streams_, options_, ppd_)) return false;
  // The standard job attributes and our PPD options stand in for a section the panels left out.
  if (!ComposeTicketOptions(streams_, options_, argv_[2], argv_[3], ppd_, &sources_)) {
    RefuseUnconverted();  // when that is why, it is said last, where CUPS shows it
    return false;
  }
  AddWatermarkOptionKeys(streams_, ppd_, options_);
  const TicketPresence tickets = ReadJobTickets(streams_, records_, options_, ppd_);
  accounting_ = tickets.accounting;
  hold_ = tickets.hold;
  // The user name and title in the printer's character set serve only the accounting and hold
  // sections, so a job without them converts no text at all.
  if (accounting_ || hold_) InializeDescriptionTable(streams_, records_, ppd_);
  // A text that could not be converted at all would go out empty: nothing is sent.
  if (RefuseUnconverted()) return false;
  // A held job that would print in the open, or an accounted one that would go unaccounted, sends
  // nothing at all.
  if (hold_ && RefuseUnsafeHoldTicket(streams_, records_, options_, ppd_, sources_)) return false;
  if (accounting_ && RefuseUnsentAccounting(streams_, records_, options_, ppd_, sources_)) return false;
  return true;
}

bool Job::RefuseUnconverted() const {
  const std::string& failure = TextConversionFailure();
  if (failure.empty()) return false;
  ReportError(streams_, "cannot convert the job's texts for the printer: " + failure);
  return true;
}

void Job::SendHeader() {
  if (decomposition_) heldBack_ = std::make_unique<HeldBackPrinterOutput>(streams_);
  if (accounting_ || hold_ || decomposition_) {
    OutputXPJLStartCommand(streams_);
    SetPrinterEncodingStr(streams_, ppd_, records_.PrtLanguageEncoding, sizeof records_.PrtLanguageEncoding);
    OutputPrtEncodingCommand(streams_, records_);
  }
  if (accounting_) OutputJBAXPJLCommand(streams_, records_);
  if (hold_) OutputSecureXPJLCommand(streams_, records_);
  if ((accounting_ || hold_) && !decomposition_) OutputEnterPSXPJLCommand(streams_);
}

void Job::SendBody() {
  // A job that could not be spooled fails, so that CUPS does not take it as printed.
  if (decomposition_) {
    HeldBackPrinterOutput* heldBack = heldBack_.get();
    int* writeError = &writeError_;
    bodyFailed_ =
        SpoolJobWithFeatures(
            streams_, argc_, argv_, ppd_, records_,
            [heldBack, writeError] { return heldBack->Release(writeError); }, &writeError_, spoolTime_) == 0;
  } else {
    WatermarkOverlay overlay(streams_, records_.watermark, ppd_);
    const int writeError = OutputPSStream(streams_, argc_, argv_, records_, overlay);
    if (writeError != 0) NoteWriteError(&writeError_, writeError);
  }
}

int Job::SendEnd() {
  // A job that ended without its body, but did not fail, still sends what was held back; one that
  // was not spooled sent nothing, and gets no end of job either.
  HeldBackPrinterOutput* heldBack = heldBack_.get();
  if (heldBack != nullptr && !heldBack->released() && !bodyFailed_ && !heldBack->Release(&writeError_))
    bodyFailed_ = true;
  const bool sentNothing = heldBack != nullptr && !heldBack->released();
  if (heldBack != nullptr) heldBack->Discard();
  if (!sentNothing) OutputXPJLEOJCommand(streams_);
  // Flushed here, so that a broken pipe is known before the exit status is.
  if (fflush(streams_.printer) != 0) NoteWriteError(&writeError_, errno);
  if (ferror(streams_.printer) != 0) NoteWriteError(&writeError_, 0);
  // A write error that raised no signal fails the job as well, and says so (a broken pipe means
  // the backend is gone, which reports its own error).
  const bool writeFailed = writeError_ != 0;
  if (writeFailed && !AbortJob) ReportPrinterWriteError(streams_, writeError_);
  return AbortJob || bodyFailed_ || writeFailed ? 1 : 0;
}
