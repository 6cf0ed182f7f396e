// Host and test side of Apple Help (ApplicationServices/AppleHelp.h).
#pragma once

#include <functional>
#include <string>

namespace zplat {
void setHelpHandler(std::function<void(const std::string& file, const std::string& anchor)> handler);
std::string helpCachePath();  // help-cache.plist in the user's settings folder (userConfigDir)
}  // namespace zplat
