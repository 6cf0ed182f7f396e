// User-interface objects of the platform layer (headless; the host draws them as text).
#pragma once

#include <Foundation/Foundation.h>
#include <AppKit/NSColor.h>
