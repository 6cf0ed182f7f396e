/*
 * Registers a bundle's help book with Apple Help and opens pages in it. The page functions differ
 * in how they find the book and page: one reads the bundle's entry directly, one lets a PPD
 * attribute choose the book, and one lets the attribute choose the folder. None reports a failure
 * to its caller.
 */
#include "HelpBook.h"

#include "PlatformUtilities.h"

namespace ZT_PDE_PREFIX {

void RegisterHelpBook(CFBundleRef bundle) {
  if (bundle == nullptr) return;
  Ref<NSURL> url = CFBundleCopyBundleURL(bundle);
  FSRef file;
  // Apple Help wants a file reference, which can be made only for a bundle that exists on disk.
  if (url != nullptr && CFURLGetFSRef(url, &file)) AHRegisterHelpBook(&file);
}

void GotoHelpPage(CFBundleRef bundle, CFStringRef pagePath, CFStringRef anchor) {
  if (bundle == nullptr) return;
  NSString* book = ns_cast<NSString>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleHelpBookName")));
  if (book != nullptr) AHGotoPage(book, pagePath, anchor);
}

void GotoHelpPage2_105(ppd_file_t* ppd, const char* keyword, CFBundleRef bundle, CFStringRef page,
                       CFStringRef anchor) {
  if (bundle == nullptr) return;
  NSObject* book = nullptr;
  if (ppd != nullptr) {
    const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, keyword, nullptr);
    if (attr != nullptr && attr->value != nullptr) {
      // The attribute's value is a key, not the book's name: with "BookB" the name is whatever the
      // bundle's information holds under BookB.
      Ref<NSString> key = CFStringCreateWithCString(kCFAllocatorDefault, attr->value, kCFStringEncodingASCII);
      if (key != nullptr) book = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    }
  }
  if (book == nullptr) {
    NSObject* name = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleHelpBookName"));
    // The standard entry may itself be such a key; if nothing is stored under it, it is taken as
    // the name.
    if (NSString* key = ns_cast<NSString>(name)) book = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (book == nullptr) book = name;
  }
  if (NSString* bookName = ns_cast<NSString>(book)) AHGotoPage(bookName, page, anchor);
}

// Here the attribute selects a folder within one book: the value "ModelB" and the page
// "index.html" open "ModelB/index.html", and without a usable value defaultFolder takes its place.
void GotoHelpPage2_106(ppd_file_t* ppd, const char* keyword, CFBundleRef bundle, CFStringRef defaultFolder,
                       CFStringRef page, CFStringRef anchor) {
  if (bundle == nullptr || page == nullptr) return;
  const ppd_attr_t* attr = ppd != nullptr ? ppdFindAttr_ALT(ppd, keyword, nullptr) : nullptr;
  // An attribute without a value (or with an empty one) names no folder.
  Ref<NSString> path = attr != nullptr && attr->value != nullptr && attr->value[0] != '\0'
                           ? NSString::stringWithFormat("%s/%@", attr->value, page)
                           : NSString::stringWithFormat("%@/%@", defaultFolder, page);
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
  NSString* book = info ? ns_cast<NSString>(CFDictionaryGetValue(info, CFSTR("CFBundleHelpBookName"))) : nullptr;
  if (book != nullptr) AHGotoPage(book, path, anchor);
}

}  // namespace ZT_PDE_PREFIX
