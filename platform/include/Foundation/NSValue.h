// Boxed numbers and booleans.
#pragma once

#include <Foundation/NSString.h>

// Boxes one number as a kind tag beside signed, unsigned and double slots. Several factories widen
// their argument and forward to a wider factory, while the narrower getters call a wide getter and
// cast its result. Text output through description() is the same as stringValue().
class NSNumber : public NSObject {
  ZP_CLASS(NSNumber, NSObject)
  enum class Kind { Bool, Int, UInt, Double };
  NSNumber() = default;
  NSNumber(Kind k, long long i, unsigned long long u, double d) : kind_(k), i_(i), u_(u), d_(d) {}

  static Ref<NSNumber> numberWithBool(bool v);
  static Ref<NSNumber> numberWithInt(int v);
  static Ref<NSNumber> numberWithInteger(NSInteger v);
  static Ref<NSNumber> numberWithLong(long v) { return numberWithInteger(v); }
  static Ref<NSNumber> numberWithLongLong(long long v);
  static Ref<NSNumber> numberWithUnsignedInt(unsigned v) { return numberWithUnsignedLongLong(v); }
  // Takes the unsigned route because values above 9223372036854775807 do not fit a long long.
  static Ref<NSNumber> numberWithUnsignedInteger(NSUInteger v) { return numberWithUnsignedLongLong(v); }
  static Ref<NSNumber> numberWithUnsignedLongLong(unsigned long long v);
  static Ref<NSNumber> numberWithDouble(double v);
  // Widening is exact but keeps the float's rounding: 0.1f is boxed as about 0.100000001, which
  // differs from the double 0.1.
  static Ref<NSNumber> numberWithFloat(float v) { return numberWithDouble(v); }

  Kind kind() const { return kind_; }
  // Tests the tag, not the value: an Int holding 1 is no boolean.
  bool isBoolean() const { return kind_ == Kind::Bool; }
  bool boolValue() const;
  // The cast drops high bits: with a 32-bit int, a longLongValue() of 4294967297 gives 1.
  int intValue() const { return static_cast<int>(longLongValue()); }
  NSInteger integerValue() const { return static_cast<NSInteger>(longLongValue()); }
  long long longLongValue() const;
  NSUInteger unsignedIntegerValue() const { return static_cast<NSUInteger>(unsignedLongLongValue()); }
  unsigned long long unsignedLongLongValue() const;
  double doubleValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  Ref<NSString> stringValue() const;  // booleans as "1"/"0", like the platform

  bool isEqualToNumber(NSNumber* other) const;
  bool isEqual(NSObject* other) const override;
  NSComparisonResult compare(NSNumber* other) const;
  Ref<NSString> description() const override { return stringValue(); }

 private:
  Kind kind_ = Kind::Int;
  long long i_ = 0;
  unsigned long long u_ = 0;
  double d_ = 0;
};
