// The panels' localisation look-up on a bundle: the printer-specific string table first, then the
// bundle's default table. It takes the bundle as its first argument (an operation on the bundle
// type); each plug-in has its own copy, and all copies behave the same.
#pragma once

#include <Foundation/Foundation.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// The text of key in table, or, when the table is not nil and does not define the key, its text in
// the default table "Localizable". A key that no table defines comes back as itself (value nil) or
// as value. Without a bundle the key itself.
Ref<NSString> ztvmtrLocalizedStringForKey_value_table(NSBundle* bundle, NSString* key, NSString* value,
                                                      NSString* table);

}  // namespace ZT_PDE_PREFIX
