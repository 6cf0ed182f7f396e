// User-interface objects of the platform layer (headless; the host draws them as text).
#pragma once

#include <Foundation/Foundation.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSFormatter.h>
#include <AppKit/NSView.h>
#include <AppKit/NSControl.h>
#include <AppKit/NSTextField.h>
#include <AppKit/NSButton.h>
#include <AppKit/NSPopUpButton.h>
#include <AppKit/NSTableView.h>
#include <AppKit/NSTabView.h>
#include <AppKit/NSBox.h>
#include <AppKit/NSWindow.h>
