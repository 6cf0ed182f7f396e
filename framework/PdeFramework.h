// Everything a panel needs of the framework. A bundle lists the framework's classes in front of its
// own in its one entry point, so that its interface files can name them:
//
//   ZP_BUNDLE_CLASSES(ZT_PDE_FRAMEWORK_CLASSES, ztpde::HueGuardPdePlugin, ztpde::HueGuardPdeInterface)
#pragma once

#include "BasicPdeInterface.h"
#include "BasicPdeView.h"
#include "HelpBook.h"
#include "InputStringChecker.h"
#include "PdePlugin.h"
#include "PdePrefix.h"
#include "PlatformUtilities.h"
#include "UtilityService.h"
#include "XspStrings.h"
#include "ZTVMTRLocalization.h"

#define ZT_PDE_FRAMEWORK_CLASSES \
  ztpde::BasicPdeInterface, ztpde::BasicPdeView, ztpde::InputStringChecker, ztpde::UtilityService
