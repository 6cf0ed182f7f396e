#include "ZTVMTRLocalization.h"

namespace ZT_PDE_PREFIX {

Ref<NSString> ztvmtrLocalizedStringForKey_value_table(NSBundle* bundle, NSString* key, NSString* value,
                                                      NSString* table) {
  if (bundle == nullptr) return Ref<NSString>(key);
  Ref<NSString> text = bundle->localizedStringForKey_value_table(key, value, table);
  if (table != nullptr && text != nullptr && key != nullptr && text->isEqualToString(key)) {
    return bundle->localizedStringForKey_value_table(key, value, nullptr);
  }
  return text;
}

}  // namespace ZT_PDE_PREFIX
