// Points, sizes and rectangles of views and windows.
#pragma once

#include <Foundation/NSObject.h>

struct NSPoint { CGFloat x = 0, y = 0; };
struct NSSize { CGFloat width = 0, height = 0; };
struct NSRect { NSPoint origin; NSSize size; };
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return NSRect{{x, y}, {w, h}}; }
inline constexpr NSRect NSZeroRect{};
