/*
 * Ties the accounting view to the model, the two settings dialogs and the stored defaults. The
 * model's mode picks the dialog, which receives the PPD before it opens. Saving goes through
 * kAccountingSettings once for the shared scope and once for the user scope, storing values as
 * text under the printer's identifier followed by the setting's key. The bundle, the PPD and the
 * printer identifier therefore have to be set before the actions are used.
 */
#include "HgController.h"

#include "AccountingHelp.h"
#include "PlatformUtilities.h"
#include "StoredValues.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(HgController, ZT_PDE_CLASS_NAME("HgController")) {
  b.outlet("hgView", &HgController::hgView);
  b.outlet("hgModel", &HgController::hgModel);
  b.outlet("adminController", &HgController::adminController);
  b.outlet("userController", &HgController::userController);
  b.property("bundle", &HgController::bundle, &HgController::setBundle);
  b.property("printerID", &HgController::printerID, &HgController::setPrinterID);
  b.action("setDetailedSettings:", &HgController::setDetailedSettings);
  b.action("saveToPreferences:", &HgController::saveToPreferences);
  b.action("showHelpBook:", &HgController::showHelpBook);
}

HgController::~HgController() {
  setBundle(nullptr);
  setPrinterID(nullptr);
}

void HgController::localizeView() {
  if (hgView == nullptr) return;
  hgView->setBundle(bundle());
  hgView->localizeAllControls();
}

void HgController::setPPD(ppd_file_t* newPPD) {
  if (newPPD == nullptr) return;
  ppd = newPPD;
  if (hgView != nullptr) hgView->setPPD(ppd);
}

void HgController::setDetailedSettings(NSObject*) {
  DetailedSettingController* dialog = nullptr;
  // Mode 0 is the administrator mode. Without a model the user dialog is taken.
  if (hgModel != nullptr && hgModel->hueGuardMode() == 0) {
    dialog = adminController;
  } else {
    dialog = userController;
  }
  if (dialog == nullptr) return;
  // Holds a reference through the modal run, so the dialog outlives a release of the outlet while
  // it is open.
  Ref<DetailedSettingController> keep(dialog);
  dialog->setPPD(ppd);
  dialog->createPanelWithBundle(bundle());
}

void HgController::saveToPreferences(NSObject*) {
  if (getOSMinorVersion() > 6) return;
  saveSharedCFPreferences();
  saveUserCFPreferences();
}

void HgController::saveSharedCFPreferences() { savePreferences(DefaultsScope::Shared, kCFPreferencesAnyUser); }

void HgController::saveUserCFPreferences() { savePreferences(DefaultsScope::User, kCFPreferencesCurrentUser); }

void HgController::savePreferences(DefaultsScope scope, CFStringRef userScope) {
  // Without a printer there is no key to keep the defaults under.
  if (hgModel == nullptr || printerID() == nullptr) return;
  const CFStringEncoding enc = GetEncodingInfoFromPPD(ppd);
  for (const AccountingSettingRow& row : kAccountingSettings) {
    if (row.scope != scope) continue;
    Ref<NSObject> current = hgModel->valueForKey(row.property);
    Ref<NSString> stored;
    switch (row.form) {
      case SettingForm::Choice:
        // Stored counting from 1: choice 0 becomes "1" and choice 1 becomes "2".
        stored = ChoiceText(StoredInteger(current));
        break;
      case SettingForm::Text:
      // Login names have scope None, so the scope test above drops them before they get here.
      case SettingForm::LoginName:
        stored = StoredText(current);
        if (stored == nullptr) stored = NSString::string();
        break;
      case SettingForm::Password: {
        Ref<NSString> password = StoredText(current);
        // An empty password that yields no scrambled text is stored as empty text, so clearing the
        // field also clears the old default.
        stored = ScrambledText(password, enc);
        // A password that cannot be scrambled keeps the stored one; never the plain text.
        if (stored == nullptr && (password == nullptr || password->length() == 0)) stored = NSString::string();
        break;
      }
    }
    if (stored == nullptr) continue;
    Ref<NSString> key = AccountingPreferenceKey(printerID(), AccountingKey(row.key));
    if (key != nullptr) {
      CFPreferencesSetValue(key, stored, kCFPreferencesAnyApplication, userScope, kCFPreferencesCurrentHost);
    }
  }
  // The values set above reach permanent storage only with this call; one call after the loop
  // covers them all.
  CFPreferencesSynchronize(kCFPreferencesAnyApplication, userScope, kCFPreferencesCurrentHost);
}

void HgController::showHelpBook(NSObject*) { ShowAccountingHelpPage(ppd, bundle(), CFSTR("JBA.html")); }

}  // namespace ZT_PDE_PREFIX
