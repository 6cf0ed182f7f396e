#include "BasicPdeInterface.h"

#include "PlatformUtilities.h"
#include "ZTVMTRLocalization.h"
#include "filter/PPDKeywords.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(BasicPdeInterface, ZT_PDE_CLASS_NAME("BasicPdeInterface")) {}

BasicPdeInterface* BasicPdeInterface::initWithCallback_andBundle(NSObject* callback, NSBundle* bundle) {
  // A bundle set before this call wins over the argument.
  if (pluginBundle == nullptr) pluginBundle = bundle;
  pdePluginCallbackObject = nullptr;
  thePDEName = nullptr;
  ppd = nullptr;
  // The cast gives null for a callback of another class; ppd then stays null and printSettings()
  // returns null.
  pdePluginCallbackObject = ns_cast<PDEPluginCallback>(callback);
  if (pdePluginCallbackObject != nullptr) ppd = pdePluginCallbackObject->ppdFile();

  localizedFileName = nullptr;
  if (ppd != nullptr) {
    if (Ref<NSString> index = CopyPPDAttribute(ppd, zt::ppdkw::kZTLocalizableFileIndex)) {
      // An index of "3" gives the table name "Localizable3".
      localizedFileName = NSString::stringWithFormat("Localizable%@", index.get());
    }
  }
  return this;
}

// The title is kept after the first successful lookup, so a later change of bundle or table does
// not alter it.
NSString* BasicPdeInterface::panelName() {
  if (thePDEName == nullptr) {
    thePDEName = ztvmtrLocalizedStringForKey_value_table(pluginBundle, NSSTR("Custom PDE Title"), nullptr,
                                                         localizedFileName);
  }
  return thePDEName;
}

NSString* BasicPdeInterface::panelKind() {
  return pluginBundle != nullptr ? pluginBundle->bundleIdentifier() : nullptr;
}

}  // namespace ZT_PDE_PREFIX
