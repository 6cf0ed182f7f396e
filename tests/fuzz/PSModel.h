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

// The copy of input with the overlay of w, as a fresh job writes it (permission flags at start).
// sheets: the job asks for n-up, so that each "%%Page:" line begins a page and the page-end lines
// after the first of them count no page.
PSModel ModelPostScript(const std::string& input, const PsOptionWatermark& w, bool sheets = false);

// The end-of-page block for the save object saveName ("pgsave" or "pm").
std::string ModelEndOfPageBlock(const PsOptionWatermark& w, const char* saveName);

}  // namespace zt::fuzz
