// The platform's own classes, which interface files may name.
#include <AppKit/AppKit.h>
#include <zplat/Registry.h>

namespace zplat {
// Builds the registry on the first call and returns the same object afterwards. The static local
// makes that first call thread-safe, and the registry is never deleted, so it stays usable during
// exit. A class left out of the list below is not registered here.
ClassRegistry& platformClasses() {
  static ClassRegistry* registry = [] {
    auto* r = new ClassRegistry();
    for (Class c : {NSObject::klass(), NSString::klass(), NSMutableString::klass(), NSNumber::klass(), NSArray::klass(),
                    NSMutableArray::klass(), NSDictionary::klass(), NSMutableDictionary::klass(), NSColor::klass(),
                    NSView::klass(), NSControl::klass(), NSTextField::klass(), NSSecureTextField::klass(),
                    NSButton::klass(), NSPopUpButton::klass(), NSMenuItem::klass(), NSTableView::klass(),
                    NSTableColumn::klass(), NSTabView::klass(), NSTabViewItem::klass(), NSBox::klass(),
                    NSWindow::klass(), NSPanel::klass(), NSFormatter::klass()})
      r->add(c);
    return r;
  }();
  return *registry;
}
}  // namespace zplat
