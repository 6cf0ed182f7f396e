// CF data and property lists, over NSPropertyListSerialization.
#include <CoreFoundation/CFPropertyList.h>

// Offers data objects and property lists through CF calls, with the work done by NSData and
// NSPropertyListSerialization. Allocators are ignored, while options and error pointers are handed
// through unchanged. Null data has length 0 and a null byte pointer.
Ref<NSData> CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  // Cast to unsigned, a negative length would become a huge count, so it gives null instead.
  return length >= 0 ? NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(length)) : nullptr;
}
CFIndex CFDataGetLength(CFDataRef data) { return data ? static_cast<CFIndex>(data->length()) : 0; }
const UInt8* CFDataGetBytePtr(CFDataRef data) { return data ? static_cast<const UInt8*>(data->bytes()) : nullptr; }

Ref<NSObject> CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                           CFPropertyListFormat* format, Ref<NSError>* error) {
  NSPropertyListFormat f = 0;
  Ref<NSObject> r = NSPropertyListSerialization::propertyListWithData_options_format_error(data, options, &f, error);
  // Written only when a list came back, so after a failure the caller's variable keeps its earlier
  // value.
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
