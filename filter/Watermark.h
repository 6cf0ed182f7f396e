// Watermark overlay: PostScript fragments inserted by the copying loops at marked lines. The
// settings come from the job's watermark record, with defaults for the values that cannot be drawn
// (ReadWatermarkPPDChoices); the overlay never fails.
#pragma once

#include <cups/ppd.h>

#include "FilterStreams.h"
#include "JobOptions.h"
#include "TicketRecords.h"

#include <cstddef>
#include <cstdio>
#include <string>

// Event codes sent by the copying loops; each names the whole input line that triggers it.
enum WatermarkEvent : int {
  kWatermarkBeginProlog = 13,   // after "%%BeginProlog" is copied
  kWatermarkEndProlog = 14,     // before "%%EndProlog"
  kWatermarkEndSetup = 16,      // before "%%EndSetup"
  kWatermarkBeginPage = 23,     // after "bp"
  kWatermarkEndPageSetup = 24,  // after "%%EndPageSetup"
  kWatermarkEndPageEp = 27,     // before "ep"
  kWatermarkEndPageEndp = 28,   // before "endp"
  kWatermarkShowpage = 29,      // before "showpage"; draws only where the PPD asks for it
  // Once, before the first "%%EndSetup" or, when none comes first, the first "%%Page:" line of the
  // job itself (outside the prolog and embedded documents): the end-of-page procedure goes there.
  kWatermarkInstallPoint = 30,
};

// Field separator of every formatted watermark line.
inline constexpr char WATERMARKSPACE = ' ';

// The kinds of insertion, each with its own permission: with the first-page-only choice a kind is
// written at its first occurrence in the job and never again.
enum WatermarkKind : int {
  kKindProlog,
  kKindPageSetup,
  kKindEndPagePgsave,
  kKindEndPagePm,
  kKindShowpage,
  kKindCount
};

// The overlay over one pass of a job: what it may still write and where in the job the pass is.
// The settings are the watermark record's.
class WatermarkOverlay {
 public:
  // Drawing settings, which must outlive the overlay, with the PPD's choices (none for a null PPD);
  // a copy of each fragment goes to the debug log of streams, which must outlive it too.
  WatermarkOverlay(const FilterStreams& streams, const PsOptionWatermark& settings,
                   ppd_file_t* ppd = nullptr);

  // Writes the fragment for event (if any) to out and a copy to the debug log.
  void Event(int event, FILE* out);
  // WatermarkOutputWanted for the settings.
  bool Wanted() const;

  // *ZTWatermarkShowpage: True in ppd: pages closed by a bare "showpage" get the block.
  static bool MarksShowpagePages(ppd_file_t* ppd);

 private:
  const PsOptionWatermark* settings_;
  const FilterStreams* streams_;
  bool toPrint_[kKindCount] = {true, true, true, true, true};
  bool markShowpagePages_;
  // Between "%%BeginProlog" and "%%EndProlog" a "showpage" line belongs to a procedure's body,
  // which may run on every page: no block there.
  bool inProlog_ = false;
  // The end-of-page procedure is in place: it marks every page that no block before its closing
  // line marked, so a "showpage" line gets no block of its own any more.
  bool endPageInstalled_ = false;
};

// The copying loops' hook: overlay->Event(event, out). page is the current page count of the loop,
// not used.
void WatermarkOutputPSCommandFromFilter(int event, int page, FILE* out, void* overlay);

// False when no event can write anything for this job (no watermark requested, no text to show,
// or a font name given of which nothing is left), so that the copying loops may leave the events out.
bool WatermarkOutputWanted(const PsOptionWatermark& w);

// Start point of the watermark text: its box, rotated about that point, centred on the page and
// shifted by the offsets; just the offsets for an angle outside 0 to 360.
void GetWatermarkPostion(const PsOptionWatermark& w, float* x, float* y);

// Tells CUPS and the logs when a requested watermark is left out because the font name given holds
// nothing once the bytes a PostScript name cannot hold (control bytes, the space and the
// delimiters ()<>[]{}/%) are dropped.
void CheckWatermarkFontName(const FilterStreams& streams, const PsOptionWatermark& w);

// Reads the overlay's own PPD choices (*ZTWatermarkShowpage); a null PPD leaves them off. Then puts
// the documented defaults in place of the settings that cannot be drawn (no font name, a size of 0
// or less, a colour component outside 0 to 1, a density outside 1 to 100, no paper size, no text
// box), the paper from the PPD's marked page size.
void ReadWatermarkPPDChoices(const FilterStreams& streams, PsOptionWatermark& w, ppd_file_t* ppd);

// The watermark asked for with our PPD option ZTWatermark (marked in ppd: the job's choice over the
// queue's default) as panel keys added to options, unless options carry a key of the panels'
// watermark section (then theirs is the watermark). Returns whether keys were added.
bool AddWatermarkOptionKeys(const FilterStreams& streams, ppd_file_t* ppd, JobOptions& options);

// Fits a watermark text of len bytes in the printer's character set (encoding code as
// PrinterTextEncodingCode gives it) into field (fieldSize bytes with the terminator). A text that
// fits and, when it begins with "(", closes its string is kept as it is. Otherwise a text that
// begins with "(" keeps its first string when that closes within the field, or else is cut at the
// last character boundary outside any escape where the parentheses still open can be closed, and
// closed. Any other text that does not fit gives an empty field. Returns the kept length, -1 for
// the empty field.
int FitWatermarkText(const char* text, size_t len, char* field, size_t fieldSize, int encodingCode);

// The watermark text reader's last step: text (converted for the printer) into its field, fitted by
// FitWatermarkText when it is a string or too long; a text that cannot be fitted leaves the field
// empty, and so the job without a watermark, with a warning for CUPS (when the job names a
// watermark) and a log line.
void FillWatermarkTextField(const FilterStreams& streams, const char* text, char* field, int fieldSize,
                            ppd_file_t* ppd, bool named);
