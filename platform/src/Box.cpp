// Boxes.
#include <AppKit/NSBox.h>

// Registers the title property and lets a binding set the title as a string, leaving other
// bindings to NSView.
ZP_IMPLEMENT_CLASS(NSBox, "NSBox") { b.property("title", &NSBox::title, &NSBox::setTitle); }
bool NSBox::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "title") {
    Ref<NSObject> s = zplat::coerceToString(value);
    setTitle(static_cast<NSString*>(s.get()));
    return true;
  }
  return NSView::setBindingValue(binding, value);
}
