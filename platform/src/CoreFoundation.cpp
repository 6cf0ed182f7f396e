// Core Foundation object, collection, URL, bundle and property-list functions.
#include <CoreFoundation/CoreFoundation.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

// Offers Core Foundation style functions as a thin layer over the Foundation classes, so a CF
// reference is simply a pointer to the matching object. Most calls check for null and forward to a
// method. Functions with Create or Copy in their name return a counted Ref, while the Get
// functions return plain pointers that the caller does not own. Property-list calls go on to
// NSPropertyListSerialization.
NSNumber* const kCFBooleanTrue = [] { NSNumber* n = NSNumber::numberWithBool(true).detach(); return n; }();
// numberWithBool makes a new object on each call, so a Boolean from elsewhere need not be this
// pointer; compare with CFEqual or by value.
NSNumber* const kCFBooleanFalse = [] { NSNumber* n = NSNumber::numberWithBool(false).detach(); return n; }();

CFTypeRef CFRetain(CFTypeRef cf) { return cf ? cf->retain() : nullptr; }
void CFRelease(CFTypeRef cf) { if (cf) cf->release(); }
// Two nulls are equal, and null never equals an object.
Boolean CFEqual(CFTypeRef a, CFTypeRef b) { return a == b || (a && b && a->isEqual(b)); }

namespace {
// These numbers serve only for comparing CFGetTypeID with the matching GetTypeID function; kNone
// is 0, for null.
enum : CFTypeID { kNone, kString, kDictionary, kArray, kNumber, kBoolean, kData, kURL, kBundle, kOther };
}
CFTypeID CFGetTypeID(CFTypeRef cf) {
  if (!cf) return kNone;
  if (dynamic_cast<NSString*>(cf)) return kString;
  if (dynamic_cast<NSDictionary*>(cf)) return kDictionary;
  if (dynamic_cast<NSArray*>(cf)) return kArray;
  // Booleans and numbers share one class, so the cast alone cannot separate them and isBoolean
  // decides.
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
// A null lookup can stand for absence because the dictionary's setter never stores null.
Boolean CFDictionaryContainsKey(CFDictionaryRef dict, CFStringRef key) { return CFDictionaryGetValue(dict, key) != nullptr; }
CFIndex CFDictionaryGetCount(CFDictionaryRef dict) { return dict ? static_cast<CFIndex>(dict->count()) : 0; }
CFIndex CFArrayGetCount(CFArrayRef array) { return array ? static_cast<CFIndex>(array->count()) : 0; }
NSObject* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  // The sign is tested before the cast, since -1 would turn into a huge unsigned index. An index
  // past the end gives null from objectAtIndex.
  return array && index >= 0 ? array->objectAtIndex(static_cast<NSUInteger>(index)) : nullptr;
}

// The allocator, path style and directory flag are ignored.
Ref<NSURL> CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle, Boolean) {
  return NSURL::fileURLWithPath(path);
}
Ref<NSString> CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle) { return url ? Ref<NSString>(url->path()) : nullptr; }
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  if (!url || !fsRef || !url->path()) return false;
  char real[PATH_MAX];
  // realpath resolves symbolic links and fails if the path does not exist, so fsRef is filled only
  // for an existing file and is otherwise left alone.
  if (!realpath(url->path()->UTF8String(), real)) return false;
  fsRef->path = real;
  return true;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) { return NSBundle::bundleWithIdentifier(identifier); }
Ref<NSURL> CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? NSURL::fileURLWithPath(bundle->bundlePath()) : nullptr; }
Ref<NSURL> CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subdir) {
  if (!bundle) return nullptr;
  Ref<NSString> p = bundle->pathForResource_ofType_inDirectory(name, type, subdir);
  // A resource that is not found gives null, not a URL without a path.
  return p ? NSURL::fileURLWithPath(p) : nullptr;
}
NSObject* CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  return bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
}
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) { return bundle ? bundle->infoDictionary() : nullptr; }
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) { return bundle ? bundle->bundleIdentifier() : nullptr; }

Ref<NSData> CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  // A negative length gives null; cast to unsigned it would ask for an enormous copy.
  return length >= 0 ? NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(length)) : nullptr;
}
CFIndex CFDataGetLength(CFDataRef data) { return data ? static_cast<CFIndex>(data->length()) : 0; }
const UInt8* CFDataGetBytePtr(CFDataRef data) { return data ? static_cast<const UInt8*>(data->bytes()) : nullptr; }

Ref<NSObject> CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                           CFPropertyListFormat* format, Ref<NSError>* error) {
  NSPropertyListFormat f = 0;
  Ref<NSObject> r = NSPropertyListSerialization::propertyListWithData_options_format_error(data, options, &f, error);
  // The local f lets callers pass a null format, and theirs is written only when parsing
  // succeeded.
  if (format && r) *format = static_cast<CFPropertyListFormat>(f);
  return r;
}
Ref<NSData> CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef plist, CFPropertyListFormat format,
                                     CFOptionFlags options, Ref<NSError>* error) {
  return NSPropertyListSerialization::dataWithPropertyList_format_options_error(
      plist, static_cast<NSPropertyListFormat>(format), options, error);
}
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
  return NSPropertyListSerialization::propertyList_isValidForFormat(plist, static_cast<NSPropertyListFormat>(format));
}
