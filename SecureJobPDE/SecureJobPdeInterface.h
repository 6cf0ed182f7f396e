// The job-type panel: how the printer treats the job (no hold, secure, proof, private or public
// mailbox) with the user name, password and document name that identify it at the printer. It
// moves its values between the job's print settings and the controller of its interface file,
// checks them before they are saved, and gives the print dialog its summary and help.
#pragma once

#include <cstdint>

#include "BasicPdeInterface.h"
#include "PdePlugin.h"
#include "PdePrefix.h"
#include "VmbController.h"

namespace ZT_PDE_PREFIX {

class SecureJobPdeInterface : public BasicPdeInterface {
  ZP_CLASS(SecureJobPdeInterface, BasicPdeInterface)
  ~SecureJobPdeInterface() override;

  // Defaults: no hold, entered document name, empty texts; an empty password is refused only
  // when the PPD's "ZTPTAllowNullPassword" is there and not "True".
  BasicPdeInterface* initWithCallback_andBundle(NSObject* callback, NSBundle* bundle) override;
  // Loads the interface file on the first call ("SecurePrint", or the one the PPD names).
  NSView* panelView() override;
  // Pushes the panel's values into the controls.
  void updateView();
  void willShow() override { updateView(); }
  // Whether the values may be saved; shows one alert when they may not.
  bool validateInputValues();
  bool restoreValuesAndReturnError(NSError** error) override;
  // Refuses (and writes nothing) when the values do not pass the check.
  bool saveValuesAndReturnError(NSError** error) override;
  Ref<NSDictionary> summaryInfo() override;
  // Opens the panel's own help page when its interface is loaded.
  bool shouldShowHelp() override;

  ZP_PROPERTY(Ref<NSNumber>, printType, setPrintType)
  ZP_PROPERTY(Ref<NSString>, userName, setUserName)
  ZP_PROPERTY(Ref<NSString>, password, setPassword)  // scrambled, never the plain text
  ZP_PROPERTY(Ref<NSNumber>, documentNameType, setDocumentNameType)
  ZP_PROPERTY(Ref<NSString>, documentName, setDocumentName)

 private:
  // The default string table's text of a key.
  Ref<NSString> localized(const char* key) const;

  Ref<VmbController> vmbController;  // outlet of the interface file
  Ref<NSMutableArray> topLevelObjs;
  int64_t minPasswordLength = 0;
  Ref<NSString> nibFileName;
};

class SecureJobPdePlugin : public PdePlugin<SecureJobPdeInterface> {
  ZP_CLASS(SecureJobPdePlugin, PdePlugin<SecureJobPdeInterface>)
};

}  // namespace ZT_PDE_PREFIX
