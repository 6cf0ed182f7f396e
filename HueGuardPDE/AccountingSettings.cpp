#include "AccountingSettings.h"

namespace ZT_PDE_PREFIX {

Ref<NSString> AccountingKey(const char* key) { return NSString::stringWithUTF8String(key); }

Ref<NSString> AccountingPreferenceKey(NSString* printerID, NSString* accountingKey) {
  if (printerID == nullptr || accountingKey == nullptr) return nullptr;
  return printerID->stringByAppendingString(accountingKey);
}

void SetInitialAccountingSettings(NSObject* object) {
  for (const AccountingSettingRow& row : kAccountingSettings) {
    if (row.form == SettingForm::Choice) {
      object->setValue_forKey(NSNumber::numberWithInteger(row.initialChoice), row.property);
    } else {
      object->setValue_forKey(NSString::stringWithUTF8String(row.initialText), row.property);
    }
  }
}

NSInteger ChoiceFromStoredValue(NSObject* value, NSInteger fallback) {
  const NSInteger choice = StoredChoice(value);
  // Both choices of the panel are 0 or 1; "abc" or "7" would select nothing in the view and reach
  // the filter as a mode it does not know.
  return choice == 0 || choice == 1 ? choice : fallback;
}

}  // namespace ZT_PDE_PREFIX
