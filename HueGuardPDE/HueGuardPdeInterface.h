// The colour-accounting panel: administrator or user accounting, the job owner (login name or a
// specified user ID), a group ID and a password for each of the two sets. It restores its values
// from the printer's stored defaults or the job's print settings, writes them with the sending
// machine's identity into the print settings at once and on every save, and gives the print dialog
// its summary and help. Its view, model and dialogs come from the interface file.
#pragma once

#include "AccountingSettings.h"
#include "BasicPdeInterface.h"
#include "HgController.h"
#include "HgModel.h"
#include "PdePlugin.h"
#include "PdePrefix.h"
#include "PlatformUtilities.h"

namespace ZT_PDE_PREFIX {

class HueGuardPdeInterface : public BasicPdeInterface {
  ZP_CLASS(HueGuardPdeInterface, BasicPdeInterface)
  ~HueGuardPdeInterface() override;

  // The initial values and the user's login name, then the stored defaults (else the print
  // settings), written to the print settings at once.
  BasicPdeInterface* initWithCallback_andBundle(NSObject* callback, NSBundle* bundle) override;
  // Loads the interface file on the first call ("JobAuthentication", or the one the PPD names).
  NSView* panelView() override;
  void willShow() override;
  void updateView();
  // The panel's values into the model, and back.
  void setModel();
  void retrieveModel();
  bool restoreValuesAndReturnError(NSError** error) override;
  void restoreFromTicket();
  // False only when the host has no print settings.
  bool saveValuesAndReturnError(NSError** error) override;
  Ref<NSDictionary> summaryInfo() override;
  // Shows the panel's own help page once the interface is loaded.
  bool shouldShowHelp() override;
  // Whether the printer takes an accounting password.
  bool isMeterixSupported() const;

  // The printer's stored defaults (up to 10.6): true when they were applied.
  bool restoreFromPreferences();
  bool restoreFromSharedCFPreferences();
  bool restoreFromUserCFPreferences();
  // The stored value of "<printer identifier><key>" in the given user scope, or none.
  Ref<NSObject> copyPreferenceValueForKey_andType(NSString* key, CFStringRef userScope);

  ZT_ACCOUNTING_SETTING_PROPERTIES

 private:
  // Applies the stored defaults of one scope; true when at least one was applied.
  bool restoreFromPreferenceScope(DefaultsScope scope, CFStringRef userScope);
  Ref<NSString> localized(const char* key) const;

  Ref<HgController> hgController;  // outlets of the interface file, which topLevelObjs owns
  Ref<HgModel> hgModel;
  Ref<NSMutableArray> topLevelObjs;
};

class HueGuardPdePlugin : public PdePlugin<HueGuardPdeInterface> {
  ZP_CLASS(HueGuardPdePlugin, PdePlugin<HueGuardPdeInterface>)
};

}  // namespace ZT_PDE_PREFIX
