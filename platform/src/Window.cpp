// Windows, modal runs and alerts.
#include <AppKit/NSButton.h>
#include <zplat/Window.h>

#include <cstdio>

namespace {
// Runs modal windows and alerts with input from two replaceable callbacks, an event source and an
// alert handler, kept in function-local statics so that they exist at first use. A modal run adds
// an entry to the application's stack and calls the source until stopModalWithCode marks the entry
// stopped or the source has nothing more. Alerts do not use that stack: the handler returns a
// button index, which becomes the response code.
std::function<bool(NSWindow*)>& modalSource() {
  static std::function<bool(NSWindow*)> source;
  return source;
}
std::function<NSInteger(NSAlert*)>& alertHandler() {
  static std::function<NSInteger(NSAlert*)> handler;
  return handler;
}
// Counts the alerts run in the whole process and is never reset here.
size_t gAlerts = 0;
}  // namespace

ZP_IMPLEMENT_CLASS(NSWindow, "NSWindow") {
  b.property("title", &NSWindow::title, &NSWindow::setTitle);
  b.property("contentView", &NSWindow::contentView, &NSWindow::setContentView);
  b.property("identifier", &NSWindow::identifier, &NSWindow::setIdentifier);
  b.action("orderOut:", &NSWindow::orderOut);
  b.action("makeKeyAndOrderFront:", &NSWindow::makeKeyAndOrderFront);
}
ZP_IMPLEMENT_CLASS(NSPanel, "NSPanel") {}
ZP_IMPLEMENT_CLASS(NSApplication, "NSApplication") {}
ZP_IMPLEMENT_CLASS(NSAlert, "NSAlert") {
  b.property("messageText", &NSAlert::messageText, &NSAlert::setMessageText);
  b.property("informativeText", &NSAlert::informativeText, &NSAlert::setInformativeText);
}

NSWindow::~NSWindow() {
  // The content view may be held elsewhere and must not keep a pointer to this window.
  if (content_) content_->setWindowRecursive(nullptr);
}

void NSWindow::setContentView(NSView* view) {
  if (content_) content_->setWindowRecursive(nullptr);
  content_ = view;
  if (view) {
    // Leaving a parent clears the view's window, so the new window has to be set afterwards.
    view->removeFromSuperview();
    view->setWindowRecursive(this);
  }
}

void NSWindow::orderOut(NSObject*) { visible_ = false; }
void NSWindow::makeKeyAndOrderFront(NSObject*) { visible_ = true; }

NSApplication* NSApplication::sharedApplication() {
  // The extra retain keeps the shared object alive for the rest of the process.
  static NSApplication* app = [] { auto* a = new NSApplication(); a->retain(); return a; }();
  return app;
}

// Blocks until the run is stopped and returns its code. A null window gives the abort code at
// once.
NSModalResponse NSApplication::runModalForWindow(NSWindow* window) {
  if (!window) return NSModalResponseAbort;
  // Handling an event may release the window, so a reference is held for the whole run.
  Ref<NSWindow> keep(window);
  window->makeKeyAndOrderFront(nullptr);
  runs_.push_back(Run{window, false, NSModalResponseStop});
  // The entry is reached by index because a nested run can grow the vector and move its elements,
  // which would break a reference.
  size_t depth = runs_.size();
  while (!runs_[depth - 1].stopped) {
    if (!modalSource() || !modalSource()(window)) {
      // The source may stop the run in the same call in which it reports no more events; the code
      // set then is kept.
      if (!runs_[depth - 1].stopped) {
        zplat::logLine("runModalForWindow: no more events for \"" + window->title()->utf8() + "\"; the dialog is aborted");
        runs_[depth - 1] = Run{window, true, NSModalResponseAbort};
        // Only an aborted window is hidden here; after a normal stop, hiding it is left to the
        // code that stopped it.
        window->orderOut(nullptr);
      }
    }
  }
  NSModalResponse code = runs_[depth - 1].code;
  runs_.resize(depth - 1);
  return code;
}

void NSApplication::stopModalWithCode(NSModalResponse code) {
  if (runs_.empty()) return;
  // Stops the innermost run still going. With two nested runs, a second call made before the inner
  // one has returned stops the outer one.
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it)
    if (!it->stopped) {
      it->stopped = true;
      it->code = code;
      return;
    }
}

// Skips entries that are stopped but not yet removed, and gives null when no run is active.
NSWindow* NSApplication::modalWindow() const {
  for (auto it = runs_.rbegin(); it != runs_.rend(); ++it)
    if (!it->stopped) return it->window;
  return nullptr;
}

Ref<NSAlert> NSAlert::alertWithMessageText_defaultButton_alternateButton_otherButton(NSString* message, NSString* defaultButton,
                                                                                    NSString* alternateButton, NSString* otherButton) {
  Ref<NSAlert> a(new NSAlert());
  a->setMessageText(message);
  // Button order fixes the response codes: default first, then alternate, then other, with missing
  // ones taking no place.
  a->addButtonWithTitle(defaultButton ? defaultButton : NSSTR("OK"));
  if (alternateButton) a->addButtonWithTitle(alternateButton);
  if (otherButton) a->addButtonWithTitle(otherButton);
  return a;
}

void NSAlert::addButtonWithTitle(NSString* title) {
  if (!buttons_) buttons_ = NSMutableArray::array();
  Ref<NSButton> b(new NSButton());
  b->setTitle(title ? title : NSSTR(""));
  buttons_->addObject(b);
}

NSArray* NSAlert::buttons() const {
  // Creates the array on first use, so callers can count the buttons without a null check.
  if (!buttons_) const_cast<NSAlert*>(this)->buttons_ = NSMutableArray::array();
  return buttons_.get();
}

NSModalResponse NSAlert::runModal() {
  // At least one button must exist for the index 0 used below to mean something.
  if (buttons()->count() == 0) addButtonWithTitle(NSSTR("OK"));
  Ref<NSAlert> keep(this);
  ++gAlerts;
  NSInteger index = 0;
  if (alertHandler()) index = alertHandler()(this);
  else zplat::printAlert(this);
  // An index outside the buttons falls back to the first one.
  if (index < 0 || static_cast<NSUInteger>(index) >= buttons()->count()) index = 0;
  // Index 1, the second button, returns NSAlertFirstButtonReturn + 1.
  return NSAlertFirstButtonReturn + index;
}

namespace zplat {
// Passing null removes the source, after which a modal run aborts at its first turn unless it is
// already stopped.
void setModalEventSource(std::function<bool(NSWindow*)> source) { modalSource() = std::move(source); }
void setAlertHandler(std::function<NSInteger(NSAlert*)> handler) { alertHandler() = std::move(handler); }
size_t alertCount() { return gAlerts; }
// Writes to stderr, which keeps alerts apart from drawings sent to stdout, and omits the second
// line when there is no informative text.
void printAlert(NSAlert* alert) {
  fprintf(stderr, "%s\n", alert->messageText()->UTF8String());
  if (alert->informativeText()->length()) fprintf(stderr, "%s\n", alert->informativeText()->UTF8String());
  fflush(stderr);
}
}  // namespace zplat
