// The eleven accounting settings as they leave the panel: their print-settings keys, the properties
// of the panel and the model that hold them, the form of each value, and where the per-printer
// defaults keep them. One table serves the print settings, the preferences and the exchange between
// panel and model, which all go through the settings in the same order.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "PdePrefix.h"
#include "PrintSettingsKeys.h"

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

// In the order in which the settings are exchanged with the model and written to the print settings.
inline constexpr AccountingSettingRow kAccountingSettings[] = {
    {zt::key::kJBAManageTypeListTicketKey, "hueGuardMode", SettingForm::Choice, DefaultsScope::Shared, 1, ""},
    {zt::key::kJBAAdminGroupIDTextEditTicket, "adminGroupID", SettingForm::Text, DefaultsScope::Shared, 0, ""},
    {zt::key::kJBAAdminUserIDListCtrlTicket, "adminAccountMode", SettingForm::Choice, DefaultsScope::Shared, 0, ""},
    {zt::key::kJBAAdminLoginTextEditTicket, "adminLoginUserID", SettingForm::LoginName, DefaultsScope::None, 0, ""},
    {zt::key::kJBAAdminUserIDTextEditTicket, "adminInputUserID", SettingForm::Text, DefaultsScope::Shared, 0, kUnknownUser},
    {zt::key::kJBAAdminUserPasswordTextEditTicket, "adminPassword", SettingForm::Password, DefaultsScope::Shared, 0, ""},
    {zt::key::kJBAGroupIDTextEditTicket, "userGroupID", SettingForm::Text, DefaultsScope::User, 0, ""},
    {zt::key::kJBAUserIDListCtrlTicket, "userAccountMode", SettingForm::Choice, DefaultsScope::User, 0, ""},
    {zt::key::kJBALoginTextEditTicket, "userLoginUserID", SettingForm::LoginName, DefaultsScope::None, 0, ""},
    {zt::key::kJBAUserIDTextEditTicket, "userInputUserID", SettingForm::Text, DefaultsScope::User, 0, kUnknownUser},
    {zt::key::kJBAUserPasswordTextEditTicket, "userPassword", SettingForm::Password, DefaultsScope::User, 0, ""},
};

// The eleven settings as properties of a class, as the panel and the model both hold them: getter
// named like the setting, setter "set" and the capitalised name.
#define ZT_ACCOUNTING_SETTING_PROPERTIES                                                        \
  ZP_PROPERTY(NSInteger, hueGuardMode, setHueGuardMode) /* 0 administrator mode, 1 user mode */ \
  ZP_PROPERTY(Ref<NSString>, adminGroupID, setAdminGroupID)                                     \
  ZP_PROPERTY(NSInteger, adminAccountMode, setAdminAccountMode) /* 0 login name, 1 user ID */   \
  ZP_PROPERTY(Ref<NSString>, adminLoginUserID, setAdminLoginUserID)                             \
  ZP_PROPERTY(Ref<NSString>, adminInputUserID, setAdminInputUserID)                             \
  ZP_PROPERTY(Ref<NSString>, adminPassword, setAdminPassword) /* plain, in memory only */       \
  ZP_PROPERTY(Ref<NSString>, userGroupID, setUserGroupID)                                       \
  ZP_PROPERTY(NSInteger, userAccountMode, setUserAccountMode)                                   \
  ZP_PROPERTY(Ref<NSString>, userLoginUserID, setUserLoginUserID)                               \
  ZP_PROPERTY(Ref<NSString>, userInputUserID, setUserInputUserID)                               \
  ZP_PROPERTY(Ref<NSString>, userPassword, setUserPassword)

// Registers those properties for key-value coding, observing and the interface files.
template <class C>
void RegisterAccountingSettingProperties(zplat::ClassBuilder& b) {
  b.property("hueGuardMode", &C::hueGuardMode, &C::setHueGuardMode);
  b.property("adminGroupID", &C::adminGroupID, &C::setAdminGroupID);
  b.property("adminAccountMode", &C::adminAccountMode, &C::setAdminAccountMode);
  b.property("adminLoginUserID", &C::adminLoginUserID, &C::setAdminLoginUserID);
  b.property("adminInputUserID", &C::adminInputUserID, &C::setAdminInputUserID);
  b.property("adminPassword", &C::adminPassword, &C::setAdminPassword);
  b.property("userGroupID", &C::userGroupID, &C::setUserGroupID);
  b.property("userAccountMode", &C::userAccountMode, &C::setUserAccountMode);
  b.property("userLoginUserID", &C::userLoginUserID, &C::setUserLoginUserID);
  b.property("userInputUserID", &C::userInputUserID, &C::setUserInputUserID);
  b.property("userPassword", &C::userPassword, &C::setUserPassword);
}

// Gives an object's eleven settings their initial values, in table order.
void SetInitialAccountingSettings(NSObject* object);

// A print-settings key as a string object.
Ref<NSString> AccountingKey(const char* key);
// The preference key of a print-settings key for one printer: the identifier, then the key.
Ref<NSString> AccountingPreferenceKey(NSString* printerID, NSString* accountingKey);

// The stored text of a choice: "1" for 0, "2" for 1.
Ref<NSString> ChoiceText(NSInteger choice);
// The choice a stored value names (its leading decimal number less one). A value that names no
// choice of the panel (anything but 0 and 1 once decoded) gives `fallback`.
NSInteger ChoiceFromStoredValue(NSObject* value, NSInteger fallback);
// A stored value as text (numbers as their decimal text); nil for anything else.
Ref<NSString> StoredText(NSObject* value);

}  // namespace ZT_PDE_PREFIX
