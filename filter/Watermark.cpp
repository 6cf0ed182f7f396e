#include "Watermark.h"

// No watermark is drawn yet: every event writes nothing.
void WatermarkOutputPSCommandFromFilter(int /*event*/, int /*page*/, FILE* /*out*/) {}

void ResetWatermarkState() {}
