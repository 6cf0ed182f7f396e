// Watermark overlay: PostScript fragments inserted by the pass-through loops at marked lines.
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

// Writes the fragment for event (if any) to out and a copy to the debug log. page is the current
// page count of the loop, not used.
void WatermarkOutputPSCommandFromFilter(int event, int page, FILE* out);

// Puts the overlay's per-job state back to its start values (for in-process runs).
void ResetWatermarkState();
