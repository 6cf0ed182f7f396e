// Host and test side of Apple Help (ApplicationServices/AppleHelp.h).
#pragma once

#include <functional>
#include <string>

namespace zplat {
void setHelpHandler(std::function<void(const std::string& file, const std::string& anchor)> handler);
std::string helpCachePath();  // ~/Library/Preferences/com.apple.help.plist under HOME
}  // namespace zplat
