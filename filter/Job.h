// One CUPS job as the filter runs it: its arguments, its options parsed once (the keys the filter
// derives from IPP attributes and PPD options added to the parsed list), its PPD opened and marked
// once, the streams it writes to, and the steps of the job flow in the order JobFilterMain takes
// them.
#pragma once

#include <cups/ppd.h>

#include <ctime>
#include <memory>

#include "FilterStreams.h"
#include "JobOptions.h"
#include "JobRecords.h"
#include "JobSources.h"

class HeldBackPrinterOutput;

class Job {
 public:
  // The CUPS filter arguments with the job on standard input (argc 6: job-id user title copies
  // options), which must outlive the job; the streams it writes to (their files must outlive it
  // too) and the time that names a spool file (0: the clock; see SpoolFile::Create).
  Job(int argc, char* argv[], const FilterStreams& streams, time_t spoolTime = 0);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Parses the options, checked before anything is sent, and takes the user, title and n-up from
  // the arguments. False, after an "ERROR:" line, when the options do not read cleanly.
  bool ReadArguments();
  // Opens the PPD named by the PPD environment variable (none when unset or unreadable) and notes
  // the mode it selects.
  void OpenPPD();
  // Checks the queue's defaults, adds the keys that stand in for what the panels left out, reads
  // the tickets and refuses an unsafe held or accounted job. False, after an "ERROR:" line, when
  // the job is refused: nothing has been sent.
  bool ReadTickets();
  // The PJL job start, the printer's character set and the accounting and hold sections, as the
  // tickets and the mode call for them; held back for a decomposition job until it is spooled.
  void SendHeader();
  // The PostScript: copied, or spooled with its feature commands.
  void SendBody();
  // The end of job, unless nothing at all was sent, and the flush; returns the exit status (0, or 1
  // after a broken pipe, a write error, or a job that could not be spooled).
  int SendEnd();

  const JobOptions& options() const { return options_; }
  ppd_file_t* ppd() const { return ppd_; }
  const JobRecords& records() const { return records_; }
  const FilterStreams& streams() const { return streams_; }

 private:
  // True, after an "ERROR:" line, when the text-conversion module could not be loaded for a text.
  bool RefuseUnconverted() const;

  int argc_;
  char** argv_;
  // Its printer is the held-back output while a decomposition job is spooled.
  FilterStreams streams_;
  time_t spoolTime_;
  JobOptions options_;
  // The records the tickets are read into and the header and overlay are made from.
  JobRecords records_ = {};
  ppd_file_t* ppd_ = nullptr;
  bool decomposition_ = false;
  bool accounting_ = false;
  bool hold_ = false;
  TicketSources sources_;
  std::unique_ptr<HeldBackPrinterOutput> heldBack_;
  bool bodyFailed_ = false;
  // The errno of the job's first failed write to the printer, 0 while none has (NoteWriteError).
  int writeError_ = 0;
};
