// Labels, entry fields and password fields.
#include <AppKit/NSFormatter.h>
#include <AppKit/NSTextField.h>

// Adds editing to the control's value: typed text passes through the formatter, if there is one,
// then into the field and out to the "value" binding. Password fields differ here only in starting
// out editable.
ZP_IMPLEMENT_CLASS(NSTextField, "NSTextField") {
  b.property("editable", &NSTextField::isEditable, &NSTextField::setEditable);
  b.property("selectable", &NSTextField::isSelectable, &NSTextField::setSelectable);
  b.property("placeholderString", &NSTextField::placeholderString, &NSTextField::setPlaceholderString);
}
ZP_IMPLEMENT_CLASS(NSSecureTextField, "NSSecureTextField") {}

NSTextField::NSTextField() = default;
NSSecureTextField::NSSecureTextField() { setEditable(true); }

bool NSTextField::userEditText(NSString* text, std::string* why) {
  // Null text is treated as clearing the field.
  Ref<NSString> proposed = text ? Ref<NSString>(text) : NSString::string();
  if (NSFormatter* f = formatter()) {
    Ref<NSString> replacement, error;
    bool ok = f->isPartialStringValid_newEditingString_errorDescription(proposed, &replacement, &error);
    if (!ok) {
      if (why && error) *why = error->utf8();
      if (!replacement) return false;  // the field keeps what it had
    }
    // A formatter may replace text it accepts as well as text it rejects.
    if (replacement) proposed = replacement;
    // Rejected text with a replacement still changes the field and the model, yet returns false so
    // that the caller knows the typed text was not taken.
    if (!ok) {
      setStringValue(proposed);
      userChangedBinding("value", objectValue());
      return false;
    }
  }
  setStringValue(proposed);
  userChangedBinding("value", objectValue());
  return true;
}

bool NSTextField::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "editable") { setEditable(zplat::unboxBool(value)); return true; }
  return NSControl::setBindingValue(binding, value);
}
