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
  int pages = 0;    // page-end lines ("ep", "endp", "showpage"), or the sheet sides
};

// The copy of input with the overlay of w, as a fresh job writes it (permission flags at start);
// markShowpage: the PPD has *ZTWatermarkShowpage: True. sheets: the job asks for n-up, so that each
// "%%Page:" line begins a page and the page-end lines after the first of them count no page.
PSModel ModelPostScript(const std::string& input, const PsOptionWatermark& w, bool markShowpage,
                        bool sheets = false);

// The text block after its first line head ("pgsave restore /pgsave save store gsave\n"...).
std::string ModelTextBlock(const PsOptionWatermark& w, const std::string& head);

}  // namespace zt::fuzz
