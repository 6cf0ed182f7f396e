// Loads the text-conversion module (charsets/TextConversion.h) the first time a job converts a
// text. Like a library the dynamic linker binds, it is loaded once per process and never changes
// after that; it holds no job state.
#pragma once

#include <string>
#include <vector>

#include "FilterStreams.h"
#include "TextConversion.h"

// The module's file name.
inline constexpr char kTextConversionModuleName[] = "jobfilter-charsets.so";

// Where the module is looked for, in order, the first that loads winning; none when the module is
// linked in.
std::vector<std::string> TextConversionModulePaths();

// The module, or null when it cannot be loaded (missing, unreadable, of another version); the
// first failure also logs why in the streams' debug log.
const TextConversionModule* TextConversion(const FilterStreams& streams);

// Why the module could not be loaded; empty while it loaded or was not needed.
const std::string& TextConversionFailure();
