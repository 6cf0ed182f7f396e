// Core Foundation's base: its types (toll-free: a CF string IS an NSString, a CF dictionary an
// NSDictionary, a CF bundle an NSBundle), objects and the collection getters. Create/Copy
// functions return Refs (the caller owns them; no CFRelease is needed); Get functions return
// borrowed pointers.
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
