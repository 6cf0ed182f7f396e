// The formatter base.
#include <AppKit/NSFormatter.h>

// Gives a formatter's default behaviour: no text for an object, a copy of the string as its value,
// and every partial edit accepted. A null string gives a null object and still counts as success.
ZP_IMPLEMENT_CLASS(NSFormatter, "NSFormatter") {
  b.selector("stringForObjectValue:");
  b.selector("getObjectValue:forString:errorDescription:");
  b.selector("isPartialStringValid:newEditingString:errorDescription:");
}
Ref<NSString> NSFormatter::stringForObjectValue(NSObject*) { return nullptr; }
bool NSFormatter::getObjectValue_forString_errorDescription(Ref<NSObject>* obj, NSString* string, Ref<NSString>*) {
  if (obj) *obj = string ? NSString::stringWithString(string) : nullptr;
  return true;
}
bool NSFormatter::isPartialStringValid_newEditingString_errorDescription(NSString*, Ref<NSString>*, Ref<NSString>*) {
  return true;
}
