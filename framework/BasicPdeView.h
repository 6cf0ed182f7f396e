// The view at the root of each panel's interface. Its controls hold localisation keys until
// localizeAllControls replaces every text by the string found under it (printer-specific table
// first, then the default table). It can also fill pop-ups and fields from PPD options and keep a
// registry from PPD option keyword to control.
#pragma once

#include <AppKit/AppKit.h>
#include <cups/ppd.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

class BasicPdeView : public NSView {
  ZP_CLASS(BasicPdeView, NSView)

  NSView* initWithFrame(NSRect frame) override;

  // The bundle whose string tables the view uses.
  void setBundle(NSBundle* bundle);
  // Keeps the PPD (not owned), starts an empty keyword registry, and takes the printer-specific
  // table "Localizable<ZTLocalizableFileIndex>" when the PPD names one.
  void setPPD(ppd_file_t* ppd);

  // Each replaces the text it reads by the localised string under that text.
  void localizeTextField(NSTextField* field);      // its string value
  void localizeButton(NSButton* button);           // its title
  void localizePopup(NSPopUpButton* popup);        // every item's title
  void localizeTableView(NSTableView* table);      // every column's header
  void localizeTabView(NSTabView* tabs);           // every tab's label, then the tab's content
  void localizeGeneralControl(NSObject* object);   // its title, when it has a settable one
  void localizeWindowTitle(NSView* view);          // the title of the view's window
  // By exact class: pop-up, non-editable text field (editable ones are left alone), button, table,
  // tab view; anything else through localizeGeneralControl and then each of its subviews.
  void localizeControl(NSView* view);
  // The window title, then every direct subview through localizeControl.
  void localizeAllControls();

  // PPD-bound controls; nothing without a PPD or for a keyword that names no option.
  void localizePPDTextField_withKeyword(NSTextField* field, const char* keyword);
  void localizePPDPopup_withKeyword(NSPopUpButton* popup, const char* keyword);
  void localizePPDControl_withKeyword(NSObject* control, const char* keyword);
  // A keyword under which the control is registered, or nil.
  NSString* ppdKeywordForObject(NSObject* control);
  void setValue_forPPDKeyword(NSString* value, NSString* keyword);
  void setEnabled_forPPDKeyword(bool enabled, NSString* keyword);

 private:
  // The localised string under text, with the bundle and table as they are now.
  Ref<NSString> Localized(NSString* text);

  Ref<NSBundle> thisBundle;
  ppd_file_t* ppd = nullptr;
  Ref<NSMutableDictionary> ppdDictionary;
  Ref<NSString> localizedFileName;
};

}  // namespace ZT_PDE_PREFIX
