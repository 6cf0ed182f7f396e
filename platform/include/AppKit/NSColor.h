// Colours (calibrated RGB with alpha); equal when the components are equal.
#pragma once

#include <Foundation/NSString.h>

// Holds four colour components, set at construction with no setters after it, and an optional name
// for colorName to report. The shared named colours come back as plain pointers, while a colour
// built from components comes back as a counted Ref that the caller holds.
class NSColor : public NSObject {
  ZP_CLASS(NSColor, NSObject)
  NSColor() = default;
  NSColor(const char* name, CGFloat r, CGFloat g, CGFloat b, CGFloat a) : name_(name), r_(r), g_(g), b_(b), a_(a) {}

  static NSColor* blackColor();
  static NSColor* whiteColor();
  static NSColor* lightGrayColor();
  static NSColor* grayColor();
  static NSColor* darkGrayColor();
  static NSColor* redColor();
  static NSColor* controlTextColor();   // black
  static NSColor* disabledControlTextColor();  // light grey
  static NSColor* clearColor();
  static Ref<NSColor> colorWithCalibratedRed_green_blue_alpha(CGFloat r, CGFloat g, CGFloat b, CGFloat a);

  CGFloat redComponent() const { return r_; }
  CGFloat greenComponent() const { return g_; }
  CGFloat blueComponent() const { return b_; }
  CGFloat alphaComponent() const { return a_; }
  // "black", "lightGray", ... for the named colours, else "rgba(r,g,b,a)".
  Ref<NSString> colorName() const;
  bool isEqual(NSObject* other) const override;
  Ref<NSString> description() const override;

 private:
  // Only the pointer is kept, so the characters must outlive the colour, as a string literal does.
  // Null means unnamed.
  const char* name_ = nullptr;
  CGFloat r_ = 0, g_ = 0, b_ = 0, a_ = 1;
};
