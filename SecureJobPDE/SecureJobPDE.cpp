// The bundle's one entry point: the framework's classes and the panel's own, by their prefixed names.
#include "PdeFramework.h"
#include "SecureJobPdeInterface.h"
#include "VmbController.h"
#include "VmbModel.h"

ZP_BUNDLE_CLASSES(ZT_PDE_FRAMEWORK_CLASSES, ztpde::VmbModel, ztpde::VmbController, ztpde::SecureJobPdeInterface,
                  ztpde::SecureJobPdePlugin)
