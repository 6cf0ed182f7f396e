// The plug-in that the print dialog makes from a bundle's principal class. Both plug-ins are the
// same apart from the panel class they create, so a plug-in is one line of its bundle:
//
//   class HueGuardPdePlugin : public PdePlugin<HueGuardPdeInterface> {
//     ZP_CLASS(HueGuardPdePlugin, PdePlugin<HueGuardPdeInterface>)
//   };
//   ZP_IMPLEMENT_CLASS(HueGuardPdePlugin, ZT_PDE_CLASS_NAME("HueGuardPdePlugin")) {}
#pragma once

#include <PrintDialog/PDEPluginInterface.h>

#include "BasicPdeInterface.h"
#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// What the two plug-ins share; the class registered for a bundle is a PdePlugin<Panel>.
class BasicPdePlugin : public PDEPlugIn {
 public:
  // Keeps the bundle unless one is held already; always true.
  bool initWithBundle(NSBundle* bundle) override;
  // For the general print dialog an array with one new panel (nil when the panel cannot be made);
  // for any other type an empty array.
  Ref<NSArray> PDEPanelsForType_withHostInfo(NSString* pdeType, NSObject* hostInfo) override;

 protected:
  // A new panel of the bundle's panel class, initialised with the host object and the bundle.
  virtual Ref<BasicPdeInterface> makePanel(NSObject* hostInfo, NSBundle* bundle) = 0;

  Ref<NSBundle> theBundle;
};

template <class Panel>
class PdePlugin : public BasicPdePlugin {
 protected:
  Ref<BasicPdeInterface> makePanel(NSObject* hostInfo, NSBundle* bundle) override {
    Ref<Panel> panel(new Panel());
    return Ref<BasicPdeInterface>(panel->initWithCallback_andBundle(hostInfo, bundle));
  }
};

}  // namespace ZT_PDE_PREFIX
