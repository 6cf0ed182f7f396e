/*
 * Translates the texts of a panel's controls in place and ties pop-ups to PPD options.
 * localizeAllControls walks down the view tree, choosing the treatment by each view's class, and
 * the lookups go through Localized, which reads the current bundle and table; setBundle and setPPD
 * therefore belong before it. Pop-ups filled from the PPD are also entered in a registry, through
 * which they can later be found, set or enabled by keyword.
 */
#include "BasicPdeView.h"

#include "PPDKeywords.h"
#include "PlatformUtilities.h"
#include "ZTVMTRLocalization.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(BasicPdeView, ZT_PDE_CLASS_NAME("BasicPdeView")) {}

NSView* BasicPdeView::initWithFrame(NSRect frame) {
  if (NSView::initWithFrame(frame) == nullptr) return nullptr;
  thisBundle = nullptr;
  ppd = nullptr;
  ppdDictionary = nullptr;
  localizedFileName = nullptr;
  return this;
}

void BasicPdeView::setBundle(NSBundle* bundle) { thisBundle = bundle; }

void BasicPdeView::setPPD(ppd_file_t* newPPD) {
  ppd = newPPD;
  // Made even for a null PPD, so the registry exists after any call; bindings made under an
  // earlier PPD are dropped.
  ppdDictionary = NSMutableDictionary::dictionary();
  if (ppd == nullptr) return;
  if (Ref<NSString> index = CopyPPDAttribute(ppd, zt::ppdkw::kZTLocalizableFileIndex)) {
    localizedFileName = NSString::stringWithFormat("Localizable%@", index.get());
  }
}

// The text shown is itself the key, so localising is meant to run once per control: a second pass
// would look up the translation as if it were a key.
Ref<NSString> BasicPdeView::Localized(NSString* text) {
  return ztvmtrLocalizedStringForKey_value_table(thisBundle, text, nullptr, localizedFileName);
}

// ---- Localising the interface ---------------------------------------------------------------

void BasicPdeView::localizeTextField(NSTextField* field) {
  if (field != nullptr) field->setStringValue(Localized(field->stringValue()));
}

void BasicPdeView::localizeButton(NSButton* button) {
  if (button != nullptr) button->setTitle(Localized(button->title()));
}

void BasicPdeView::localizePopup(NSPopUpButton* popup) {
  if (popup == nullptr) return;
  for (NSObject* object : *popup->itemArray()) {
    // Only the title changes; a represented object, such as the PPD choice stored by
    // localizePPDPopup_withKeyword, stays with its item.
    if (NSMenuItem* item = ns_cast<NSMenuItem>(object)) item->setTitle(Localized(item->title()));
  }
}

void BasicPdeView::localizeTableView(NSTableView* table) {
  if (table == nullptr) return;
  for (NSObject* object : *table->tableColumns()) {
    NSTableColumn* column = ns_cast<NSTableColumn>(object);
    if (column != nullptr && column->headerCell() != nullptr) {
      column->headerCell()->setStringValue(Localized(column->headerCell()->stringValue()));
    }
  }
}

void BasicPdeView::localizeTabView(NSTabView* tabs) {
  if (tabs == nullptr) return;
  for (NSObject* object : *tabs->tabViewItems()) {
    NSTabViewItem* item = ns_cast<NSTabViewItem>(object);
    if (item == nullptr) continue;
    item->setLabel(Localized(item->label()));
    // A tab view has just the selected tab's content among its subviews, so the content is reached
    // through the items; otherwise the hidden tabs would stay untranslated.
    localizeControl(item->view());
  }
}

void BasicPdeView::localizeGeneralControl(NSObject* object) {
  if (object == nullptr || !object->respondsToSelector("setTitle:")) return;
  // Key-value coding reads and writes the title because the static type offers no accessor for it;
  // a title that is not a string is left alone.
  Ref<NSObject> title = object->valueForKey("title");
  if (NSString* text = ns_cast<NSString>(title)) object->setValue_forKey(Localized(text), "title");
}

void BasicPdeView::localizeWindowTitle(NSView* view) {
  // Until the view sits in a window there is no title to change, so this has no effect if called
  // too early.
  if (view == nullptr || view->window() == nullptr) return;
  NSWindow* window = view->window();
  window->setTitle(Localized(window->title()));
}

// The exact class test is what makes each static_cast valid. It also sends subclasses to the last
// branch: an NSSecureTextField is not treated as an NSTextField, so its string value is left as it
// is.
void BasicPdeView::localizeControl(NSView* view) {
  if (view == nullptr) return;
  if (view->isMemberOfClass(NSPopUpButton::klass())) {
    localizePopup(static_cast<NSPopUpButton*>(view));
  } else if (view->isMemberOfClass(NSTextField::klass())) {
    // An editable field holds what the user typed, not a key.
    NSTextField* field = static_cast<NSTextField*>(view);
    if (!field->isEditable()) localizeTextField(field);
  } else if (view->isMemberOfClass(NSButton::klass())) {
    localizeButton(static_cast<NSButton*>(view));
  } else if (view->isMemberOfClass(NSTableView::klass())) {
    localizeTableView(static_cast<NSTableView*>(view));
  } else if (view->isMemberOfClass(NSTabView::klass())) {
    localizeTabView(static_cast<NSTabView*>(view));
  } else {
    localizeGeneralControl(view);
    // Walks a copy of the list, so that the loop stays steady should a new title make a view
    // change its subviews.
    Ref<NSArray> subviews = NSArray::arrayWithArray(view->subviews());
    for (NSObject* subview : *subviews) localizeControl(ns_cast<NSView>(subview));
  }
}

void BasicPdeView::localizeAllControls() {
  localizeWindowTitle(this);
  Ref<NSArray> subviews = NSArray::arrayWithArray(this->subviews());
  for (NSObject* subview : *subviews) localizeControl(ns_cast<NSView>(subview));
}

// ---- PPD-bound controls ---------------------------------------------------------------------

void BasicPdeView::localizePPDTextField_withKeyword(NSTextField* field, const char* keyword) {
  if (ppd == nullptr || field == nullptr || keyword == nullptr) return;
  const ppd_option_t* option = ppdFindOption(ppd, keyword);
  if (option == nullptr) return;
  // Text that is not valid UTF-8 gives no string, and the field then keeps what it had.
  if (Ref<NSString> text = CFStringCreateWithCString(kCFAllocatorDefault, option->text, kCFStringEncodingUTF8)) {
    field->setStringValue(text);
  }
}

void BasicPdeView::localizePPDPopup_withKeyword(NSPopUpButton* popup, const char* keyword) {
  if (ppd == nullptr || popup == nullptr || keyword == nullptr) return;
  // Registration comes before the option lookup, so the keyword leads to this pop-up even when the
  // PPD has no such option. Registering another pop-up under the same keyword replaces this one.
  if (Ref<NSString> key = CFStringCreateWithCString(kCFAllocatorDefault, keyword, kCFStringEncodingASCII)) {
    ppdDictionary->setObject_forKey(popup, key);
  }
  const ppd_option_t* option = ppdFindOption(ppd, keyword);
  if (option == nullptr) return;
  // Emptied only once the option is known; without it the items from the interface file remain.
  popup->removeAllItems();
  for (int i = 0; i < option->num_choices; ++i) {
    const ppd_choice_t& choice = option->choices[i];
    Ref<NSString> title = CFStringCreateWithCString(kCFAllocatorDefault, choice.text, kCFStringEncodingUTF8);
    // Menu titles are unique: of choices with the same text, the first keeps the item and names it.
    if (title == nullptr || popup->itemWithTitle(title) != nullptr) continue;
    popup->addItemWithTitle(title);
    if (NSMenuItem* item = popup->itemWithTitle(title)) {
      // The title is for the user, the represented object for the PPD: a choice "A4" with the text
      // "A4 (210 x 297 mm)" shows the latter and carries "A4".
      item->setRepresentedObject(CFStringCreateWithCString(kCFAllocatorDefault, choice.choice, kCFStringEncodingASCII));
    }
  }
}

// Both types are matched by exact class, and other controls are ignored. A text field just
// receives its text; only the pop-up branch enters the registry.
void BasicPdeView::localizePPDControl_withKeyword(NSObject* control, const char* keyword) {
  if (control == nullptr) return;
  if (control->isMemberOfClass(NSPopUpButton::klass())) {
    localizePPDPopup_withKeyword(static_cast<NSPopUpButton*>(control), keyword);
  } else if (control->isMemberOfClass(NSTextField::klass())) {
    localizePPDTextField_withKeyword(static_cast<NSTextField*>(control), keyword);
  }
}

// Searches the registry by object identity. A control registered under two keywords yields
// whichever entry comes first, so callers should not depend on which.
NSString* BasicPdeView::ppdKeywordForObject(NSObject* control) {
  if (ppdDictionary == nullptr || control == nullptr) return nullptr;
  for (const auto& [key, value] : ppdDictionary->entries()) {
    if (value.get() == control) return key;
  }
  return nullptr;
}

void BasicPdeView::setValue_forPPDKeyword(NSString* value, NSString* keyword) {
  NSObject* control = ppdDictionary && keyword ? ppdDictionary->objectForKey(keyword) : nullptr;
  if (control == nullptr) return;
  if (NSPopUpButton* popup = ns_cast<NSPopUpButton>(control); popup && control->respondsToSelector("selectItemWithTitle:")) {
    // Selection goes by the visible title, so value has to be the choice's text, not its PPD
    // keyword.
    popup->selectItemWithTitle(value);
  } else if (control->respondsToSelector("setTitle:")) {
    control->setValue_forKey(value, "title");
  }
}

void BasicPdeView::setEnabled_forPPDKeyword(bool enabled, NSString* keyword) {
  // Before setPPD, or for an unregistered keyword, this is null and nothing is changed.
  NSObject* control = ppdDictionary && keyword ? ppdDictionary->objectForKey(keyword) : nullptr;
  if (NSControl* c = ns_cast<NSControl>(control)) c->setEnabled(enabled);
}

}  // namespace ZT_PDE_PREFIX
