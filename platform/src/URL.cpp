// NSURL: file URLs.
#include <Foundation/NSURL.h>

ZP_IMPLEMENT_CLASS(NSURL, "NSURL") { b.selector("path"); }

Ref<NSURL> NSURL::fileURLWithPath(NSString* path) {
  if (!path) return nullptr;
  Ref<NSURL> u(new NSURL());
  u->path_ = NSString::stringWithString(path);
  return u;
}
Ref<NSString> NSURL::absoluteString() const { return NSString::stringWithFormat("file://%@", path_.get()); }
bool NSURL::isEqual(NSObject* other) const {
  auto* u = dynamic_cast<NSURL*>(other);
  return u && u->path_->isEqualToString(path_);
}
