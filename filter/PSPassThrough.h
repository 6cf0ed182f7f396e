// PostScript pass-through: copies the job line by line, counting its pages as CUPS's pstops does
// (its "%%Page:" sections, or the page-end lines of a job without them), reporting them to CUPS,
// stopping at a page end when the job is cancelled and giving the watermark overlay its insertion
// points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "PSLineTable.h"

typedef void (*PSLineHook)(int event, int page, FILE* out, void* context);
typedef void (*PSLineObserver)(const char* line, size_t len, void* context);
// page: the page's number; outputLength: the bytes written to the output up to the end of the
// page (its page-end line and line end included).
typedef void (*PSPageEndObserver)(int page, uint64_t outputLength, void* context);

// How one pass over the PostScript behaves.
struct PSCopyOptions {
  FILE* out = nullptr;                // where the PostScript goes
  const char* copies = nullptr;       // non-null: write "PAGE:%d %s\n" with it to status
  FILE* status = nullptr;             // where the page lines go (CUPS's status stream)
  PSLineHook hook = nullptr;          // called at the events of the line table, with hookContext
  void* hookContext = nullptr;
  FILE* log = nullptr;                // non-null: each copied line also goes there (the debug log)
  bool closingByte4 = false;          // end with the byte 4 unless the last byte written is 4
  PSLineObserver observer = nullptr;  // sees each line's compared piece before the table applies
  void* observerContext = nullptr;
  PSPageEndObserver pageEnd = nullptr;  // told where each page ends in the output
  // Pages are counted as pstops counts them. In a job with "%%Page:" comments a page is the section
  // from one such line to the next, "%%Trailer", "%%EOF" or the end of the job; it ends at its
  // first page-end line when it has one, else where the section ends (the cancel point then lies
  // before the next section's line). Page-end lines in the prolog are the bodies of procedures:
  // they count only in a job that turns out to have no "%%Page:" line. Sections of documents
  // embedded between "%%BeginDocument" and "%%EndDocument" are not the job's pages. A job without
  // the comments counts its page-end lines.
  // For a job laid out n-up (countSheets) the page-end lines inside a section do not end it: a page
  // is a sheet side.
  bool countSheets = false;
  void* pageEndContext = nullptr;
  size_t readSize = 0;  // bytes per read, 0 for the default
};

struct PSCopyResult {
  bool emptyInput = false;  // the first read found the end: nothing was written
  bool cancelled = false;   // stopped at a page end because CancelJob was set
  int pages = 0;
  // A write to options.out failed (the bytes after it were not written): its errno, EIO when not
  // known.
  bool writeFailed = false;
  int writeError = 0;
};

// Copies the PostScript read from fd to options.out. Every input byte reaches the output once and
// in order (up to the cancelled page's closing line), exactly as a byte-at-a-time copy with an
// 8065-byte line buffer would write it.
PSCopyResult CopyPSLines(int fd, const PSCopyOptions& options);
