// Host side of windows (AppKit/NSWindow.h): where modal runs get their events and how alerts
// are answered.
#pragma once

#include <AppKit/NSWindow.h>

#include <cstddef>
#include <functional>

namespace zplat {

// Where modal runs get their events: called with the modal window, returns false when there
// are no more events (the run is then aborted). Null: every modal run aborts at once.
void setModalEventSource(std::function<bool(NSWindow*)> source);
// How alerts are shown and answered: the handler returns the chosen button index (0-based).
// Default: message and informative text on standard error, first button.
void setAlertHandler(std::function<NSInteger(NSAlert*)> handler);
// The default presentation of an alert (standard error), for handlers that answer themselves.
void printAlert(NSAlert* alert);
// Alerts shown so far in this process.
size_t alertCount();

}  // namespace zplat
