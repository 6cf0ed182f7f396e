// What the PostScript part of a job must be, worked out the plain way: the input read one byte at a
// time into an 8065-byte line piece, whole lines compared with the line table, and the watermark
// fragments made from the settings record where the overlay inserts them. The filter's copying loops
// are fast block copies; this is the slow reading they must agree with byte for byte.
#pragma once

#include <string>

#include "TicketRecords.h"

namespace zt::fuzz {

struct PSModel {
  std::string out;  // the PostScript with its fragments and the closing byte 4
  int pages = 0;    // the pages as the copier counts them (PSCopyOptions)
};

// The copy of input with the overlay of w, as a fresh job writes it (permission flags at start);
// markShowpage: the PPD has *ZTWatermarkShowpage: True. sheets: the job asks for n-up, so that the
// page-end lines inside a "%%Page:" section do not end it.
PSModel ModelPostScript(const std::string& input, const PsOptionWatermark& w, bool markShowpage,
                        bool sheets = false);

// The watermark's font name as the block writes it; whether one given is lost whole (the watermark is
// then left out with a warning line); whether the record asks for a watermark at all.
std::string ModelFontName(const PsOptionWatermark& w);
bool ModelFontNameLost(const PsOptionWatermark& w);
bool ModelWatermarkRequested(const PsOptionWatermark& w);

// The text block after its first line head ("pgsave restore /pgsave save store gsave\n"...).
std::string ModelTextBlock(const PsOptionWatermark& w, const std::string& head);
// The end-of-page procedure's installation.
std::string ModelInstall(const PsOptionWatermark& w);

}  // namespace zt::fuzz
