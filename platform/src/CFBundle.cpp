// CF URLs, file references and bundles.
#include <CoreFoundation/CFBundle.h>

#include <limits.h>
#include <stdlib.h>

// Passes CF calls for URLs, file references and bundles on to NSURL and NSBundle. Allocator, path
// style and folder flag are ignored. Create and Copy functions return an owning Ref, while the
// bundle Get functions return plain pointers that the caller does not own.
Ref<NSURL> CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle, Boolean) {
  return NSURL::fileURLWithPath(path);
}
Ref<NSString> CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle) { return url ? Ref<NSString>(url->path()) : nullptr; }
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  if (!url || !fsRef || !url->path()) return false;
  char real[PATH_MAX];
  // realpath needs an existing file and resolves links, so the reference holds an absolute path.
  // On failure fsRef stays as it was.
  if (!realpath(url->path()->UTF8String(), real)) return false;
  fsRef->path = real;
  return true;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) { return NSBundle::bundleWithIdentifier(identifier); }
Ref<NSURL> CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? NSURL::fileURLWithPath(bundle->bundlePath()) : nullptr; }
Ref<NSURL> CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subdir) {
  if (!bundle) return nullptr;
  // Follows the bundle's own search order, so a localised resource is preferred.
  Ref<NSString> p = bundle->pathForResource_ofType_inDirectory(name, type, subdir);
  return p ? NSURL::fileURLWithPath(p) : nullptr;
}
NSObject* CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  return bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
}
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) { return bundle ? bundle->infoDictionary() : nullptr; }
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) { return bundle ? bundle->bundleIdentifier() : nullptr; }
