// Windows and panels, the application's modal runs, and alerts. Headless: modal runs take
// their events from the host (zplat::setModalEventSource), alerts are shown on standard error.
#pragma once

#include <AppKit/NSView.h>

typedef NSInteger NSModalResponse;
inline constexpr NSModalResponse NSModalResponseStop = -1000;
inline constexpr NSModalResponse NSModalResponseAbort = -1001;
inline constexpr NSModalResponse NSModalResponseContinue = -1002;
inline constexpr NSModalResponse NSModalResponseOK = 1;
inline constexpr NSModalResponse NSModalResponseCancel = 0;
inline constexpr NSModalResponse NSAlertFirstButtonReturn = 1000;
inline constexpr NSModalResponse NSAlertSecondButtonReturn = 1001;
inline constexpr NSModalResponse NSAlertThirdButtonReturn = 1002;

class NSWindow : public NSObject {
  ZP_CLASS(NSWindow, NSObject)
  NSWindow() = default;
  ~NSWindow() override;
  NSRect frame() const { return frame_; }
  void setFrame(NSRect frame) { frame_ = frame; }
  Ref<NSString> title() const { return title_ ? title_ : NSString::string(); }
  void setTitle(NSString* title) { title_ = title; }
  NSView* contentView() const { return content_.get(); }
  void setContentView(NSView* view);
  NSString* identifier() const { return identifier_.get(); }
  void setIdentifier(NSString* identifier) { identifier_ = identifier; }
  bool isVisible() const { return visible_; }
  void orderOut(NSObject* sender);
  void makeKeyAndOrderFront(NSObject* sender);
  void close() { visible_ = false; }

 private:
  NSRect frame_{};
  Ref<NSString> title_;
  Ref<NSView> content_;
  Ref<NSString> identifier_;
  bool visible_ = false;
};

class NSPanel : public NSWindow {
  ZP_CLASS(NSPanel, NSWindow)
};

class NSApplication : public NSObject {
  ZP_CLASS(NSApplication, NSObject)
  static NSApplication* sharedApplication();
  // Runs the window modally: shows it, then takes events from the modal event source until
  // stopModal (or stopModalWithCode/abortModal). When the source has no more events the run
  // is aborted (NSModalResponseAbort) and the window is ordered out.
  NSModalResponse runModalForWindow(NSWindow* window);
  void stopModal() { stopModalWithCode(NSModalResponseStop); }
  void stopModalWithCode(NSModalResponse code);
  void abortModal() { stopModalWithCode(NSModalResponseAbort); }
  NSWindow* modalWindow() const;

 private:
  struct Run {
    NSWindow* window;
    bool stopped;
    NSModalResponse code;
  };
  std::vector<Run> runs_;
};
#define NSApp (NSApplication::sharedApplication())

typedef NSUInteger NSAlertStyle;
inline constexpr NSAlertStyle NSAlertStyleWarning = 0;
inline constexpr NSAlertStyle NSAlertStyleInformational = 1;
inline constexpr NSAlertStyle NSAlertStyleCritical = 2;

class NSAlert : public NSObject {
  ZP_CLASS(NSAlert, NSObject)
  NSAlert() = default;
  // The classic form: nil titles are left out; a nil default title becomes "OK".
  static Ref<NSAlert> alertWithMessageText_defaultButton_alternateButton_otherButton(
      NSString* message, NSString* defaultButton, NSString* alternateButton, NSString* otherButton);
  Ref<NSString> messageText() const { return message_ ? message_ : NSString::string(); }
  void setMessageText(NSString* s) { message_ = s; }
  Ref<NSString> informativeText() const { return informative_ ? informative_ : NSString::string(); }
  void setInformativeText(NSString* s) { informative_ = s; }
  void setAlertStyle(NSAlertStyle style) { style_ = style; }
  NSAlertStyle alertStyle() const { return style_; }
  void addButtonWithTitle(NSString* title);
  NSArray* buttons() const;  // NSButton objects, in order
  // Shows the alert (see zplat::setAlertHandler) and returns the chosen button:
  // NSAlertFirstButtonReturn + its index (the first when no answer is scripted).
  NSModalResponse runModal();

 private:
  Ref<NSString> message_;
  Ref<NSString> informative_;
  Ref<NSMutableArray> buttons_;
  NSAlertStyle style_ = NSAlertStyleWarning;
};
