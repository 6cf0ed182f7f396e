// The job-type panel: how the printer treats the job (no hold, secure, proof, private or public
// mailbox) with the user name, password and document name that identify it at the printer. It
// moves its values between the job's print settings and the controller of its interface file,
// checks them before they are saved, and gives the print dialog its summary and help.
#pragma once

#include <cstdint>

#include "BasicPdeInterface.h"
#include "PdePlugin.h"
#include "PdePrefix.h"
#include "PrintSettingsKeys.h"
#include "VmbController.h"

namespace ZT_PDE_PREFIX {

// The one list of the panel's values, in the order in which they follow the ticket version in the
// print settings: the property (type, getter, setter), its print-settings key, how the value is
// written and read (see TicketForm), the choice that a missing key restores (also the choice a
// new panel starts with), and whether a missing text is written as an empty one.
// clang-format off
#define ZT_HOLD_SETTINGS(X)                                                                             \
  X(Ref<NSNumber>, printType, setPrintType, zt::key::kPrintType, Choice, 0, false)                      \
  X(Ref<NSString>, userName, setUserName, zt::key::kPrintTypeUserName, EncodedText, 0, false)           \
  X(Ref<NSString>, password, setPassword, /* scrambled, never the plain text */                         \
    zt::key::kPrintTypePassword, Scrambled, 0, true)                                                    \
  X(Ref<NSNumber>, documentNameType, setDocumentNameType, zt::key::kDocumentNameType, Choice, 1, false) \
  X(Ref<NSString>, documentName, setDocumentName, zt::key::kDocumentName, EncodedText, 0, true)
// clang-format on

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

#define ZT_HOLD_PROPERTY(Type, name, Setter, ...) ZP_PROPERTY(Type, name, Setter)
  ZT_HOLD_SETTINGS(ZT_HOLD_PROPERTY)
#undef ZT_HOLD_PROPERTY

 private:
  // The default string table's text of a key.
  Ref<NSString> localized(const char* key) const;

  Ref<VmbController> vmbController;  // outlet of the interface file
  int64_t minPasswordLength = 0;
  Ref<NSString> nibFileName;
};

class SecureJobPdePlugin : public PdePlugin<SecureJobPdeInterface> {
  ZP_CLASS(SecureJobPdePlugin, PdePlugin<SecureJobPdeInterface>)
};

}  // namespace ZT_PDE_PREFIX
