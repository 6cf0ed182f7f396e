// Push buttons, check boxes and radio buttons.
#pragma once

#include <AppKit/NSControl.h>

#include <string>

typedef NSUInteger NSButtonType;
inline constexpr NSButtonType NSButtonTypeMomentaryPushIn = 7;
inline constexpr NSButtonType NSButtonTypeSwitch = 3;  // check box
inline constexpr NSButtonType NSButtonTypeRadio = 4;
inline constexpr NSButtonType NSMomentaryPushInButton = NSButtonTypeMomentaryPushIn;
inline constexpr NSButtonType NSSwitchButton = NSButtonTypeSwitch;
inline constexpr NSButtonType NSRadioButton = NSButtonTypeRadio;

// Push buttons, check boxes and radio buttons. Radio buttons with the same action in the same
// superview form a group: choosing one turns the others off.
class NSButton : public NSControl {
  ZP_CLASS(NSButton, NSControl)
  virtual Ref<NSString> title() const;
  virtual void setTitle(NSString* title);
  NSControlStateValue state() const { return state_; }
  void setState(NSControlStateValue state) { state_ = state; }
  NSButtonType buttonType() const { return type_; }
  void setButtonType(NSButtonType type) { type_ = type; }
  // A click as the user makes it: check boxes toggle, radio buttons turn on (others of the
  // group off), the value binding learns the new state, then the action is sent.
  virtual void performClick(NSObject* sender);
  Ref<NSString> stringValue() const override;  // the state as text, like the platform
  bool setBindingValue(const std::string& binding, NSObject* value) override;

 private:
  NSControlStateValue state_ = NSOffState;
  NSButtonType type_ = NSButtonTypeMomentaryPushIn;
};
