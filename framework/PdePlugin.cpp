/*
 * Answers the print dialog's request for panels, passing the bundle kept by initWithBundle to the
 * makePanel of the concrete plug-in, so the bundle has to be set first.
 */
#include "PdePlugin.h"

namespace ZT_PDE_PREFIX {

bool BasicPdePlugin::initWithBundle(NSBundle* bundle) {
  if (theBundle == nullptr) theBundle = bundle;
  return true;
}

Ref<NSArray> BasicPdePlugin::PDEPanelsForType_withHostInfo(NSString* pdeType, NSObject* hostInfo) {
  Ref<NSMutableArray> panels = NSMutableArray::array();
  if (pdeType != nullptr && pdeType->isEqualToString(kGeneralPrintDialogTypeIDStr)) {
    Ref<BasicPdeInterface> panel = makePanel(hostInfo, theBundle);
    if (panel == nullptr) return nullptr;
    panels->addObject(panel);
  }
  return panels;
}

}  // namespace ZT_PDE_PREFIX
