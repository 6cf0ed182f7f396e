// The print-dialog protocol classes, and the host's side: its callback and loading a bundle's panels.
#include <PrintDialog/PDEPluginInterface.h>
#include <zplat/PDEPluginInterface.h>

// Describes the print-dialog classes to the run-time system and loads panels from a plug-in
// bundle. Loading goes from bundle to principal class to plug-in object, which must accept
// initWithBundle before it is asked for panels. The host callback passed in goes on to the plug-in
// with that request.
ZP_IMPLEMENT_CLASS(PDEPlugIn, "PDEPlugIn") {
  b.selector("initWithBundle:");
  b.selector("PDEPanelsForType:withHostInfo:");
}
ZP_IMPLEMENT_CLASS(PDEPanel, "PDEPanel") {
  // These are registered by name alone, so respondsToSelector knows them, but
  // performSelector_withObject finds no action for them.
  for (const char* s : {"panelView", "panelName", "panelKind", "supportedPPDOptionKeys", "willShow", "shouldHide",
                        "shouldPrint", "shouldShowHelp", "PPDOptionKeyValueDidChange:ppdChoice:",
                        "restoreValuesAndReturnError:", "saveValuesAndReturnError:", "summaryInfo"})
    b.selector(s);
}
ZP_IMPLEMENT_CLASS(zplat::HostCallback, "ZPHostCallback") {}
ZP_IMPLEMENT_CLASS(PDEPluginCallback, "PDEPluginCallback") {
  b.selector("ppdFile");
  b.selector("printSettings");
  b.selector("PMPrinter");
}

NSString* const kGeneralPrintDialogTypeIDStr = zplat::makeConstantString("BDB091F4-E57F-11D3-B5CC-0050E4603277");
NSString* const SUMMARY_DISPLAY_ORDER = zplat::makeConstantString("Summary Display Order");

namespace zplat {

HostCallback::HostCallback() : settings(PMPrintSettingsCreate()) {}

// Appends to panels and leaves what is already there. On failure it returns false with panels
// untouched, and the reason goes to error unless that is null. A plug-in that returns no list
// still counts as loaded, so true does not promise a panel.
bool loadPrintDialogPanels(const std::string& bundlePath, PDEPluginCallback* host, std::vector<Ref<PDEPanel>>& panels,
                           std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  NSBundle* bundle = NSBundle::bundleWithPath(NSString::stringWithUTF8(bundlePath));
  if (!bundle) return fail(bundlePath + " is no plug-in bundle (no Contents/Info.plist)");
  if (!bundle->load()) return fail("cannot load " + bundlePath);
  Class cls = bundle->principalClass();
  Ref<NSObject> obj = cls ? cls->createInstance() : nullptr;
  // Covers a missing class, a failed creation and an object of another class with one test, since
  // each ends as a null plugin.
  auto* plugin = ns_cast<PDEPlugIn>(obj);
  if (!plugin) return fail(bundlePath + " has no print-dialog plug-in class");
  if (!plugin->initWithBundle(bundle)) return fail(bundlePath + " refused to start");
  Ref<NSArray> list = plugin->PDEPanelsForType_withHostInfo(kGeneralPrintDialogTypeIDStr, host);
  if (list)
    for (NSObject* o : *list)
      if (auto* p = ns_cast<PDEPanel>(o)) panels.emplace_back(p);
  return true;
}

}  // namespace zplat
