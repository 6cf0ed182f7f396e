// NSColor: the named colours and calibrated RGB.
#include <AppKit/NSColor.h>

#include <cmath>

// Supplies shared named colours and makes new ones from red, green, blue and alpha. Each named
// colour is created on its first request and kept for the process, so callers get the same pointer
// each time. isEqual compares the four components, colorName uses it to look for a named match,
// and description prints that name.
ZP_IMPLEMENT_CLASS(NSColor, "NSColor") {}

static NSColor* namedColor(const char* name, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  auto* c = new NSColor(name, r, g, b, a);
  c->retain();  // shared for the process
  return c;
}
NSColor* NSColor::blackColor() { static NSColor* c = namedColor("black", 0, 0, 0, 1); return c; }
NSColor* NSColor::whiteColor() { static NSColor* c = namedColor("white", 1, 1, 1, 1); return c; }
NSColor* NSColor::lightGrayColor() { static NSColor* c = namedColor("lightGray", 2.0 / 3, 2.0 / 3, 2.0 / 3, 1); return c; }
NSColor* NSColor::grayColor() { static NSColor* c = namedColor("gray", 0.5, 0.5, 0.5, 1); return c; }
NSColor* NSColor::darkGrayColor() { static NSColor* c = namedColor("darkGray", 1.0 / 3, 1.0 / 3, 1.0 / 3, 1); return c; }
NSColor* NSColor::redColor() { static NSColor* c = namedColor("red", 1, 0, 0, 1); return c; }
NSColor* NSColor::clearColor() { static NSColor* c = namedColor("clear", 0, 0, 0, 0); return c; }
NSColor* NSColor::controlTextColor() { return blackColor(); }
NSColor* NSColor::disabledControlTextColor() { return lightGrayColor(); }
Ref<NSColor> NSColor::colorWithCalibratedRed_green_blue_alpha(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  return Ref<NSColor>(new NSColor(nullptr, r, g, b, a));
}
Ref<NSString> NSColor::colorName() const {
  // Alpha takes part in the match, which is all that separates black from clear. Without a match
  // the components are printed: half-transparent red gives rgba(1,0,0,0.5).
  for (NSColor* c : {blackColor(), whiteColor(), lightGrayColor(), grayColor(), darkGrayColor(), redColor(), clearColor()})
    if (c->isEqual(const_cast<NSColor*>(this))) return NSString::stringWithUTF8(c->name_);
  return NSString::stringWithFormat("rgba(%g,%g,%g,%g)", r_, g_, b_, a_);
}
// Names are ignored here; colorName depends on this method, so calling it from here would recurse
// without end.
bool NSColor::isEqual(NSObject* other) const {
  auto* c = dynamic_cast<NSColor*>(other);
  auto eq = [](CGFloat x, CGFloat y) { return std::fabs(x - y) < 1e-6; };
  return c && eq(c->r_, r_) && eq(c->g_, g_) && eq(c->b_, b_) && eq(c->a_, a_);
}
Ref<NSString> NSColor::description() const { return NSString::stringWithFormat("NSColor %@", colorName().get()); }
