// NSError.
#include <Foundation/NSError.h>

// Carries a domain, a code and an optional dictionary. The description is the dictionary's text
// under NSLocalizedDescriptionKey if that is a string, and otherwise a general sentence built from
// domain and code.
ZP_IMPLEMENT_CLASS(NSError, "NSError") {}

NSString* const NSLocalizedDescriptionKey = zplat::makeConstantString("NSLocalizedDescription");

Ref<NSError> NSError::errorWithDomain_code_userInfo(NSString* domain, NSInteger code, NSDictionary* userInfo) {
  Ref<NSError> e(new NSError());
  e->domain_ = domain;
  e->code_ = code;
  e->userInfo_ = userInfo;
  return e;
}
Ref<NSString> NSError::localizedDescription() const {
  if (userInfo_)
    if (auto* s = dynamic_cast<NSString*>(userInfo_->objectForKey(NSLocalizedDescriptionKey))) return s;
  return NSString::stringWithFormat("The operation couldn't be completed. (%@ error %ld.)", domain_.get(), code_);
}
