// Host and test side of bundles (Foundation/NSBundle.h): the language choice.
#pragma once

#include <string>
#include <vector>

namespace zplat {
// The user's language preference list used by every bundle (see NSBundle::localization).
std::vector<std::string> preferredLanguages();
// Drops the cached choice of language of every bundle (tests that change LANG).
void resetLocalizationCaches();
}  // namespace zplat
