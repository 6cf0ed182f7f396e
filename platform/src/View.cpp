// Views, controls, formatters and bindings.
#include <AppKit/AppKit.h>

NSString* const NSValueBinding = zplat::makeConstantString("value");
NSString* const NSEnabledBinding = zplat::makeConstantString("enabled");
NSString* const NSHiddenBinding = zplat::makeConstantString("hidden");
NSString* const NSTextColorBinding = zplat::makeConstantString("textColor");
NSString* const NSTitleBinding = zplat::makeConstantString("title");
NSString* const NSSelectedIndexBinding = zplat::makeConstantString("selectedIndex");
NSString* const NSSelectedTagBinding = zplat::makeConstantString("selectedTag");
NSString* const NSSelectedValueBinding = zplat::makeConstantString("selectedValue");
NSString* const NSSelectedObjectBinding = zplat::makeConstantString("selectedObject");
NSString* const NSEditableBinding = zplat::makeConstantString("editable");
NSString* const NSValueTransformerNameBindingOption = zplat::makeConstantString("NSValueTransformerName");

// ---- Bindings --------------------------------------------------------------------------------
namespace zplat {

// One binding of a view attribute to a model key. It observes the model (which it counts
// while bound) and writes the user's changes back.
class Binding : public NSObject {
  ZP_CLASS(Binding, NSObject)
  NSView* view = nullptr;
  std::string name;
  Ref<NSObject> model;
  std::string key;
  std::string transformer;
  bool pushing = false;

  Ref<NSObject> transform(NSObject* v) const {
    if (transformer == "NSNegateBoolean") return NSNumber::numberWithBool(!unboxBool(v));
    if (transformer == "NSIsNil") return NSNumber::numberWithBool(v == nullptr);
    if (transformer == "NSIsNotNil") return NSNumber::numberWithBool(v != nullptr);
    return v;
  }
  Ref<NSObject> reverse(NSObject* v) const {
    if (transformer == "NSNegateBoolean") return NSNumber::numberWithBool(!unboxBool(v));
    return v;
  }
  void refresh() {
    Ref<NSObject> v = model->valueForKey(key.c_str());
    view->setBindingValue(name, transform(v));
  }
  void observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary*, void*) override {
    if (!pushing) refresh();
  }
  void push(NSObject* v) {
    if (transformer == "NSIsNil" || transformer == "NSIsNotNil") return;  // one way
    pushing = true;
    model->setValue_forKey(reverse(v), key.c_str());
    pushing = false;
    refresh();  // the model may have adjusted the value
  }
  void detach() {
    if (model) model->removeObserver_forKeyPath(this, key.c_str());
    model = nullptr;
  }
};
ZP_IMPLEMENT_CLASS(Binding, "ZPBinding") {}

}  // namespace zplat

// ---- NSView ----------------------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSView, "NSView") {
  b.property("hidden", &NSView::isHidden, &NSView::setHidden);
  b.property("identifier", &NSView::identifier, &NSView::setIdentifier);
  b.property("tag", &NSView::tag, &NSView::setTag);
  b.selector("addSubview:");
  b.selector("setNeedsDisplay:");
}

NSView::NSView() : subviews_(NSMutableArray::array()) {}

NSView::~NSView() {
  for (auto& b : bindings_) b->detach();
  for (NSObject* o : *subviews_) static_cast<NSView*>(o)->superview_ = nullptr;
}

NSView* NSView::initWithFrame(NSRect frame) {
  frame_ = frame;
  return this;
}

void NSView::addSubview(NSView* view) {
  if (!view || view == this) return;
  Ref<NSView> keep(view);
  view->removeFromSuperview();
  subviews_->addObject(view);
  view->superview_ = this;
  view->setWindowRecursive(window_);
}

void NSView::removeFromSuperview() {
  if (!superview_) return;
  NSView* parent = superview_;
  superview_ = nullptr;
  setWindowRecursive(nullptr);
  parent->subviews_->removeObjectIdenticalTo(this);  // may free this view
}

void NSView::setWindowRecursive(NSWindow* window) {
  window_ = window;
  for (NSObject* o : *subviews_) static_cast<NSView*>(o)->setWindowRecursive(window);
  if (auto* tabs = ns_cast<NSTabView>(this))
    for (NSObject* o : *tabs->tabViewItems())
      if (NSView* v = static_cast<NSTabViewItem*>(o)->view()) v->setWindowRecursive(window);
}

NSView* NSView::viewWithTag(NSInteger tag) {
  if (tag_ == tag) return this;
  for (NSObject* o : *subviews_)
    if (NSView* v = static_cast<NSView*>(o)->viewWithTag(tag)) return v;
  return nullptr;
}

void NSView::setHidden(bool hidden) { hidden_ = hidden; }

void NSView::bind_toObject_withKeyPath_options(NSString* binding, NSObject* object, NSString* keyPath, NSDictionary* options) {
  if (!binding || !object || !keyPath) return;
  unbind(binding);
  Ref<zplat::Binding> b(new zplat::Binding());
  b->view = this;
  b->name = binding->utf8();
  b->model = object;
  b->key = keyPath->utf8();
  if (options)
    if (auto* t = ns_cast<NSString>(options->objectForKey(NSValueTransformerNameBindingOption))) b->transformer = t->utf8();
  object->addObserver_forKeyPath_options_context(b, b->key.c_str(), NSKeyValueObservingOptionNew, nullptr);
  bindings_.push_back(b);
  b->refresh();
}

void NSView::unbind(NSString* binding) {
  if (!binding) return;
  std::string name = binding->utf8();
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it)
    if ((*it)->name == name) {
      (*it)->detach();
      bindings_.erase(it);
      return;
    }
}

std::pair<NSObject*, std::string> NSView::infoForBinding(const std::string& binding) const {
  for (const auto& b : bindings_)
    if (b->name == binding) return {b->model.get(), b->key};
  return {nullptr, std::string()};
}

bool NSView::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "hidden") {
    setHidden(zplat::unboxBool(value));
    return true;
  }
  return false;
}

void NSView::userChangedBinding(const std::string& binding, NSObject* value) {
  for (const auto& b : bindings_)
    if (b->name == binding) {
      Ref<zplat::Binding> keep = b;
      keep->push(value);
      return;
    }
}

// ---- NSControl -------------------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSControl, "NSControl") {
  b.property("stringValue", &NSControl::stringValue, &NSControl::setStringValue);
  b.property("enabled", &NSControl::isEnabled, &NSControl::setEnabled);
  b.property("textColor", &NSControl::textColor, &NSControl::setTextColor);
  b.outlet("formatter", &NSControl::formatter_);
  b.selector("setTarget:");
  b.selector("setAction:");
  b.selector("setFormatter:");
}

Ref<NSString> NSControl::stringValue() const { return text_ ? text_ : NSString::string(); }
void NSControl::setStringValue(NSString* value) { text_ = value ? NSString::stringWithString(value) : nullptr; }

Ref<NSObject> NSControl::objectValue() const {
  Ref<NSString> text = stringValue();
  if (formatter_) {
    Ref<NSObject> obj;
    if (formatter_->getObjectValue_forString_errorDescription(&obj, text, nullptr)) return obj;
    return nullptr;
  }
  return text;
}

void NSControl::setObjectValue(NSObject* value) {
  if (formatter_) {
    if (Ref<NSString> s = formatter_->stringForObjectValue(value)) return setStringValue(s);
  }
  Ref<NSObject> s = zplat::coerceToString(value);
  setStringValue(static_cast<NSString*>(s.get()));
}

bool NSControl::sendAction_to(const char* action, NSObject* target) {
  if (!action || !target) return false;
  Ref<NSObject> keepTarget(target), keepSelf(this);
  return target->performSelector_withObject(action, this);
}

void NSControl::setFormatter(NSFormatter* formatter) { formatter_ = formatter; }

bool NSControl::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "enabled") { setEnabled(zplat::unboxBool(value)); return true; }
  if (binding == "textColor") { setTextColor(ns_cast<NSColor>(value)); return true; }
  if (binding == "value") { setObjectValue(value); return true; }
  return NSView::setBindingValue(binding, value);
}

// ---- Text fields -----------------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSTextField, "NSTextField") {
  b.property("editable", &NSTextField::isEditable, &NSTextField::setEditable);
  b.property("selectable", &NSTextField::isSelectable, &NSTextField::setSelectable);
  b.property("placeholderString", &NSTextField::placeholderString, &NSTextField::setPlaceholderString);
}
ZP_IMPLEMENT_CLASS(NSSecureTextField, "NSSecureTextField") {}

NSTextField::NSTextField() = default;
NSSecureTextField::NSSecureTextField() { setEditable(true); }

bool NSTextField::userEditText(NSString* text, std::string* why) {
  Ref<NSString> proposed = text ? Ref<NSString>(text) : NSString::string();
  if (NSFormatter* f = formatter()) {
    Ref<NSString> replacement, error;
    bool ok = f->isPartialStringValid_newEditingString_errorDescription(proposed, &replacement, &error);
    if (!ok) {
      if (why && error) *why = error->utf8();
      if (!replacement) return false;  // the field keeps what it had
    }
    if (replacement) proposed = replacement;
    if (!ok) {
      setStringValue(proposed);
      userChangedBinding("value", objectValue());
      return false;
    }
  }
  setStringValue(proposed);
  userChangedBinding("value", objectValue());
  return true;
}

bool NSTextField::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "editable") { setEditable(zplat::unboxBool(value)); return true; }
  return NSControl::setBindingValue(binding, value);
}

// ---- Buttons ---------------------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSButton, "NSButton") {
  b.property("title", &NSButton::title, &NSButton::setTitle);
  b.property("state", &NSButton::state, &NSButton::setState);
  b.property("buttonType", &NSButton::buttonType, &NSButton::setButtonType);
  b.selector("performClick:");
}

Ref<NSString> NSButton::title() const { return text_ ? text_ : NSString::string(); }
void NSButton::setTitle(NSString* title) { text_ = title ? NSString::stringWithString(title) : nullptr; }
Ref<NSString> NSButton::stringValue() const { return NSString::stringWithFormat("%ld", state_); }

void NSButton::performClick(NSObject*) {
  if (!isEnabled()) return;
  Ref<NSButton> keep(this);
  if (type_ == NSButtonTypeSwitch) {
    state_ = state_ == NSOnState ? NSOffState : NSOnState;
    userChangedBinding("value", NSNumber::numberWithInteger(state_));
  } else if (type_ == NSButtonTypeRadio) {
    state_ = NSOnState;
    if (NSView* parent = superview()) {
      Ref<NSArray> siblings = NSArray::arrayWithArray(parent->subviews());
      for (NSObject* o : *siblings) {
        auto* other = ns_cast<NSButton>(o);
        if (other && other != this && other->type_ == NSButtonTypeRadio && other->state_ == NSOnState &&
            std::string(other->action() ? other->action() : "") == std::string(action() ? action() : "")) {
          other->state_ = NSOffState;
          other->userChangedBinding("value", NSNumber::numberWithInteger(NSOffState));
        }
      }
    }
    userChangedBinding("value", NSNumber::numberWithInteger(state_));
  }
  if (action()) sendAction_to(action(), target());
}

bool NSButton::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "value") { state_ = zplat::unboxBool(value) ? NSOnState : NSOffState; return true; }
  if (binding == "title") {
    Ref<NSObject> s = zplat::coerceToString(value);
    setTitle(static_cast<NSString*>(s.get()));
    return true;
  }
  return NSControl::setBindingValue(binding, value);
}

// ---- Pop-up buttons --------------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSMenuItem, "NSMenuItem") {
  b.property("title", &NSMenuItem::title, &NSMenuItem::setTitle);
  b.property("tag", &NSMenuItem::tag, &NSMenuItem::setTag);
  b.property("representedObject", &NSMenuItem::representedObject, &NSMenuItem::setRepresentedObject);
  b.property("enabled", &NSMenuItem::isEnabled, &NSMenuItem::setEnabled);
}
ZP_IMPLEMENT_CLASS(NSPopUpButton, "NSPopUpButton") {
  b.property("indexOfSelectedItem", &NSPopUpButton::indexOfSelectedItem, &NSPopUpButton::selectItemAtIndex);
  b.selector("selectItemWithTitle:");
  b.selector("addItemWithTitle:");
  b.selector("removeAllItems");
  b.selector("itemWithTitle:");
}

NSPopUpButton::NSPopUpButton() : items_(NSMutableArray::array()) {}

NSMenuItem* NSPopUpButton::itemAtIndex(NSInteger index) const {
  return index >= 0 ? static_cast<NSMenuItem*>(items_->objectAtIndex(static_cast<NSUInteger>(index))) : nullptr;
}
NSInteger NSPopUpButton::indexOfItemWithTitle(NSString* title) const {
  for (NSUInteger i = 0; i < items_->count(); ++i) {
    NSString* t = static_cast<NSMenuItem*>(items_->objectAtIndex(i))->title();
    if (title && t && t->isEqualToString(title)) return static_cast<NSInteger>(i);
  }
  return -1;
}
NSMenuItem* NSPopUpButton::itemWithTitle(NSString* title) const { return itemAtIndex(indexOfItemWithTitle(title)); }
NSInteger NSPopUpButton::indexOfItemWithTag(NSInteger tag) const {
  for (NSUInteger i = 0; i < items_->count(); ++i)
    if (static_cast<NSMenuItem*>(items_->objectAtIndex(i))->tag() == tag) return static_cast<NSInteger>(i);
  return -1;
}
NSInteger NSPopUpButton::indexOfItemWithRepresentedObject(NSObject* o) const {
  for (NSUInteger i = 0; i < items_->count(); ++i) {
    NSObject* r = static_cast<NSMenuItem*>(items_->objectAtIndex(i))->representedObject();
    if (r == o || (r && o && r->isEqual(o))) return static_cast<NSInteger>(i);
  }
  return -1;
}
void NSPopUpButton::addItemWithTitle(NSString* title) {
  // Items of the same title stay side by side (two PPD choices may have the same text); the
  // look-ups by title find the first.
  items_->addObject(Ref<NSMenuItem>(new NSMenuItem(title ? Ref<NSString>(title) : NSString::string())));
  if (selected_ < 0) selected_ = 0;
}
void NSPopUpButton::addItemsWithTitles(NSArray* titles) {
  if (titles)
    for (NSObject* t : *titles)
      if (auto* s = ns_cast<NSString>(t)) addItemWithTitle(s);
}
void NSPopUpButton::insertItemWithTitle_atIndex(NSString* title, NSInteger index) {
  items_->insertObject_atIndex(Ref<NSMenuItem>(new NSMenuItem(title ? Ref<NSString>(title) : NSString::string())),
                               static_cast<NSUInteger>(std::max<NSInteger>(0, index)));
  if (selected_ < 0) selected_ = 0;
  else if (index <= selected_) ++selected_;
}
void NSPopUpButton::removeAllItems() {
  items_->removeAllObjects();
  selected_ = -1;
}
void NSPopUpButton::removeItemAtIndex(NSInteger index) {
  if (index < 0 || index >= numberOfItems()) return;
  items_->removeObjectAtIndex(static_cast<NSUInteger>(index));
  if (selected_ == index) selected_ = numberOfItems() > 0 ? 0 : -1;
  else if (selected_ > index) --selected_;
}
void NSPopUpButton::selectItemAtIndex(NSInteger index) { selected_ = index >= 0 && index < numberOfItems() ? index : -1; }
void NSPopUpButton::selectItemWithTitle(NSString* title) { selectItemAtIndex(indexOfItemWithTitle(title)); }
bool NSPopUpButton::selectItemWithTag(NSInteger tag) {
  NSInteger i = indexOfItemWithTag(tag);
  if (i < 0) return false;
  selected_ = i;
  return true;
}
void NSPopUpButton::selectItem(NSMenuItem* item) { selectItemAtIndex(item ? static_cast<NSInteger>(items_->indexOfObjectIdenticalTo(item)) : -1); }
Ref<NSString> NSPopUpButton::titleOfSelectedItem() const {
  NSMenuItem* item = selectedItem();
  return item && item->title() ? Ref<NSString>(item->title()) : NSString::string();
}
NSInteger NSPopUpButton::selectedTag() const {
  NSMenuItem* item = selectedItem();
  return item ? item->tag() : -1;
}
Ref<NSString> NSPopUpButton::title() const { return titleOfSelectedItem(); }
void NSPopUpButton::setTitle(NSString* title) {
  if (!title) return;
  if (indexOfItemWithTitle(title) < 0) addItemWithTitle(title);
  selectItemWithTitle(title);
}

void NSPopUpButton::pushSelection() {
  NSMenuItem* item = selectedItem();
  userChangedBinding("selectedIndex", NSNumber::numberWithInteger(selected_));
  userChangedBinding("selectedTag", NSNumber::numberWithInteger(selectedTag()));
  userChangedBinding("selectedValue", titleOfSelectedItem());
  userChangedBinding("selectedObject", item ? item->representedObject() : nullptr);
}

bool NSPopUpButton::userSelectItemAtIndex(NSInteger index) {
  NSMenuItem* item = itemAtIndex(index);
  if (!item || !item->isEnabled() || !isEnabled()) return false;
  Ref<NSPopUpButton> keep(this);
  selected_ = index;
  pushSelection();
  if (action()) sendAction_to(action(), target());
  return true;
}

bool NSPopUpButton::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "selectedIndex") { selectItemAtIndex(static_cast<NSInteger>(zplat::unboxInteger(value))); return true; }
  if (binding == "selectedTag") { if (!selectItemWithTag(static_cast<NSInteger>(zplat::unboxInteger(value)))) selected_ = -1; return true; }
  if (binding == "selectedValue") {
    Ref<NSObject> s = zplat::coerceToString(value);
    selectItemWithTitle(static_cast<NSString*>(s.get()));
    return true;
  }
  if (binding == "selectedObject") { selectItemAtIndex(indexOfItemWithRepresentedObject(value)); return true; }
  if (binding == "value") { selectItemAtIndex(static_cast<NSInteger>(zplat::unboxInteger(value))); return true; }
  return NSButton::setBindingValue(binding, value);
}

// ---- Tables ----------------------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSTableHeaderCell, "NSTableHeaderCell") {
  b.property("stringValue", &NSTableHeaderCell::stringValue, &NSTableHeaderCell::setStringValue);
}
ZP_IMPLEMENT_CLASS(NSTableColumn, "NSTableColumn") {
  b.property("identifier", &NSTableColumn::identifier, &NSTableColumn::setIdentifier);
  b.readonlyProperty("headerCell", &NSTableColumn::headerCell);
}
ZP_IMPLEMENT_CLASS(NSTableView, "NSTableView") { b.selector("tableColumns"); }

NSTableColumn::NSTableColumn() : header_(new NSTableHeaderCell()) {}
NSTableView::NSTableView() : columns_(NSMutableArray::array()) {}
void NSTableView::addTableColumn(NSTableColumn* column) { columns_->addObject(column); }
void NSTableView::removeTableColumn(NSTableColumn* column) { columns_->removeObjectIdenticalTo(column); }
NSTableColumn* NSTableView::tableColumnWithIdentifier(NSString* identifier) const {
  for (NSObject* o : *columns_) {
    auto* c = static_cast<NSTableColumn*>(o);
    if (c->identifier() && c->identifier()->isEqualToString(identifier)) return c;
  }
  return nullptr;
}

// ---- Tab views -------------------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSTabViewItem, "NSTabViewItem") {
  b.property("label", &NSTabViewItem::label, &NSTabViewItem::setLabel);
  b.property("identifier", &NSTabViewItem::identifier, &NSTabViewItem::setIdentifier);
  b.property("view", &NSTabViewItem::view, &NSTabViewItem::setView);
}
ZP_IMPLEMENT_CLASS(NSTabView, "NSTabView") {
  b.selector("tabViewItems");
  b.selector("selectTabViewItemAtIndex:");
}

void NSTabViewItem::setView(NSView* view) {
  view_ = view;
  if (view && tabView_) view->setWindowRecursive(tabView_->window());
}

NSTabView::NSTabView() : items_(NSMutableArray::array()) {}
NSTabView::~NSTabView() {
  for (NSObject* o : *items_) static_cast<NSTabViewItem*>(o)->tabView_ = nullptr;
}
NSTabViewItem* NSTabView::tabViewItemAtIndex(NSInteger index) const {
  return index >= 0 ? static_cast<NSTabViewItem*>(items_->objectAtIndex(static_cast<NSUInteger>(index))) : nullptr;
}
void NSTabView::addTabViewItem(NSTabViewItem* item) {
  if (!item) return;
  items_->addObject(item);
  item->tabView_ = this;
  if (item->view()) item->view()->setWindowRecursive(window());
  if (selected_ < 0) selected_ = 0;
}
void NSTabView::removeTabViewItem(NSTabViewItem* item) {
  NSInteger i = indexOfTabViewItem(item);
  if (i < 0) return;
  item->tabView_ = nullptr;
  items_->removeObjectAtIndex(static_cast<NSUInteger>(i));
  if (selected_ >= numberOfTabViewItems()) selected_ = numberOfTabViewItems() - 1;
}
NSInteger NSTabView::indexOfTabViewItem(NSTabViewItem* item) const {
  NSUInteger i = items_->indexOfObjectIdenticalTo(item);
  return i == static_cast<NSUInteger>(NSNotFound) ? -1 : static_cast<NSInteger>(i);
}
void NSTabView::selectTabViewItemAtIndex(NSInteger index) {
  if (index >= 0 && index < numberOfTabViewItems()) {
    selected_ = index;
    userChangedBinding("selectedIndex", NSNumber::numberWithInteger(index));
  }
}
void NSTabView::selectTabViewItem(NSTabViewItem* item) { selectTabViewItemAtIndex(indexOfTabViewItem(item)); }
bool NSTabView::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "selectedIndex") {
    NSInteger i = static_cast<NSInteger>(zplat::unboxInteger(value));
    if (i >= 0 && i < numberOfTabViewItems()) selected_ = i;
    return true;
  }
  return NSView::setBindingValue(binding, value);
}

// ---- Boxes and formatters --------------------------------------------------------------------
ZP_IMPLEMENT_CLASS(NSBox, "NSBox") { b.property("title", &NSBox::title, &NSBox::setTitle); }
bool NSBox::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "title") {
    Ref<NSObject> s = zplat::coerceToString(value);
    setTitle(static_cast<NSString*>(s.get()));
    return true;
  }
  return NSView::setBindingValue(binding, value);
}

ZP_IMPLEMENT_CLASS(NSFormatter, "NSFormatter") {
  b.selector("stringForObjectValue:");
  b.selector("getObjectValue:forString:errorDescription:");
  b.selector("isPartialStringValid:newEditingString:errorDescription:");
}
Ref<NSString> NSFormatter::stringForObjectValue(NSObject*) { return nullptr; }
bool NSFormatter::getObjectValue_forString_errorDescription(Ref<NSObject>* obj, NSString* string, Ref<NSString>*) {
  if (obj) *obj = string ? NSString::stringWithString(string) : nullptr;
  return true;
}
bool NSFormatter::isPartialStringValid_newEditingString_errorDescription(NSString*, Ref<NSString>*, Ref<NSString>*) {
  return true;
}
