// Controls: a value as text (or as a formatter's object), target and action, text colour.
#pragma once

#include <AppKit/NSColor.h>
#include <AppKit/NSFormatter.h>
#include <AppKit/NSView.h>

#include <string>

typedef NSInteger NSControlStateValue;
inline constexpr NSControlStateValue NSOffState = 0;
inline constexpr NSControlStateValue NSOnState = 1;
inline constexpr NSControlStateValue NSMixedState = -1;

class NSControl : public NSView {
  ZP_CLASS(NSControl, NSView)
  virtual Ref<NSString> stringValue() const;
  virtual void setStringValue(NSString* value);
  // With a formatter: the formatter's object for the text; else the text.
  virtual Ref<NSObject> objectValue() const;
  virtual void setObjectValue(NSObject* value);
  int intValue() const { return stringValue()->intValue(); }
  NSInteger integerValue() const { return stringValue()->integerValue(); }
  void setIntValue(int v) { setStringValue(NSString::stringWithFormat("%d", v)); }
  void setIntegerValue(NSInteger v) { setStringValue(NSString::stringWithFormat("%ld", v)); }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  // The target is not counted (as on the platform).
  NSObject* target() const { return target_; }
  void setTarget(NSObject* target) { target_ = target; }
  const char* action() const { return action_.empty() ? nullptr : action_.c_str(); }
  void setAction(const char* selector) { action_ = selector ? selector : ""; }
  // Sends action to target with this control as sender; false when nothing answers.
  bool sendAction_to(const char* action, NSObject* target);

  NSFormatter* formatter() const { return formatter_.get(); }
  void setFormatter(NSFormatter* formatter);
  NSColor* textColor() const { return textColor_.get(); }
  void setTextColor(NSColor* color) { textColor_ = color; }

  bool setBindingValue(const std::string& binding, NSObject* value) override;

 protected:
  Ref<NSString> text_;

 private:
  bool enabled_ = true;
  NSObject* target_ = nullptr;
  std::string action_;
  Ref<NSFormatter> formatter_;
  Ref<NSColor> textColor_;
};
