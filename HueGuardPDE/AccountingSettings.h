// The eleven accounting settings as they leave the panel: their print-settings keys, the properties
// of the panel and the model that hold them, the form of each value, and where the per-printer
// defaults keep them. One table serves the print settings, the preferences and the exchange between
// panel and model, which all go through the settings in the same order.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "PdePrefix.h"
#include "PrintSettingsKeys.h"
#include "StoredValues.h"

namespace ZT_PDE_PREFIX {

enum class SettingForm {
  Choice,    // a choice counted from 0, stored as the decimal text of the choice + 1
  Text,      // a text: slash-decimal in the print settings when needed, as typed in the preferences
  LoginName, // the current user's login name: written to the print settings only, never read back
  Password,  // plain in memory, scrambled wherever it is stored
};

// Which preferences hold a setting's per-printer default.
enum class DefaultsScope {
  None,    // not kept
  Shared,  // all users of the machine: the administrator set and the mode
  User,    // the current user: the user set
};

struct AccountingSettingRow {
  const char* key;          // full print-settings key, also the preference key after the printer
  const char* property;     // of the panel and of the model
  SettingForm form;
  DefaultsScope scope;
  // The value a new panel or model starts with, which is also what a missing key restores: the
  // choice of a Choice row, the text of the others.
  NSInteger initialChoice;
  const char* initialText;
};

// The specified user ID that a new set starts with.
inline constexpr char kUnknownUser[] = "UnknownUser";

// The one list of the eleven settings, in the order in which they are exchanged with the model and
// written to the print settings: the property (type, getter, setter) that the panel and the model
// both hold, then the row of kAccountingSettings.
// clang-format off
#define ZT_ACCOUNTING_SETTINGS(X)                                                                                 \
  X(NSInteger, hueGuardMode, setHueGuardMode, /* 0 administrator mode, 1 user mode */                             \
    zt::key::kJBAManageTypeListTicketKey, Choice, Shared, 1, "")                                                  \
  X(Ref<NSString>, adminGroupID, setAdminGroupID, zt::key::kJBAAdminGroupIDTextEditTicket, Text, Shared, 0, "")    \
  X(NSInteger, adminAccountMode, setAdminAccountMode, /* 0 login name, 1 user ID */                               \
    zt::key::kJBAAdminUserIDListCtrlTicket, Choice, Shared, 0, "")                                                \
  X(Ref<NSString>, adminLoginUserID, setAdminLoginUserID,                                                         \
    zt::key::kJBAAdminLoginTextEditTicket, LoginName, None, 0, "")                                                \
  X(Ref<NSString>, adminInputUserID, setAdminInputUserID,                                                         \
    zt::key::kJBAAdminUserIDTextEditTicket, Text, Shared, 0, kUnknownUser)                                        \
  X(Ref<NSString>, adminPassword, setAdminPassword, /* plain, in memory only */                                   \
    zt::key::kJBAAdminUserPasswordTextEditTicket, Password, Shared, 0, "")                                        \
  X(Ref<NSString>, userGroupID, setUserGroupID, zt::key::kJBAGroupIDTextEditTicket, Text, User, 0, "")             \
  X(NSInteger, userAccountMode, setUserAccountMode, zt::key::kJBAUserIDListCtrlTicket, Choice, User, 0, "")       \
  X(Ref<NSString>, userLoginUserID, setUserLoginUserID, zt::key::kJBALoginTextEditTicket, LoginName, None, 0, "") \
  X(Ref<NSString>, userInputUserID, setUserInputUserID,                                                           \
    zt::key::kJBAUserIDTextEditTicket, Text, User, 0, kUnknownUser)                                               \
  X(Ref<NSString>, userPassword, setUserPassword, zt::key::kJBAUserPasswordTextEditTicket, Password, User, 0, "")
// clang-format on

#define ZT_ACCOUNTING_ROW(Type, name, Setter, key, form, scope, initialChoice, initialText) \
  {key, #name, SettingForm::form, DefaultsScope::scope, initialChoice, initialText},
inline constexpr AccountingSettingRow kAccountingSettings[] = {ZT_ACCOUNTING_SETTINGS(ZT_ACCOUNTING_ROW)};
#undef ZT_ACCOUNTING_ROW

// The eleven settings as properties of a class, as the panel and the model both hold them.
#define ZT_ACCOUNTING_PROPERTY(Type, name, Setter, ...) ZP_PROPERTY(Type, name, Setter)
#define ZT_ACCOUNTING_SETTING_PROPERTIES ZT_ACCOUNTING_SETTINGS(ZT_ACCOUNTING_PROPERTY)

// Registers those properties for key-value coding, observing and the interface files.
#define ZT_ACCOUNTING_REGISTRATION(Type, name, Setter, ...) b.property(#name, &C::name, &C::Setter);
template <class C>
void RegisterAccountingSettingProperties(zplat::ClassBuilder& b) {
  ZT_ACCOUNTING_SETTINGS(ZT_ACCOUNTING_REGISTRATION)
}
#undef ZT_ACCOUNTING_REGISTRATION

// Gives an object's eleven settings their initial values, in table order.
void SetInitialAccountingSettings(NSObject* object);

// A print-settings key as a string object.
Ref<NSString> AccountingKey(const char* key);
// The preference key of a print-settings key for one printer: the identifier, then the key.
Ref<NSString> AccountingPreferenceKey(NSString* printerID, NSString* accountingKey);

// The choice a stored value names (StoredChoice). A value that names no choice of the panel
// (anything but 0 and 1 once decoded) gives `fallback`.
NSInteger ChoiceFromStoredValue(NSObject* value, NSInteger fallback);

}  // namespace ZT_PDE_PREFIX
