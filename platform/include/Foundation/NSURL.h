// File URLs.
#pragma once

#include <Foundation/NSString.h>

// Wraps one counted path string as a file URL; path() lends the pointer without a new reference,
// null after default construction.
class NSURL : public NSObject {
  ZP_CLASS(NSURL, NSObject)
  NSURL() = default;
  static Ref<NSURL> fileURLWithPath(NSString* path);
  NSString* path() const { return path_.get(); }
  Ref<NSString> absoluteString() const;  // "file://" + path
  bool isFileURL() const { return true; }
  bool isEqual(NSObject* other) const override;

 private:
  Ref<NSString> path_;
};
