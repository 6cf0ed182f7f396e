/*
 * Defines the process-wide signal flags, both zero at the start.
 */
#include "FilterState.h"

volatile sig_atomic_t CancelJob = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
volatile sig_atomic_t AbortJob = 0;   // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
