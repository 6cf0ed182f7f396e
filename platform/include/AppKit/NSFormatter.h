// The formatter base: turns objects into text and back, and judges each edit of a field.
#pragma once

#include <Foundation/Foundation.h>

class NSFormatter : public NSObject {
  ZP_CLASS(NSFormatter, NSObject)
  // The text for an object; the base gives nil.
  virtual Ref<NSString> stringForObjectValue(NSObject* obj);
  // The object for a text; the base stores the text itself and accepts.
  virtual bool getObjectValue_forString_errorDescription(Ref<NSObject>* obj, NSString* string, Ref<NSString>* error);
  // Whether the text a field would hold after an edit is acceptable; the base accepts. A refusal
  // leaves the field as it was, unless the formatter puts a replacement text in *newString,
  // which the field then takes (as on the platform).
  virtual bool isPartialStringValid_newEditingString_errorDescription(NSString* partialString, Ref<NSString>* newString,
                                                                      Ref<NSString>* error);
};
