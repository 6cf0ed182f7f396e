// CF URLs, file references and bundles.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>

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
