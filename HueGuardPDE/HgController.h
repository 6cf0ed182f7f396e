// Stands behind the accounting view: hands the view its bundle and PPD, opens the settings dialog
// of the current mode, stores the view's values as the printer's defaults, and shows the help page.
// Made by the interface file, with its outlets.
#pragma once

#include <AppKit/AppKit.h>
#include <cups/ppd.h>

#include "AccountingSettings.h"
#include "BasicPdeView.h"
#include "DetailedSettingController.h"
#include "HgModel.h"
#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

class HgController : public NSObject {
  ZP_CLASS(HgController, NSObject)
  ~HgController() override;

  NSView* mainView() const { return hgView.get(); }
  // Gives the view the bundle and lets it localise its controls.
  void localizeView();
  // Keeps the PPD (not owned) and passes it to the view; a null PPD is ignored.
  void setPPD(ppd_file_t* ppd);

  // The view's actions.
  // Runs the settings dialog of the current mode; returns when it closes.
  void setDetailedSettings(NSObject* sender);
  // Stores the model's values as this printer's defaults (up to 10.6).
  void saveToPreferences(NSObject* sender);
  // Opens the help page of the panel.
  void showHelpBook(NSObject* sender);

  // The administrator set and the mode, for all users of the machine.
  void saveSharedCFPreferences();
  // The user set, for the current user.
  void saveUserCFPreferences();

  ZP_PROPERTY(Ref<NSBundle>, bundle, setBundle)
  ZP_PROPERTY(Ref<NSString>, printerID, setPrinterID)

 private:
  void savePreferences(DefaultsScope scope, CFStringRef userScope);

  // Outlets.
  Ref<BasicPdeView> hgView;
  Ref<HgModel> hgModel;
  Ref<AdminSettingController> adminController;
  Ref<UserSettingController> userController;

  ppd_file_t* ppd = nullptr;  // not owned
};

}  // namespace ZT_PDE_PREFIX
