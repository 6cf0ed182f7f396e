// The bundle's one entry point: the framework's classes and the panel's own, by their prefixed names.
#include "DetailedSettingController.h"
#include "HgController.h"
#include "HgModel.h"
#include "HueGuardPdeInterface.h"
#include "PdeFramework.h"

ZP_BUNDLE_CLASSES(ZT_PDE_FRAMEWORK_CLASSES, ztpde::HgModel, ztpde::HgController, ztpde::DetailedSettingController,
                  ztpde::AdminSettingController, ztpde::UserSettingController, ztpde::HueGuardPdeInterface,
                  ztpde::HueGuardPdePlugin)
