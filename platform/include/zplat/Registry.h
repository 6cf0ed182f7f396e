// The platform's own classes (NSView, NSButton, ...), for the interface loader.
#pragma once

#include <Foundation/NSObject.h>

namespace zplat {
ClassRegistry& platformClasses();
}  // namespace zplat
