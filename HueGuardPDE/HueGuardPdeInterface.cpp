/*
 * Moves the accounting settings listed in kAccountingSettings between the panel's properties, the
 * model of the interface file, the job's print settings and the stored preferences. The form in
 * each row decides how its value is converted on the way. Restoring fills the properties, and
 * restoreValuesAndReturnError then copies them to the model; saving first pulls the model back
 * into the properties and writes from there. Until panelView has loaded the interface file there
 * is no model, the copies to and from it do nothing, and the properties alone carry the values.
 */
#include "HueGuardPdeInterface.h"

#include <SystemConfiguration/SystemConfiguration.h>
#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "AccountingSettings.h"
#include "HostIdentity.h"
#include "PPDKeywords.h"
#include "StoredValues.h"
#include "ZTVMTRLocalization.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(HueGuardPdeInterface, ZT_PDE_CLASS_NAME("HueGuardPdeInterface")) {
  b.outlet("hgController", &HueGuardPdeInterface::hgController);
  b.outlet("hgModel", &HueGuardPdeInterface::hgModel);
  RegisterAccountingSettingProperties<HueGuardPdeInterface>(b);
  b.readonlyProperty("isMeterixSupported", &HueGuardPdeInterface::isMeterixSupported);
}

ZP_IMPLEMENT_CLASS(HueGuardPdePlugin, ZT_PDE_CLASS_NAME("HueGuardPdePlugin")) {}

namespace {

constexpr char kDefaultNibName[] = "JobAuthentication";

// The current local date or time in the given form.
Ref<NSString> LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = {};
  // strftime returns 0 when the result does not fit the 32 bytes, so a failure gives an empty text
  // and never a cut one.
  if (localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, format, &local) == 0) {
    return NSString::string();
  }
  return NSString::stringWithUTF8String(text);
}

bool IsEmpty(NSString* text) { return text == nullptr || text->length() == 0; }

}  // namespace

HueGuardPdeInterface::~HueGuardPdeInterface() {
  // The interface file's objects go with the list that owns them.
  topLevelObjs = nullptr;
}

BasicPdeInterface* HueGuardPdeInterface::initWithCallback_andBundle(NSObject* callback, NSBundle* bundle) {
  if (BasicPdeInterface::initWithCallback_andBundle(callback, bundle) == nullptr) return nullptr;
  hgController = nullptr;

  // The order counts: initial values, then the login name, then whatever was stored. A restore can
  // skip a setting, which then keeps the value it was given here.
  SetInitialAccountingSettings(this);

  // Without a password-database entry for the user, both login names keep their initial values.
  if (const passwd* me = getpwuid(getuid()); me != nullptr && me->pw_name != nullptr) {
    if (Ref<NSString> login = NSString::stringWithUTF8String(me->pw_name)) {
      setAdminLoginUserID(login);
      setUserLoginUserID(login);
    }
  }

  if (!restoreFromPreferences()) restoreFromTicket();
  // The accounting keys are in the print settings even if the user never opens the panel.
  saveValuesAndReturnError(nullptr);
  return this;
}

Ref<NSString> HueGuardPdeInterface::localized(const char* key) const {
  return ztvmtrLocalizedStringForKey_value_table(pluginBundle, NSString::stringWithUTF8String(key), nullptr,
                                                 localizedFileName);
}

bool HueGuardPdeInterface::isMeterixSupported() const {
  return ppd != nullptr && ppdFindAttr_ALT(ppd, zt::ppdkw::kZTJAUsePassword, nullptr) != nullptr;
}

// ---- The interface ----------------------------------------------------------------------------

NSView* HueGuardPdeInterface::panelView() {
  if (hgController == nullptr) {
    // The callback reports failure when the file left the controller outlet unconnected. Otherwise
    // the controller gets its bundle, printer and PPD here, once, because later calls of panelView
    // skip this block.
    const bool loaded = loadInterfaceFile(zt::ppdkw::kZTHueGuardNibName, NSSTR(kDefaultNibName), [this] {
      if (hgController == nullptr) return false;
      hgController->setBundle(pluginBundle);
      ::PMPrinter printer = pdePluginCallbackObject != nullptr ? pdePluginCallbackObject->PMPrinter() : nullptr;
      hgController->setPrinterID(PMPrinterGetID(printer));
      hgController->setPPD(ppd);
      return true;
    });
    if (!loaded) {
      // With the model dropped, setModel and retrieveModel go on doing nothing, and a save keeps
      // writing the panel's own properties. The next call tries the load again if the controller
      // is still null.
      hgModel = nullptr;
      return nullptr;
    }
  }
  return hgController->mainView();
}

void HueGuardPdeInterface::willShow() {
  // Loading the interface file does not fill the model, so the values must be copied into it here
  // before the panel appears.
  setModel();
  updateView();
}

void HueGuardPdeInterface::updateView() {
  if (hgController != nullptr) hgController->localizeView();
}

void HueGuardPdeInterface::setModel() {
  if (hgModel == nullptr) return;
  // Both sides are addressed by the row's property name, so the model needs a property of the same
  // name for each row of the table.
  for (const AccountingSettingRow& row : kAccountingSettings) {
    hgModel->setValue_forKey(valueForKey(row.property), row.property);
  }
}

void HueGuardPdeInterface::retrieveModel() {
  if (hgModel == nullptr) return;
  for (const AccountingSettingRow& row : kAccountingSettings) {
    setValue_forKey(hgModel->valueForKey(row.property), row.property);
  }
}

// ---- Print settings ---------------------------------------------------------------------------

bool HueGuardPdeInterface::restoreValuesAndReturnError(NSError**) {
  // Preferences win here as they do at initialisation: once they have been applied, the print
  // settings are not read.
  if (!restoreFromPreferences()) restoreFromTicket();
  setModel();
  return true;
}

void HueGuardPdeInterface::restoreFromTicket() {
  PMPrintSettings settings = printSettings();
  // Without print settings the properties stay as they are, and no initial values are put back.
  if (settings == nullptr) return;
  const CFStringEncoding enc = ticketEncoding();
  for (const AccountingSettingRow& row : kAccountingSettings) {
    if (row.form == SettingForm::LoginName) continue;  // always the current user's
    CFTypeRef value = nullptr;
    const bool present = PMPrintSettingsGetValue(settings, AccountingKey(row.key), &value) == noErr && value != nullptr;
    switch (row.form) {
      case SettingForm::Choice:
        // The row's initial choice serves twice: for a missing key, and as the fallback handed to
        // the conversion of a stored value.
        setValue_forKey(NSNumber::numberWithInteger(present ? ChoiceFromStoredValue(value, row.initialChoice)
                                                            : row.initialChoice),
                        row.property);
        break;
      case SettingForm::Text:
      case SettingForm::Password: {
        if (!present) {
          // A missing key resets the text to its initial value, unlike a value that is there but
          // cannot be decoded.
          setValue_forKey(NSString::stringWithUTF8String(row.initialText), row.property);
          break;
        }
        Ref<NSString> restored =
            row.form == SettingForm::Text ? DecodedText(value, enc) : UnscrambledText(value, enc);
        // A value that does not decode (an empty password among them) leaves the property as it is.
        if (restored != nullptr) setValue_forKey(restored, row.property);
        break;
      }
      // Login names were skipped at the top of the loop; the case only completes the switch over
      // the forms.
      case SettingForm::LoginName:
        break;
    }
  }
}

bool HueGuardPdeInterface::saveValuesAndReturnError(NSError**) {
  PMPrintSettings settings = printSettings();
  if (settings == nullptr) return false;
  const CFStringEncoding enc = ticketEncoding();
  auto write = [settings](const char* key, NSObject* value) {
    // The last argument is the lock flag; false leaves the entry unlocked.
    PMPrintSettingsSetValue(settings, AccountingKey(key), value, false);
  };

  const HostIdentity host = LookUpHostIdentity();
  write(zt::key::kJBAVersion, NSSTR(zt::key::kTicketVersion));
  // The host name and address are written even when the look-up left them empty. The computer name
  // below is written only when there is one and it can be encoded.
  write(zt::key::kJBAHostNameStringTicket, NSString::stringWithUTF8(host.hostName));
  write(zt::key::kJBAIPAddressStringTicket, NSString::stringWithUTF8(host.ipAddress));
  if (Ref<NSString> computerName = SCDynamicStoreCopyComputerName(nullptr, nullptr)) {
    if (Ref<NSString> encoded = EncodedText(computerName, enc)) write(zt::key::kJBAMacHostNameStringTicket, encoded);
  }
  write(zt::key::kJBADateStringTicket, LocalTimeText("%m/%d/%Y"));
  write(zt::key::kJBATimeStringTicket, LocalTimeText("%H:%M:%S"));

  // The model holds what the user has edited, so it must be read back before the loop, or the save
  // would write the older property values.
  retrieveModel();
  for (const AccountingSettingRow& row : kAccountingSettings) {
    Ref<NSObject> current = valueForKey(row.property);
    switch (row.form) {
      case SettingForm::Choice:
        write(row.key, ChoiceText(StoredInteger(current)));
        break;
      case SettingForm::Text:
      case SettingForm::LoginName:
        // A text that the printer's encoding cannot carry is left out.
        if (Ref<NSString> encoded = EncodedText(current, enc)) write(row.key, encoded);
        break;
      case SettingForm::Password: {
        Ref<NSString> scrambled = ScrambledText(current, enc);
        // A password that cannot be scrambled is written as an empty text, so it replaces an
        // earlier one in the print settings. A text that cannot be encoded leaves its key
        // untouched instead.
        write(row.key, scrambled != nullptr ? scrambled.get() : NSString::string().get());
        break;
      }
    }
  }
  return true;
}

Ref<NSDictionary> HueGuardPdeInterface::summaryInfo() {
  SummaryLines summary;
  if (!summary) return nullptr;
  auto addLine = [&](const char* titleKey, NSString* value) { summary.add(localized(titleKey), value); };

  // Mode 0 selects the administrator's set and any other value the user's; all the values below
  // come from that one set. They are the panel's properties, not the model, so edits show here
  // only after retrieveModel has run, as it does on a save.
  const bool adminSet = hueGuardMode() == 0;
  NSString* group = adminSet ? adminGroupID() : userGroupID();
  const NSInteger accountMode = adminSet ? adminAccountMode() : userAccountMode();
  // Account mode 0 means the login name, any other value the entered user ID.
  NSString* owner = accountMode == 0 ? (adminSet ? adminLoginUserID() : userLoginUserID())
                                     : (adminSet ? adminInputUserID() : userInputUserID());
  NSString* secret = adminSet ? adminPassword() : userPassword();

  addLine("JBA Account Mode", localized(adminSet ? "JBA Admin Mode" : "JBA User Mode"));
  if (!IsEmpty(group)) addLine("JBA Group Name", group);
  addLine("JBA Job Owner Type", localized(accountMode == 0 ? "JBA Login Name" : "JBA Input Name"));
  if (!IsEmpty(owner)) addLine("JBA Specify Name", owner);
  // Only the length of the password reaches the summary: four characters give "****".
  if (!IsEmpty(secret)) addLine("JBA Password", NSString::stringWithUTF8(std::string(secret->length(), '*')));
  return summary.finish();
}

bool HueGuardPdeInterface::shouldShowHelp() {
  if (hgController == nullptr) return true;
  hgController->showHelpBook(this);
  return false;
}

// ---- Stored defaults --------------------------------------------------------------------------

bool HueGuardPdeInterface::restoreFromPreferences() {
  // From 10.7 on this returns false at once, which sends the callers to the print settings.
  if (getOSMinorVersion() > 6) return false;
  // Without a shared value the user's values are not read either.
  if (!restoreFromSharedCFPreferences()) return false;
  return restoreFromUserCFPreferences();
}

bool HueGuardPdeInterface::restoreFromSharedCFPreferences() {
  return restoreFromPreferenceScope(DefaultsScope::Shared, kCFPreferencesAnyUser);
}

bool HueGuardPdeInterface::restoreFromUserCFPreferences() {
  // The result is ignored on purpose: the shared values have already been applied, so a user
  // without stored values still counts as restored.
  restoreFromPreferenceScope(DefaultsScope::User, kCFPreferencesCurrentUser);
  return true;
}

bool HueGuardPdeInterface::restoreFromPreferenceScope(DefaultsScope scope, CFStringRef userScope) {
  const CFStringEncoding enc = ticketEncoding();
  bool applied = false;
  for (const AccountingSettingRow& row : kAccountingSettings) {
    // Each pass handles the rows of one scope only, so a shared setting is never looked up among
    // the user's values.
    if (row.scope != scope) continue;
    Ref<NSObject> value = copyPreferenceValueForKey_andType(AccountingKey(row.key), userScope);
    if (value == nullptr) continue;
    Ref<NSObject> restored;
    switch (row.form) {
      case SettingForm::Choice:
        // The fallback is the property's present value, where the restore from the print settings
        // uses the row's initial choice.
        restored = NSNumber::numberWithInteger(
            ChoiceFromStoredValue(value, StoredInteger(valueForKey(row.property))));
        break;
      case SettingForm::Text:
      case SettingForm::LoginName:
        // Unlike the restore from the print settings, this one also takes a stored login name,
        // which then replaces the one set at initialisation.
        restored = StoredText(value);
        break;
      case SettingForm::Password:
        // An empty stored password does not descramble and so does not count.
        restored = UnscrambledText(value, enc);
        break;
    }
    if (restored == nullptr) continue;
    setValue_forKey(restored, row.property);
    // Only a value that was really set counts. If every stored value is missing or unreadable, the
    // result is false.
    applied = true;
  }
  return applied;
}

Ref<NSObject> HueGuardPdeInterface::copyPreferenceValueForKey_andType(NSString* key, CFStringRef userScope) {
  ::PMPrinter printer = pdePluginCallbackObject != nullptr ? pdePluginCallbackObject->PMPrinter() : nullptr;
  Ref<NSString> fullKey = AccountingPreferenceKey(PMPrinterGetID(printer), key);
  if (fullKey == nullptr) return nullptr;
  // The value is looked up for any application on the current host, so it does not depend on which
  // program opened the print dialog.
  return CFPreferencesCopyValue(fullKey, kCFPreferencesAnyApplication, userScope, kCFPreferencesCurrentHost);
}

}  // namespace ZT_PDE_PREFIX
