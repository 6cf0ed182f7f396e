// Print-dialog extension protocols: plug-in, panel and the host callback.
#pragma once

#include <AppKit/AppKit.h>
#include <ApplicationServices/ApplicationServices.h>

#include <cups/ppd.h>

class NSView;

// The type identifier of the general print dialog's panels.
extern NSString* const kGeneralPrintDialogTypeIDStr;  // "BDB091F4-E57F-11D3-B5CC-0050E4603277"

// The object a bundle's principal class makes: the host calls initWithBundle once, then asks
// for panels.
class PDEPlugIn : public NSObject {
  ZP_CLASS(PDEPlugIn, NSObject)
  virtual bool initWithBundle(NSBundle* bundle) = 0;
  // The panels of the given type; nil is allowed (no panels).
  virtual Ref<NSArray> PDEPanelsForType_withHostInfo(NSString* pdeType, NSObject* hostInfo) = 0;
};

// One panel of the print dialog. Borrowed results stay owned by the panel.
class PDEPanel : public NSObject {
  ZP_CLASS(PDEPanel, NSObject)
  virtual NSView* panelView() = 0;
  virtual NSString* panelName() = 0;
  virtual NSString* panelKind() = 0;
  virtual NSArray* supportedPPDOptionKeys() { return nullptr; }
  virtual void willShow() {}
  virtual bool shouldHide() { return true; }
  virtual bool shouldPrint() { return true; }
  virtual bool shouldShowHelp() { return true; }
  virtual void PPDOptionKeyValueDidChange_ppdChoice(NSString* option, NSString* choice) { (void)option; (void)choice; }
  // A panel that sets *error hands one counted reference to the host.
  virtual bool restoreValuesAndReturnError(NSError** error) = 0;
  virtual bool saveValuesAndReturnError(NSError** error) = 0;
  // Title -> value lines, with the display order under "Summary Display Order"; nil for none.
  virtual Ref<NSDictionary> summaryInfo() { return nullptr; }
};

extern NSString* const SUMMARY_DISPLAY_ORDER;  // "Summary Display Order"

// What the host lends a panel (passed as the hostInfo of PDEPanelsForType_withHostInfo).
class PDEPluginCallback : public NSObject {
  ZP_CLASS(PDEPluginCallback, NSObject)
  virtual ppd_file_t* ppdFile() = 0;          // may be null
  virtual PMPrintSettings printSettings() = 0; // may be null
  virtual ::PMPrinter PMPrinter() = 0;
};
