// Boxes: a titled group of subviews.
#pragma once

#include <AppKit/NSView.h>

#include <string>

// A titled group of subviews.
class NSBox : public NSView {
  ZP_CLASS(NSBox, NSView)
  Ref<NSString> title() const { return title_ ? title_ : NSString::string(); }
  void setTitle(NSString* title) { title_ = title; }
  bool setBindingValue(const std::string& binding, NSObject* value) override;

 private:
  Ref<NSString> title_;
};
