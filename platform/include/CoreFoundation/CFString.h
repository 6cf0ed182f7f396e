// CF strings and encodings.
#pragma once

#include <CoreFoundation/CFBase.h>

// Conversions go through iconv (strict: no substitution) and ICU for normalisation.
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFStringEncoding kCFStringEncodingShiftJIS_X0213 = 0x0628;  // iconv SHIFT_JISX0213
inline constexpr CFStringEncoding kCFStringEncodingISOLatin1 = 0x0201;
inline constexpr CFStringEncoding kCFStringEncodingWindowsLatin1 = 0x0500;   // CP1252
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF16LE = 0x14000100;
inline constexpr CFStringEncoding kCFStringEncodingInvalidId = 0xffffffffU;

typedef CFIndex CFStringNormalizationForm;
inline constexpr CFStringNormalizationForm kCFStringNormalizationFormD = 0;
inline constexpr CFStringNormalizationForm kCFStringNormalizationFormKD = 1;
inline constexpr CFStringNormalizationForm kCFStringNormalizationFormC = 2;
inline constexpr CFStringNormalizationForm kCFStringNormalizationFormKC = 3;

typedef CFIndex CFComparisonResult;
inline constexpr CFComparisonResult kCFCompareLessThan = -1;
inline constexpr CFComparisonResult kCFCompareEqualTo = 0;
inline constexpr CFComparisonResult kCFCompareGreaterThan = 1;
typedef CFOptionFlags CFStringCompareFlags;
inline constexpr CFStringCompareFlags kCFCompareCaseInsensitive = 1;

// Whether the encoding is one the layer converts (the five above and UTF-16LE).
Boolean CFStringIsEncodingAvailable(CFStringEncoding enc);
// Null when the bytes are not valid in enc (or enc is unknown).
Ref<NSString> CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding enc);
Ref<NSString> CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                      CFStringEncoding enc, Boolean isExternalRepresentation);
Ref<NSString> CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
Ref<NSString> CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str);
template <class... A>
Ref<NSString> CFStringCreateWithFormat(CFAllocatorRef, CFDictionaryRef, CFStringRef format, const A&... args) {
  return NSString::stringWithFormat(format, args...);
}
Ref<NSMutableString> CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
Ref<NSMutableString> CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef str);
CFIndex CFStringGetLength(CFStringRef str);
UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index);
void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer);
// Strict: false when a character cannot be represented in enc or the bytes and the NUL do not
// fit bufferSize. On failure the buffer holds an empty text (when bufferSize > 0).
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding enc);
// Converts the characters of range into buffer (null buffer: only measures). Stops at the first
// character that enc cannot represent (unless lossByte is non-zero, which then stands in for
// it) or when the next character would not fit maxBufLen. Returns the number of UTF-16 units
// converted; *usedBufLen gets the byte count. A surrogate pair converts as a whole or not at all.
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding enc, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding enc);
void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form);
void CFStringAppend(CFMutableStringRef str, CFStringRef appended);
void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding enc);
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags flags);
CFStringEncoding CFStringGetSystemEncoding();  // UTF-8
// The iconv name behind an encoding ("SHIFT_JISX0213", "CP1252", ...), or null.
const char* CFStringGetIconvName(CFStringEncoding enc);
