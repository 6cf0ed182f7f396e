// Labels, entry fields and password fields.
#pragma once

#include <AppKit/NSControl.h>

#include <string>

// A label (not editable) or an entry field (editable).
class NSTextField : public NSControl {
  ZP_CLASS(NSTextField, NSControl)
  NSTextField();
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  NSString* placeholderString() const { return placeholder_.get(); }
  void setPlaceholderString(NSString* s) { placeholder_ = s; }
  // The user replaces the whole text with `text` (one edit, like select all and paste). The
  // attached formatter's partial-string check decides: a refused edit leaves the field as it
  // was and returns false (*why gets the formatter's error text when it gave one). An accepted
  // edit updates the value binding.
  bool userEditText(NSString* text, std::string* why = nullptr);
  bool setBindingValue(const std::string& binding, NSObject* value) override;

 private:
  bool editable_ = false;
  bool selectable_ = false;
  Ref<NSString> placeholder_;
};

// A password field: drawn as bullets.
class NSSecureTextField : public NSTextField {
  ZP_CLASS(NSSecureTextField, NSTextField)
  NSSecureTextField();
};
