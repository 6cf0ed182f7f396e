// Core Foundation objects, type identifiers and collection getters.
#include <CoreFoundation/CFBase.h>

// Maps Core Foundation calls onto the object classes, whose pointers serve directly as CF
// references without conversion. Null objects and collections are accepted and give null, zero,
// false or the type identifier for nothing. The boolean constants are detached from their Ref, so
// no destructor releases them at exit.
NSNumber* const kCFBooleanTrue = [] { NSNumber* n = NSNumber::numberWithBool(true).detach(); return n; }();
NSNumber* const kCFBooleanFalse = [] { NSNumber* n = NSNumber::numberWithBool(false).detach(); return n; }();

CFTypeRef CFRetain(CFTypeRef cf) { return cf ? cf->retain() : nullptr; }
void CFRelease(CFTypeRef cf) { if (cf) cf->release(); }
Boolean CFEqual(CFTypeRef a, CFTypeRef b) { return a == b || (a && b && a->isEqual(b)); }

namespace {
// The numbers follow from the order here. CFGetTypeID and the functions below share them, so
// compare against those functions, not against literal values.
enum : CFTypeID { kNone, kString, kDictionary, kArray, kNumber, kBoolean, kData, kURL, kBundle, kOther };
}
CFTypeID CFGetTypeID(CFTypeRef cf) {
  if (!cf) return kNone;
  if (dynamic_cast<NSString*>(cf)) return kString;
  if (dynamic_cast<NSDictionary*>(cf)) return kDictionary;
  if (dynamic_cast<NSArray*>(cf)) return kArray;
  // Booleans are NSNumber objects too; only isBoolean tells the two types apart.
  if (auto* n = dynamic_cast<NSNumber*>(cf)) return n->isBoolean() ? kBoolean : kNumber;
  if (dynamic_cast<NSData*>(cf)) return kData;
  if (dynamic_cast<NSURL*>(cf)) return kURL;
  if (dynamic_cast<NSBundle*>(cf)) return kBundle;
  return kOther;
}
CFTypeID CFStringGetTypeID() { return kString; }
CFTypeID CFDictionaryGetTypeID() { return kDictionary; }
CFTypeID CFArrayGetTypeID() { return kArray; }
CFTypeID CFNumberGetTypeID() { return kNumber; }
CFTypeID CFBooleanGetTypeID() { return kBoolean; }
CFTypeID CFDataGetTypeID() { return kData; }
CFTypeID CFURLGetTypeID() { return kURL; }
CFTypeID CFBundleGetTypeID() { return kBundle; }

NSObject* CFDictionaryGetValue(CFDictionaryRef dict, CFStringRef key) { return dict ? dict->objectForKey(key) : nullptr; }
Boolean CFDictionaryContainsKey(CFDictionaryRef dict, CFStringRef key) { return CFDictionaryGetValue(dict, key) != nullptr; }
CFIndex CFDictionaryGetCount(CFDictionaryRef dict) { return dict ? static_cast<CFIndex>(dict->count()) : 0; }
CFIndex CFArrayGetCount(CFArrayRef array) { return array ? static_cast<CFIndex>(array->count()) : 0; }
NSObject* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  // A negative index must be caught before the cast, which would turn -1 into a huge number.
  // Indexes past the end are left to objectAtIndex, which gives null.
  return array && index >= 0 ? array->objectAtIndex(static_cast<NSUInteger>(index)) : nullptr;
}
