// The panel base: the print dialog's panel operations with the defaults that a panel inherits, and
// the context every panel starts from (its bundle, the host object, the PPD, the string table).
#pragma once

#include <PrintDialog/PDEPluginInterface.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

class BasicPdeInterface : public PDEPanel {
  ZP_CLASS(BasicPdeInterface, PDEPanel)

  // Keeps the bundle (unless one is held already) and the host object, takes the PPD from the host
  // once, and chooses the printer-specific string table "Localizable<ZTLocalizableFileIndex>".
  // Returns the panel, or null when it cannot be made (a panel's own initialisation may fail).
  virtual BasicPdeInterface* initWithCallback_andBundle(NSObject* callback, NSBundle* bundle);

  NSView* panelView() override { return nullptr; }
  // The localised "Custom PDE Title", looked up once and kept.
  NSString* panelName() override;
  // The bundle identifier of the panel's bundle.
  NSString* panelKind() override;
  NSArray* supportedPPDOptionKeys() override { return nullptr; }
  void willShow() override {}
  bool shouldHide() override { return true; }
  bool shouldPrint() override { return true; }
  // The host shows its own help.
  bool shouldShowHelp() override { return true; }
  void PPDOptionKeyValueDidChange_ppdChoice(NSString*, NSString*) override {}
  bool restoreValuesAndReturnError(NSError**) override { return true; }
  bool saveValuesAndReturnError(NSError**) override { return true; }
  Ref<NSDictionary> summaryInfo() override { return nullptr; }

 protected:
  Ref<NSBundle> pluginBundle;                        // the deliverable's own bundle
  Ref<PDEPluginCallback> pdePluginCallbackObject;    // the host object given at creation
  Ref<NSString> thePDEName;                          // the panel title, set on first use
  ppd_file_t* ppd = nullptr;                         // the printer's PPD, not owned; may be null
  Ref<NSString> localizedFileName;                   // printer-specific string table, or nil
};

}  // namespace ZT_PDE_PREFIX
