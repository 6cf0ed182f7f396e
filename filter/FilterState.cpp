#include "FilterState.h"

volatile sig_atomic_t CancelJob = 0;
volatile sig_atomic_t AbortJob = 0;
