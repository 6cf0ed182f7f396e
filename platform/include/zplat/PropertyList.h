// Property-list files, for the platform's own stores (preferences, help cache) and tests.
#pragma once

#include <Foundation/NSObject.h>
#include <zplat/BoundedFile.h>

#include <string>

namespace zplat {
// A property-list file read through readBoundedFile and parsed within bounds. Null when the file
// is absent or refused (unreadable, no regular file, too large, no or too deep a property list);
// a refused file is logged in one line and is to be treated as absent. how: which of the three.
Ref<NSObject> readPropertyListFile(const std::string& path, bool mutableContainers, FileRead* how = nullptr);
// XML form, atomically; privateFile gives mode 0600.
bool writePropertyListFile(NSObject* plist, const std::string& path, bool privateFile);
}  // namespace zplat
