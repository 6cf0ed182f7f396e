// The job options (argument 5) from a descriptor instead of the command line, for a parent that
// keeps passwords out of the process list (the Printer Application): with ZT_OPTIONS_FD=N in the
// environment and an empty argument 5, the options are read from descriptor N to its end.
#pragma once

#include <string>

#include "FilterStreams.h"

// Replaces argv[5] by what descriptor $ZT_OPTIONS_FD holds (kept in options, which must outlive
// argv) and removes the variable. True when there is nothing to do or it was done; false after an
// "ERROR:" line (to the streams' status) when the descriptor cannot be read or argument 5 is not empty.
bool ReadOptionsFromDescriptor(const FilterStreams& streams, int argc, char* argv[], std::string& options);
