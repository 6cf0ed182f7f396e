// The panel base: the print dialog's panel operations with the defaults that a panel inherits, and
// the context every panel starts from (its bundle, the host object, the PPD, the string table).
#pragma once

#include <PrintDialog/PDEPluginInterface.h>

#include <functional>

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
  // What both panels do alike, each at its own step.

  // The job's print settings from the host, or null.
  PMPrintSettings printSettings() const;
  // The printer's encoding of the texts in the print settings and of the scrambled passwords.
  CFStringEncoding ticketEncoding() const;

  // What panelView() does until it has a view: loads the interface file named by the PPD attribute
  // that begins with keyword (when it names a file of this bundle, never a path elsewhere; a name
  // that is refused is logged), else defaultName, with the panel as its owner. `connect` tells
  // whether the file connected the panel's controller, and readies it. Then topLevelObjs keeps the
  // file's objects, the help book is registered and the result is true. Otherwise nothing of the
  // file stays (the next call tries again) and the result is false. *fileName gets the name tried.
  bool loadInterfaceFile(const char* keyword, NSString* defaultName, const std::function<bool()>& connect,
                         Ref<NSString>* fileName = nullptr);
  // On system 10.6.x first drops the user's stale help cache entry of the bundle; then, on every
  // system, registers the bundle's help book.
  void registerHelpBook() const;

  // A summary being built: each line a title with its value, in display order, which the
  // dictionary holds under SUMMARY_DISPLAY_ORDER once finished.
  class SummaryLines {
   public:
    SummaryLines();
    // False when a container could not be made; the summary is then none.
    explicit operator bool() const { return info_ != nullptr && order_ != nullptr; }
    void add(NSString* title, NSString* value);
    Ref<NSDictionary> finish();

   private:
    Ref<NSMutableDictionary> info_;
    Ref<NSMutableArray> order_;
  };

  Ref<NSBundle> pluginBundle;                        // the deliverable's own bundle
  Ref<PDEPluginCallback> pdePluginCallbackObject;    // the host object given at creation
  Ref<NSString> thePDEName;                          // the panel title, set on first use
  ppd_file_t* ppd = nullptr;                         // the printer's PPD, not owned; may be null
  Ref<NSString> localizedFileName;                   // printer-specific string table, or nil
  Ref<NSMutableArray> topLevelObjs;                  // the interface file's objects, once loaded

 private:
  Ref<NSString> interfaceFileName(const char* keyword, NSString* defaultName) const;
};

}  // namespace ZT_PDE_PREFIX
