// Controls: value, target and action, formatter.
#include <AppKit/NSControl.h>
#include <AppKit/NSFormatter.h>

// Keeps a control's value as text and converts at the edges. With a formatter, objectValue parses
// the text and setObjectValue formats the object; without one, text is returned as it is and
// objects are coerced to strings. Bindings by name end in the same setters.
ZP_IMPLEMENT_CLASS(NSControl, "NSControl") {
  b.property("stringValue", &NSControl::stringValue, &NSControl::setStringValue);
  b.property("enabled", &NSControl::isEnabled, &NSControl::setEnabled);
  b.property("textColor", &NSControl::textColor, &NSControl::setTextColor);
  b.outlet("formatter", &NSControl::formatter_);
  b.selector("setTarget:");
  b.selector("setAction:");
  b.selector("setFormatter:");
}

Ref<NSString> NSControl::stringValue() const { return text_ ? text_ : NSString::string(); }
void NSControl::setStringValue(NSString* value) { text_ = value ? NSString::stringWithString(value) : nullptr; }

Ref<NSObject> NSControl::objectValue() const {
  Ref<NSString> text = stringValue();
  if (formatter_) {
    Ref<NSObject> obj;
    // Text the formatter rejects gives null, not the raw string.
    if (formatter_->getObjectValue_forString_errorDescription(&obj, text, nullptr)) return obj;
    return nullptr;
  }
  return text;
}

void NSControl::setObjectValue(NSObject* value) {
  if (formatter_) {
    // A null result from the formatter falls through to the plain string conversion.
    if (Ref<NSString> s = formatter_->stringForObjectValue(value)) return setStringValue(s);
  }
  Ref<NSObject> s = zplat::coerceToString(value);
  setStringValue(static_cast<NSString*>(s.get()));
}

bool NSControl::sendAction_to(const char* action, NSObject* target) {
  if (!action || !target) return false;
  // The action may release the target or this control, so both are held until the call returns.
  Ref<NSObject> keepTarget(target), keepSelf(this);
  return target->performSelector_withObject(action, this);
}

void NSControl::setFormatter(NSFormatter* formatter) { formatter_ = formatter; }

bool NSControl::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "enabled") { setEnabled(zplat::unboxBool(value)); return true; }
  if (binding == "textColor") { setTextColor(ns_cast<NSColor>(value)); return true; }
  if (binding == "value") { setObjectValue(value); return true; }
  // Names not handled here go on to the base view.
  return NSView::setBindingValue(binding, value);
}
