// PostScript pass-through: copies the job line by line, counting its pages as CUPS's pstops does
// (its "%%Page:" sections, or the page-end lines of a job without them), reporting them to CUPS,
// stopping at a page end when the job is cancelled and giving the watermark overlay its insertion
// points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A line longer than this is written out in pieces of this size; only its last piece is compared.
inline constexpr size_t kPSLinePieceSize = 8065;

// The lines that mean something to the copier, compared whole and case-sensitively.
enum class PSHookOrder { kNone, kBeforeCopy, kAfterCopy };

// What a line tells about the job's page structure, besides ending a page.
enum class PSStructure { kNone, kBeginProlog, kEndProlog, kEndSetup, kPagesEnd, kEndDocument };

struct PSLineRow {
  const char* line;
  bool pageEnd;   // a page-end line: raises the page counter, writes the page line, cancel point
  int hookEvent;  // watermark event, when hookOrder is not kNone
  PSHookOrder hookOrder;
  PSStructure structure;
};

extern const PSLineRow psLineTable[];

// The row a line matches, or null. The line is compared as NUL-terminated text: a NUL byte
// inside it ends the compared text.
const PSLineRow* FindPSLineRow(const char* line, size_t len);

typedef void (*PSLineHook)(int event, int page, FILE* out);
typedef void (*PSLineObserver)(const char* line, size_t len, void* context);
// page: the page's number; outputLength: the bytes written to the output up to the end of the
// page (its page-end line and line end included).
typedef void (*PSPageEndObserver)(int page, uint64_t outputLength, void* context);

// How one pass over the PostScript behaves.
struct PSCopyOptions {
  FILE* out = nullptr;                // where the PostScript goes
  const char* copies = nullptr;       // non-null: write "PAGE:%d %s\n" with it to gStatusOut
  PSLineHook hook = nullptr;          // called at the events of the line table
  bool copyToLog = false;             // each copied line also goes to fpLog, when open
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

// "PAGE:<page> <copies>" lines for CUPS, gathered and written together by flush() (and at the end
// of the scope), so that a job of many pages does not cost a system call per page. It never writes
// on its own: the owner flushes once the pages' bytes went out, and discards after a failed write.
class PageLines {
 public:
  PageLines(FILE* out, const char* copies);
  ~PageLines();
  PageLines(const PageLines&) = delete;
  PageLines& operator=(const PageLines&) = delete;
  // Gathers the line; false (nothing gathered) when the buffer cannot take it: the owner then hands
  // the output over, flushes and calls again, or, for a line longer than the buffer (an absurd
  // copies text), pageNow, which writes it at once.
  bool page(int number);
  void pageNow(int number);
  void flush();
  void discard();  // forgets the lines gathered since the last flush

 private:
  FILE* out_;
  const char* copies_;
  size_t copiesLen_;
  char buffer_[4096];
  size_t len_ = 0;
};

// Map of a block: bit j of ends[i] is set when data[64 * i + j] is a CR or LF, bit j of
// starts[i] when it is a byte that begins a text of the line table. data must hold 64 * words
// readable bytes. One variant per instruction set; the copier uses the widest.
typedef void (*BlockMapper)(const char* data, size_t words, uint64_t* ends, uint64_t* starts);
struct BlockMapperVariant {
  const char* name;
  BlockMapper map;
};
// The variants this processor runs, narrowest (portable) first; *count receives their number.
const BlockMapperVariant* AvailableBlockMappers(int* count);

// Opens the job's PostScript: argument 6 when there are 7 arguments, else standard input. Returns
// the descriptor, or -1 (logged, errno set) when the file cannot be opened or is a folder.
// ClosePSInput leaves standard input open.
int OpenPSInput(int argc, char* argv[]);
void ClosePSInput(int fd);

// Whether the job asks for more than one page per sheet side (number-up, read into NUp): CUPS has
// then laid it out, and its sheet sides are what is counted.
bool JobIsLaidOutNUp();

// The ordinary body of a job: argument 6 when there are 7 arguments, else standard input, to
// gPrinterOut with page lines, watermark events, log copies and the closing byte 4. A failed write
// is noted with NotePrinterWriteError.
void OutputPSStream(int argc, char* argv[]);
