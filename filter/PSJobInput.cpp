/*
 * Opens the job's input, sets up the line copier from the streams, the records and the overlay,
 * and reduces the copier's result to one errno value.
 */
#include "PSJobInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FilterState.h"
#include "FilterStreams.h"
#include "PSPassThrough.h"
#include "Watermark.h"

int OpenPSInput(const FilterStreams& streams, int argc, char* argv[]) {
  if (argc != 7) return STDIN_FILENO;
  int fd = open(argv[6], O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  // Opening a folder for reading succeeds and only a later read would fail, so it is turned into
  // an open failure here.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    fd = -1;
    // Set after close, which may change errno itself.
    errno = EISDIR;
  }
  if (fd < 0) {
    const int why = errno;  // kept for the caller's message
    ErrLine(streams, "ERR: cannot open the job file %s", argv[6]);
    errno = why;
  }
  return fd;
}

void ClosePSInput(int fd) {
  if (fd != STDIN_FILENO) close(fd);
}

int OutputPSStream(const FilterStreams& streams, int argc, char* argv[], const JobRecords& records,
                   WatermarkOverlay& overlay) {
  const int fd = OpenPSInput(streams, argc, argv);
  // The result speaks only of printer writes, so an input that did not open, already logged, gives
  // 0 too.
  if (fd < 0) return 0;
  PSCopyOptions options;
  options.out = streams.printer;
  options.copies = argv[4];
  options.status = streams.status;
  // Without a watermark no event writes anything; leaving them out keeps the copy in big writes.
  if (overlay.Wanted()) {
    options.hook = WatermarkOutputPSCommandFromFilter;
    options.hookContext = &overlay;
  }
  options.log = streams.log;
  options.closingByte4 = true;
  options.countSheets = JobIsLaidOutNUp(records);
  const PSCopyResult result = CopyPSLines(fd, options);
  ClosePSInput(fd);
  int writeError = 0;
  if (result.writeFailed) NoteWriteError(&writeError, result.writeError);
  return writeError;
}

bool JobIsLaidOutNUp(const JobRecords& records) { return records.NUp[0] == 'N'; }
