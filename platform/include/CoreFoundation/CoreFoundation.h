// Core Foundation counterparts. Toll-free: a CF string IS an NSString, a CF dictionary an
// NSDictionary, a CF bundle an NSBundle. Create/Copy functions return Refs (the caller owns
// them; no CFRelease is needed); Get functions return borrowed pointers.
#pragma once

#include <Foundation/Foundation.h>

#include <cstdint>
#include <string>

typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int16_t SInt16;
typedef int32_t OSStatus;
typedef int16_t OSErr;
typedef uint16_t UniChar;
typedef bool Boolean;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef uint32_t CFStringEncoding;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;

typedef NSObject* CFTypeRef;
typedef NSObject* CFPropertyListRef;
typedef NSString* CFStringRef;
typedef NSMutableString* CFMutableStringRef;
typedef NSDictionary* CFDictionaryRef;
typedef NSMutableDictionary* CFMutableDictionaryRef;
typedef NSArray* CFArrayRef;
typedef NSMutableArray* CFMutableArrayRef;
typedef NSNumber* CFNumberRef;
typedef NSNumber* CFBooleanRef;
typedef NSData* CFDataRef;
typedef NSURL* CFURLRef;
typedef NSBundle* CFBundleRef;
typedef NSError* CFErrorRef;
typedef void* CFAllocatorRef;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

struct CFRange {
  CFIndex location = 0;
  CFIndex length = 0;
};
inline CFRange CFRangeMake(CFIndex loc, CFIndex len) { return CFRange{loc, len}; }

#define CFSTR(literal) NSSTR(literal)

extern NSNumber* const kCFBooleanTrue;
extern NSNumber* const kCFBooleanFalse;

// ---- Objects -----------------------------------------------------------------------------
CFTypeRef CFRetain(CFTypeRef cf);  // for counting by hand only
void CFRelease(CFTypeRef cf);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFTypeID CFGetTypeID(CFTypeRef cf);  // 0 for null
CFTypeID CFStringGetTypeID();
CFTypeID CFDictionaryGetTypeID();
CFTypeID CFArrayGetTypeID();
CFTypeID CFNumberGetTypeID();
CFTypeID CFBooleanGetTypeID();
CFTypeID CFDataGetTypeID();
CFTypeID CFURLGetTypeID();
CFTypeID CFBundleGetTypeID();

NSObject* CFDictionaryGetValue(CFDictionaryRef dict, CFStringRef key);
Boolean CFDictionaryContainsKey(CFDictionaryRef dict, CFStringRef key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dict);
CFIndex CFArrayGetCount(CFArrayRef array);
NSObject* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

// ---- Strings and encodings ---------------------------------------------------------------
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

// ---- URLs, file references, bundles ------------------------------------------------------
typedef CFIndex CFURLPathStyle;
inline constexpr CFURLPathStyle kCFURLPOSIXPathStyle = 0;
// A file reference: the absolute path of an existing file or folder.
struct FSRef {
  std::string path;
};
Ref<NSURL> CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef path, CFURLPathStyle style, Boolean isDirectory);
Ref<NSString> CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
// False when the URL names no existing file or folder.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
Ref<NSURL> CFBundleCopyBundleURL(CFBundleRef bundle);
Ref<NSURL> CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subdir);
NSObject* CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);  // localised
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);                      // as in Info.plist
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);

// ---- Property lists ----------------------------------------------------------------------
typedef CFOptionFlags CFPropertyListMutabilityOptions;
inline constexpr CFPropertyListMutabilityOptions kCFPropertyListImmutable = 0;
inline constexpr CFPropertyListMutabilityOptions kCFPropertyListMutableContainers = 1;
inline constexpr CFPropertyListMutabilityOptions kCFPropertyListMutableContainersAndLeaves = 2;
typedef CFIndex CFPropertyListFormat;
inline constexpr CFPropertyListFormat kCFPropertyListXMLFormat_v1_0 = 100;
inline constexpr CFPropertyListFormat kCFPropertyListBinaryFormat_v1_0 = 200;

Ref<NSData> CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
Ref<NSObject> CFPropertyListCreateWithData(CFAllocatorRef alloc, CFDataRef data, CFOptionFlags options,
                                           CFPropertyListFormat* format, Ref<NSError>* error);
Ref<NSData> CFPropertyListCreateData(CFAllocatorRef alloc, CFPropertyListRef plist, CFPropertyListFormat format,
                                     CFOptionFlags options, Ref<NSError>* error);
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

// ---- Preferences -------------------------------------------------------------------------
// Values live in XML property-list files, one per domain (application, user, host):
//   all users:    $ZT_PREFERENCES_SYSTEM_DIR (default the install's ZT_SHARED_PREFERENCES_DIR)
//   current user: $ZT_PREFERENCES_USER_DIR (default zplat::userConfigDir()), files mode 0600
// File name: <application>.plist, ".GlobalPreferences" for any application; with the current
// host in ByHost/<application>.<host name>.plist. Set values are kept in memory until
// CFPreferencesSynchronize writes them (atomically); a write the system refuses (no right to
// the all-users folder) is dropped silently and Synchronize returns false.
extern NSString* const kCFPreferencesAnyApplication;
extern NSString* const kCFPreferencesCurrentApplication;
extern NSString* const kCFPreferencesAnyHost;
extern NSString* const kCFPreferencesCurrentHost;
extern NSString* const kCFPreferencesAnyUser;
extern NSString* const kCFPreferencesCurrentUser;

Ref<NSObject> CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
// A null value removes the key.
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef userName,
                           CFStringRef hostName);
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
Ref<NSObject> CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);  // current user, any host

namespace zplat {
// The file that holds a domain (empty for an invalid domain).
std::string preferencesPath(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
// Forgets every cached domain (the next read goes to the files), as a new process would.
void resetPreferencesCache();
// The user's folder of this product's settings: $XDG_CONFIG_HOME/zentro (an absolute
// XDG_CONFIG_HOME only), else ~/.config/zentro; empty without a home folder.
std::string userConfigDir();
}  // namespace zplat
