/*
 * Chains the conversions between panel values and their stored form: each reader or writer of a
 * text first turns the value into a string with StoredText, then hands it to the encoding or
 * scrambling step.
 */
#include "StoredValues.h"

#include "PlatformUtilities.h"
#include "XspStrings.h"

namespace ZT_PDE_PREFIX {

Ref<NSString> StoredText(NSObject* value) {
  Ref<NSObject> text = zplat::coerceToString(value);
  return Ref<NSString>(ns_cast<NSString>(text));
}

// Through the text, so that a real number reads as its decimal text does.
NSInteger StoredInteger(NSObject* value) {
  Ref<NSString> text = StoredText(value);
  return text != nullptr ? text->integerValue() : 0;
}

Ref<NSString> ChoiceText(NSInteger choice) { return NSString::stringWithFormat("%ld", choice + 1); }

// Undoes ChoiceText: choice 1 is stored as "2" and read back as 1.
NSInteger StoredChoice(NSObject* value) { return StoredInteger(value) - 1; }

Ref<NSString> EncodedText(NSObject* value, CFStringEncoding encoding) {
  // A value that is no text passes through as nil without a message, whereas DecodedText reports
  // it.
  return CopyEncodedString(StoredText(value), encoding);
}

Ref<NSString> DecodedText(NSObject* value, CFStringEncoding encoding) {
  return CopyDecodedString(StoredText(value), encoding);
}

Ref<NSString> ScrambledText(NSObject* value, CFStringEncoding encoding) {
  return CreateEncryptedString(StoredText(value), encoding);
}

Ref<NSString> UnscrambledText(NSObject* value, CFStringEncoding encoding) {
  return CreateDecryptedString(StoredText(value), encoding);
}

}  // namespace ZT_PDE_PREFIX
