// Property-list files, for the platform's own stores (preferences, help cache) and tests.
#pragma once

#include <Foundation/NSObject.h>

#include <string>

namespace zplat {
Ref<NSObject> readPropertyListFile(const std::string& path, bool mutableContainers);
// XML form, atomically; privateFile gives mode 0600.
bool writePropertyListFile(NSObject* plist, const std::string& path, bool privateFile);
}  // namespace zplat
