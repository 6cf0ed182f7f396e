// Passwords as they travel in the print settings and rest in the preferences: the text's bytes in
// the printer's encoding, scrambled (libxsplib) and written as Base64.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// The scrambled Base64 text of a string, or null: for a null or empty string, when no character
// converts, or for more than 189 bytes. Conversion stops at the first character that the encoding
// cannot represent, so only the characters before it are scrambled.
Ref<NSString> CreateEncryptedString(CFStringRef string, CFStringEncoding encoding);

// The plain text of a scrambled Base64 text, or null when it is not one (or its bytes are not
// valid in the encoding).
Ref<NSString> CreateDecryptedString(CFStringRef string, CFStringEncoding encoding);

}  // namespace ZT_PDE_PREFIX
