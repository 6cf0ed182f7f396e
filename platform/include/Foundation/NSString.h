// Immutable UTF-16 strings (NSString), mutable strings, formatting and constant strings.
#pragma once

#include <Foundation/NSObject.h>

#include <initializer_list>
#include <span>
#include <string>

typedef NSUInteger NSStringEncoding;
inline constexpr NSStringEncoding NSASCIIStringEncoding = 1;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr NSStringEncoding NSWindowsCP1252StringEncoding = 12;
inline constexpr NSStringEncoding NSUTF16LittleEndianStringEncoding = 0x94000100;

typedef NSInteger NSComparisonResult;
inline constexpr NSComparisonResult NSOrderedAscending = -1;
inline constexpr NSComparisonResult NSOrderedSame = 0;
inline constexpr NSComparisonResult NSOrderedDescending = 1;

namespace zplat {
// One argument of a format: integers, doubles, C strings, objects (%@), pointers.
struct FormatArg {
  enum Kind { Int, UInt, Double, CStr, Object, Pointer } kind;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0;
  const char* s = nullptr;
  NSObject* o = nullptr;
  const void* p = nullptr;

  template <class V>
  FormatArg(const V& v) : kind(Int) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, bool>) { kind = Int; i = v; }
    else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) { kind = Int; i = v; }
    else if constexpr (std::is_integral_v<D>) { kind = UInt; u = v; }
    else if constexpr (std::is_enum_v<D>) { kind = Int; i = static_cast<long long>(v); }
    else if constexpr (std::is_floating_point_v<D>) { kind = Double; d = v; }
    else if constexpr (std::is_same_v<D, char*> || std::is_same_v<D, const char*>) { kind = CStr; s = v; }
    else if constexpr (std::is_array_v<V> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<V>>, char>) { kind = CStr; s = v; }
    else if constexpr (std::is_same_v<D, std::nullptr_t>) { kind = Object; o = nullptr; }
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<NSObject, std::remove_cv_t<std::remove_pointer_t<D>>>) {
      kind = Object; o = const_cast<NSObject*>(static_cast<const NSObject*>(v));
    }
    else if constexpr (std::is_pointer_v<D>) { kind = Pointer; p = v; }
    else { kind = Object; o = static_cast<NSObject*>(v.get()); }  // Ref<T>
  }
};
// printf-like formatting with %@ (an object's description, "(null)" for nil), %s %d %i %u
// %ld %lu %lld %llu %x %X %o %c %C %f %g %e %p %%, flags, width, precision and n$ positions.
std::string formatUTF8(std::string_view format, std::span<const FormatArg> args);
}  // namespace zplat

class NSArray;

class NSString : public NSObject {
  ZP_CLASS(NSString, NSObject)
  NSString() = default;
  explicit NSString(std::u16string s) : s_(std::move(s)) {}

  static Ref<NSString> string();
  // Null when the bytes are not valid UTF-8 (or the pointer is null).
  static Ref<NSString> stringWithUTF8String(const char* utf8);
  static Ref<NSString> stringWithUTF8(std::string_view utf8);  // invalid bytes become U+FFFD
  static Ref<NSString> stringWithString(NSString* s);
  static Ref<NSString> stringWithCharacters_length(const unichar* chars, NSUInteger length);
  static Ref<NSString> stringWithCString_encoding(const char* bytes, NSStringEncoding enc);
  template <class... A>
  static Ref<NSString> stringWithFormat(const char* format, const A&... args) {
    const zplat::FormatArg list[] = {zplat::FormatArg(args)..., zplat::FormatArg(0)};
    return stringWithUTF8(zplat::formatUTF8(format ? format : "", std::span(list, sizeof...(A))));
  }
  template <class... A>
  static Ref<NSString> stringWithFormat(NSString* format, const A&... args) {
    return stringWithFormat(format ? format->UTF8String() : "", args...);
  }

  NSUInteger length() const { return s_.size(); }
  unichar characterAtIndex(NSUInteger index) const { return index < s_.size() ? s_[index] : 0; }
  void getCharacters_range(unichar* buffer, NSRange range) const;
  // UTF-8 text, valid as long as the string lives and is not changed.
  const char* UTF8String() const;
  // The bytes in enc with a NUL, or null when a character cannot be represented.
  const char* cStringUsingEncoding(NSStringEncoding enc) const;
  std::string utf8() const { return UTF8String(); }
  const std::u16string& u16() const { return s_; }

  bool isEqualToString(NSString* other) const;
  bool isEqual(NSObject* other) const override;
  NSComparisonResult compare(NSString* other) const;
  NSRange rangeOfString(NSString* other) const;  // location NSNotFound when absent
  bool containsString(NSString* other) const;
  bool hasPrefix(NSString* prefix) const;
  bool hasSuffix(NSString* suffix) const;

  Ref<NSString> substringFromIndex(NSUInteger from) const;
  Ref<NSString> substringToIndex(NSUInteger to) const;
  Ref<NSString> substringWithRange(NSRange range) const;
  Ref<NSString> stringByAppendingString(NSString* other) const;
  Ref<NSArray> componentsSeparatedByString(NSString* separator) const;
  Ref<NSString> stringByReplacingOccurrencesOfString_withString(NSString* target, NSString* replacement) const;

  // Paths. A leading "~" or "~/" becomes the value of HOME.
  Ref<NSString> stringByExpandingTildeInPath() const;
  Ref<NSString> stringByAppendingPathComponent(NSString* component) const;
  Ref<NSString> lastPathComponent() const;
  Ref<NSString> stringByDeletingLastPathComponent() const;
  Ref<NSString> pathExtension() const;
  Ref<NSString> stringByDeletingPathExtension() const;

  // Leading number as strtol/strtod read it (0 when none).
  int intValue() const;
  NSInteger integerValue() const;
  long long longLongValue() const;
  double doubleValue() const;
  bool boolValue() const;  // "Y", "y", "T", "t" or a non-zero number

  Ref<NSString> description() const override;

 protected:
  void changed() { utf8_.reset(); }
  std::u16string s_;

 private:
  mutable std::unique_ptr<std::string> utf8_;
  mutable std::unique_ptr<std::string> cstr_;
};

class NSMutableString : public NSString {
  ZP_CLASS(NSMutableString, NSString)
  NSMutableString() = default;
  explicit NSMutableString(std::u16string s) : NSString(std::move(s)) {}

  static Ref<NSMutableString> string();
  static Ref<NSMutableString> stringWithString(NSString* s);
  static Ref<NSMutableString> stringWithCapacity(NSUInteger) { return string(); }

  void setString(NSString* s);
  void appendString(NSString* s);
  template <class... A>
  void appendFormat(const char* format, const A&... args) { appendString(NSString::stringWithFormat(format, args...)); }
  void insertString_atIndex(NSString* s, NSUInteger index);
  void deleteCharactersInRange(NSRange range);
  void replaceCharactersInRange_withString(NSRange range, NSString* s);
  void setU16(std::u16string s) { s_ = std::move(s); changed(); }
};

namespace zplat {
// An immortal string (never freed), for constants and CFSTR/NSSTR literals.
NSString* makeConstantString(const char* utf8);
}  // namespace zplat

// Constant string literal: NSSTR("key") is the platform's @"key".
#define NSSTR(literal) ([]() -> NSString* { static NSString* const zp_s = zplat::makeConstantString(literal); return zp_s; }())
