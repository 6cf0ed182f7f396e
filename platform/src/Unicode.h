// Inside the platform layer: UTF-8 and UTF-16 conversions of NSString (defined in String.cpp),
// also used by the CF string functions.
#pragma once

#include <string>
#include <string_view>

namespace zplat {
// UTF-8 to UTF-16; strict fails on invalid bytes, else they become U+FFFD.
bool utf8ToUtf16(std::string_view in, std::u16string& out, bool strict);
std::string utf16ToUtf8(std::u16string_view in);
}  // namespace zplat
