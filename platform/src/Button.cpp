// Push buttons, check boxes and radio buttons.
#include <AppKit/NSButton.h>

// Keeps the title and state of a button and carries out clicks. performClick changes the state of
// check boxes and radio buttons, reports it to the "value" binding and sends the action last, so
// the action's receiver sees the new state. Values arriving through setBindingValue set the state
// without reporting back or sending the action.
ZP_IMPLEMENT_CLASS(NSButton, "NSButton") {
  b.property("title", &NSButton::title, &NSButton::setTitle);
  b.property("state", &NSButton::state, &NSButton::setState);
  b.property("buttonType", &NSButton::buttonType, &NSButton::setButtonType);
  b.selector("performClick:");
}

Ref<NSString> NSButton::title() const { return text_ ? text_ : NSString::string(); }
void NSButton::setTitle(NSString* title) { text_ = title ? NSString::stringWithString(title) : nullptr; }
Ref<NSString> NSButton::stringValue() const { return NSString::stringWithFormat("%ld", state_); }

void NSButton::performClick(NSObject*) {
  if (!isEnabled()) return;
  // A binding or the action may drop the last other reference to the button; this one holds it
  // until the click is done.
  Ref<NSButton> keep(this);
  if (type_ == NSButtonTypeSwitch) {
    state_ = state_ == NSOnState ? NSOffState : NSOnState;
    userChangedBinding("value", NSNumber::numberWithInteger(state_));
  } else if (type_ == NSButtonTypeRadio) {
    state_ = NSOnState;
    if (NSView* parent = superview()) {
      // Iterates over a copy, since reporting a change may alter the subviews. Radio buttons form
      // a group when they share the superview and the action name.
      Ref<NSArray> siblings = NSArray::arrayWithArray(parent->subviews());
      for (NSObject* o : *siblings) {
        auto* other = ns_cast<NSButton>(o);
        if (other && other != this && other->type_ == NSButtonTypeRadio && other->state_ == NSOnState &&
            std::string(other->action() ? other->action() : "") == std::string(action() ? action() : "")) {
          other->state_ = NSOffState;
          other->userChangedBinding("value", NSNumber::numberWithInteger(NSOffState));
        }
      }
    }
    userChangedBinding("value", NSNumber::numberWithInteger(state_));
  }
  if (action()) sendAction_to(action(), target());
}

bool NSButton::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "value") { state_ = zplat::unboxBool(value) ? NSOnState : NSOffState; return true; }
  if (binding == "title") {
    Ref<NSObject> s = zplat::coerceToString(value);
    setTitle(static_cast<NSString*>(s.get()));
    return true;
  }
  return NSControl::setBindingValue(binding, value);
}
