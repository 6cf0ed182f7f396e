// Watermark settings for the overlay's tests, set directly in the record or sent as job options.
#pragma once

#include <string>

#include "TicketRecords.h"

namespace zt::test {

// Fills a text field; a text of the field's full size is left without terminator.
void SetText(char (&field)[kWatermarkTextSize], const std::string& text);

// The worked example: Letter portrait, a 300 x 60 box at 45 degrees, "(DRAFT)" in Helvetica-Bold
// 48, black at density 30.
PsOptionWatermark ExampleSettings();

// The job options that give the overlay's fields of w (empty texts left out, so they are missing).
std::string WatermarkOptions(const PsOptionWatermark& w);

}  // namespace zt::test
