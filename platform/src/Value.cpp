// NSNumber: boxed numbers and booleans.
#include <Foundation/NSValue.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Stores every number in three forms, signed, unsigned and double, together with the kind it was
// made from. The factories fill all three at once and the getters just read one of them. The kind
// decides which form is the exact one when making text, testing for truth or comparing.
ZP_IMPLEMENT_CLASS(NSNumber, "NSNumber") { b.selector("intValue"); b.selector("boolValue"); }

Ref<NSNumber> NSNumber::numberWithBool(bool v) { return Ref<NSNumber>(new NSNumber(Kind::Bool, v, v, v)); }
Ref<NSNumber> NSNumber::numberWithInt(int v) { return numberWithLongLong(v); }
Ref<NSNumber> NSNumber::numberWithInteger(NSInteger v) { return numberWithLongLong(v); }
Ref<NSNumber> NSNumber::numberWithLongLong(long long v) {
  return Ref<NSNumber>(new NSNumber(Kind::Int, v, static_cast<unsigned long long>(v), static_cast<double>(v)));
}
Ref<NSNumber> NSNumber::numberWithUnsignedLongLong(unsigned long long v) {
  // Above the signed range the signed form wraps: 18446744073709551615 is held there as -1, so the
  // kind must be consulted before using it.
  return Ref<NSNumber>(new NSNumber(Kind::UInt, static_cast<long long>(v), v, static_cast<double>(v)));
}
Ref<NSNumber> NSNumber::numberWithDouble(double v) {
  // Casting NaN, infinity or a value beyond the long long range is undefined, so those get the
  // integer 0. Otherwise the fraction is dropped: 2.7 gives 2.
  long long i = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<long long>(v) : 0;
  return Ref<NSNumber>(new NSNumber(Kind::Double, i, static_cast<unsigned long long>(i), v));
}
// A Double is tested as a double because 0.5 has the integer form 0 but is true.
bool NSNumber::boolValue() const { return kind_ == Kind::Double ? d_ != 0 : i_ != 0; }
long long NSNumber::longLongValue() const { return i_; }
unsigned long long NSNumber::unsignedLongLongValue() const { return u_; }
double NSNumber::doubleValue() const { return d_; }
Ref<NSString> NSNumber::stringValue() const {
  char buf[64];
  switch (kind_) {
    case Kind::Bool: case Kind::Int: snprintf(buf, sizeof buf, "%lld", i_); break;
    case Kind::UInt: snprintf(buf, sizeof buf, "%llu", u_); break;
    case Kind::Double: snprintf(buf, sizeof buf, "%.17g", d_); break;
  }
  if (kind_ == Kind::Double) {  // shortest form that reads back
    // For 0.1 the first pass already reads back equal and gives "0.1", where 17 digits give
    // 0.10000000000000001. NaN equals nothing, so it keeps the text made above.
    for (int prec = 1; prec <= 17; ++prec) {
      char t[64];
      snprintf(t, sizeof t, "%.*g", prec, d_);
      if (strtod(t, nullptr) == d_) { strcpy(buf, t); break; }
    }
  }
  return NSString::stringWithUTF8(buf);
}
bool NSNumber::isEqualToNumber(NSNumber* o) const { return o && compare(o) == NSOrderedSame; }
bool NSNumber::isEqual(NSObject* other) const { return isEqualToNumber(dynamic_cast<NSNumber*>(other)); }
NSComparisonResult NSNumber::compare(NSNumber* o) const {
  // Null sorts below every number.
  if (!o) return NSOrderedDescending;
  if (kind_ == Kind::Double || o->kind_ == Kind::Double) {
    return d_ < o->d_ ? NSOrderedAscending : d_ > o->d_ ? NSOrderedDescending : NSOrderedSame;
  }
  if (kind_ == Kind::UInt || o->kind_ == Kind::UInt) {
    // Signs are settled first, because the unsigned form of -1 is the largest value. Comparing -1
    // with an unsigned 5 gives an true and bn false, hence ascending; past this point both
    // unsigned forms are exact.
    bool an = kind_ != Kind::UInt && i_ < 0, bn = o->kind_ != Kind::UInt && o->i_ < 0;
    if (an != bn) return an ? NSOrderedAscending : NSOrderedDescending;
    return u_ < o->u_ ? NSOrderedAscending : u_ > o->u_ ? NSOrderedDescending : NSOrderedSame;
  }
  return i_ < o->i_ ? NSOrderedAscending : i_ > o->i_ ? NSOrderedDescending : NSOrderedSame;
}
