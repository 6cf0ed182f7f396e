// How the panels' values are stored in the print settings and in the preferences: a choice counted
// from 0 as the decimal text of the choice + 1, a text in the printer's encoding (slash-decimal when
// it needs to be), a password scrambled. Stored values may come back as texts or as numbers.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// A stored value as text (numbers as their decimal text); nil for anything else.
Ref<NSString> StoredText(NSObject* value);
// A stored number: the leading decimal number of its text; 0 for a value that is no text.
NSInteger StoredInteger(NSObject* value);

// The stored text of a choice: "1" for 0, "2" for 1.
Ref<NSString> ChoiceText(NSInteger choice);
// The choice a stored value names: its number less one (-1 for a value that is no number).
NSInteger StoredChoice(NSObject* value);

// A text as it is stored, in the printer's encoding; nil when the encoding cannot carry it.
Ref<NSString> EncodedText(NSObject* value, CFStringEncoding encoding);
// The text of a stored encoded value; nil when it does not decode.
Ref<NSString> DecodedText(NSObject* value, CFStringEncoding encoding);
// A password as it is stored, scrambled; nil for an empty one or one that does not convert.
Ref<NSString> ScrambledText(NSObject* value, CFStringEncoding encoding);
// The plain password of a stored scrambled value; nil when it is none.
Ref<NSString> UnscrambledText(NSObject* value, CFStringEncoding encoding);

}  // namespace ZT_PDE_PREFIX
