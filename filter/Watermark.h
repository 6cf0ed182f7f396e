// Watermark overlay: PostScript fragments inserted by the copying loops at marked lines. The
// settings come from psOptionWatermark; the overlay checks none of them and never fails.
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <cstdio>

// Event codes sent by the copying loops; each names the whole input line that triggers it.
enum WatermarkEvent : int {
  kWatermarkBeginProlog = 13,    // after "%%BeginProlog" is copied
  kWatermarkEndProlog = 14,      // before "%%EndProlog"
  kWatermarkEndSetup = 16,       // before "%%EndSetup"
  kWatermarkBeginPage = 23,      // after "bp"
  kWatermarkEndPageSetup = 24,   // after "%%EndPageSetup"
  kWatermarkEndPageEp = 27,      // before "ep"
  kWatermarkEndPageEndp = 28,    // before "endp"
  kWatermarkShowpage = 29,       // before "showpage"; draws only where the PPD asks for it
};

// Field separator of every formatted watermark line.
inline constexpr char WATERMARKSPACE = ' ';

// Writes the fragment for event (if any) to out and a copy to the debug log. page is the current
// page count of the loop, not used.
void WatermarkOutputPSCommandFromFilter(int event, int page, FILE* out);

// False when no event can write anything for this job (no watermark requested, or no text to
// show), so that the
// copying loops may leave the events out.
bool WatermarkOutputWanted();

// Start point of the watermark text: its box, rotated about that point, centred on the page and
// shifted by the offsets; just the offsets for an angle outside 0 to 360.
void GetWatermarkPostion(float* x, float* y);

// Reads the overlay's own PPD choices (*ZTWatermarkShowpage); a null PPD leaves them off.
void ReadWatermarkPPDChoices(ppd_file_t* ppd);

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
// empty, and so the job without a watermark, with a warning for CUPS and a log line.
void FillWatermarkTextField(const char* text, char* field, int fieldSize, ppd_file_t* ppd);

// Puts the overlay's permission flags back to their start values, for another pass over a job
// in process; the PPD's choices stay as read.
void ResetWatermarkState();
