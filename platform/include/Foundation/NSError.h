// Errors: a domain, a code and the texts to show.
#pragma once

#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>

// Keeps a code together with the domain that gives it meaning and the user info, and declares no
// setters, so a filled error comes from the factory method.
class NSError : public NSObject {
  ZP_CLASS(NSError, NSObject)
  NSError() = default;
  static Ref<NSError> errorWithDomain_code_userInfo(NSString* domain, NSInteger code, NSDictionary* userInfo);
  // Borrowed from the error, and null in a default-constructed one.
  NSString* domain() const { return domain_.get(); }
  NSInteger code() const { return code_; }
  NSDictionary* userInfo() const { return userInfo_.get(); }
  Ref<NSString> localizedDescription() const;
  Ref<NSString> description() const override { return localizedDescription(); }

 private:
  Ref<NSString> domain_;
  NSInteger code_ = 0;
  Ref<NSDictionary> userInfo_;
};
extern NSString* const NSLocalizedDescriptionKey;
