// PostScript pass-through: copies the job line by line, counting pages at the page-end lines,
// reporting them to CUPS, stopping at a page end when the job is cancelled and giving the watermark
// overlay its insertion points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A line longer than this is written out in pieces of this size; only its last piece is compared.
inline constexpr size_t kPSLinePieceSize = 8065;

// The lines that mean something to the copier, compared whole and case-sensitively.
enum class PSHookOrder { kNone, kBeforeCopy, kAfterCopy };

struct PSLineRow {
  const char* line;
  bool pageEnd;   // raises the page counter, writes the page line, cancel point
  int hookEvent;  // watermark event, when hookOrder is not kNone
  PSHookOrder hookOrder;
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
  // For a job laid out n-up: a page is a sheet side, from one "%%Page:" line to the next (or the
  // end of the job), and a cancel stops before a "%%Page:" line. Page ends before the first such
  // line count as pages, those after it do not.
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
// of the scope), so that a job of many pages does not cost a system call per page.
class PageLines {
 public:
  PageLines(FILE* out, const char* copies);
  ~PageLines();
  PageLines(const PageLines&) = delete;
  PageLines& operator=(const PageLines&) = delete;
  void page(int number);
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
