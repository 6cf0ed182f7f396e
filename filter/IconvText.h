// Whole-text conversion between two iconv character sets, shared by the filter (ticket bytes into
// UTF-8) and its text-conversion module (UTF-8 into the printer's set).
#pragma once

#include <string>

enum class IconvResult { kConverted, kInvalid, kCannotOpen };

// Converts the whole of in from `from` into `to`. kInvalid when a sequence is not valid in `from`
// or a character is not in `to` (any irreversible conversion counts), kCannotOpen when iconv does
// not know the pair; out is then empty.
IconvResult IconvWhole(const char* to, const char* from, const std::string& in, std::string& out);
