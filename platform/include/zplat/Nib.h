// The interface loader behind NSBundle::loadNibFile_externalNameTable_withZone, for hosts and
// tests that bring their own classes.
#pragma once

#include <Foundation/NSDictionary.h>
#include <Foundation/NSObject.h>

#include <string>

namespace zplat {
// Builds the interface file at `path` whose classes come from `registry` (then the platform's
// own classes).
bool loadNib(const std::string& path, NSDictionary* nameTable, const ClassRegistry* registry);
}  // namespace zplat
