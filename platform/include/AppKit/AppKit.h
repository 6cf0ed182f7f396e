// User-interface objects of the platform layer (headless; the host draws them as text).
#pragma once

#include <Foundation/Foundation.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSFormatter.h>
#include <AppKit/NSView.h>
#include <AppKit/NSWindow.h>
