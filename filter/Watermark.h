// Watermark overlay: PostScript fragments inserted by the copying loops at marked lines. The
// settings come from psOptionWatermark; the overlay checks none of them and never fails.
#pragma once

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
};

// Field separator of every formatted watermark line.
inline constexpr char WATERMARKSPACE = ' ';

// Writes the fragment for event (if any) to out and a copy to the debug log. page is the current
// page count of the loop, not used.
void WatermarkOutputPSCommandFromFilter(int event, int page, FILE* out);

// False when no event can write anything for this job (no watermark requested), so that the
// copying loops may leave the events out.
bool WatermarkOutputWanted();

// Start point of the watermark text: its box, rotated about that point, centred on the page and
// shifted by the offsets; just the offsets for an angle outside 0 to 360.
void GetWatermarkPostion(float* x, float* y);

// Puts the overlay's per-job state back to its start values (for in-process runs).
void ResetWatermarkState();
