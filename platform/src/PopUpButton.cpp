// Pop-up buttons and their menu items.
#include <AppKit/NSPopUpButton.h>

// Keeps a list of menu items and the index of the selected one, where -1 means no selection. Calls
// from code change only that index, and so do values arriving through setBindingValue. A choice by
// the user goes through userSelectItemAtIndex, which also passes the selection on to the bindings
// and then sends the action. Whatever adds or removes items must adjust the index so that it stays
// with its item.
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
  // The sign is tested before the cast, which would turn -1 into a huge index. The look-ups return
  // -1 for "not found", so itemWithTitle gives null then. The list still owns the returned item.
  return index >= 0 ? static_cast<NSMenuItem*>(items_->objectAtIndex(static_cast<NSUInteger>(index))) : nullptr;
}
// Gives the first match. A null title matches nothing, not even an item without a title.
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
    // Identity comes first, so a null o finds the first item that has no represented object.
    if (r == o || (r && o && r->isEqual(o))) return static_cast<NSInteger>(i);
  }
  return -1;
}
void NSPopUpButton::addItemWithTitle(NSString* title) {
  // Items of the same title stay side by side (two PPD choices may have the same text); the
  // look-ups by title find the first.
  items_->addObject(Ref<NSMenuItem>(new NSMenuItem(title ? Ref<NSString>(title) : NSString::string())));
  // The first item added to a button without a selection becomes the selected one.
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
  // Removing the selected item selects the first one left, or none if the list is now empty.
  // Removing an earlier item moves the index along: 2 becomes 1. The count is taken after the
  // removal.
  if (selected_ == index) selected_ = numberOfItems() > 0 ? 0 : -1;
  else if (selected_ > index) --selected_;
}
// An index out of range clears the selection. selectItemWithTitle relies on this, since an unknown
// title arrives here as -1.
void NSPopUpButton::selectItemAtIndex(NSInteger index) { selected_ = index >= 0 && index < numberOfItems() ? index : -1; }
void NSPopUpButton::selectItemWithTitle(NSString* title) { selectItemAtIndex(indexOfItemWithTitle(title)); }
// Unlike the selection by title, an unknown tag leaves the selection as it was and returns false.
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
// Returns -1 without a selection, which an item with the tag -1 would give as well.
NSInteger NSPopUpButton::selectedTag() const {
  NSMenuItem* item = selectedItem();
  return item ? item->tag() : -1;
}
Ref<NSString> NSPopUpButton::title() const { return titleOfSelectedItem(); }
void NSPopUpButton::setTitle(NSString* title) {
  if (!title) return;
  // A missing title is added first, so the selection that follows always finds an item.
  if (indexOfItemWithTitle(title) < 0) addItemWithTitle(title);
  selectItemWithTitle(title);
}

// Sends the one selection out in four forms, as a model may be bound to any of them. Without a
// represented object, selectedObject is sent as null.
void NSPopUpButton::pushSelection() {
  NSMenuItem* item = selectedItem();
  userChangedBinding("selectedIndex", NSNumber::numberWithInteger(selected_));
  userChangedBinding("selectedTag", NSNumber::numberWithInteger(selectedTag()));
  userChangedBinding("selectedValue", titleOfSelectedItem());
  userChangedBinding("selectedObject", item ? item->representedObject() : nullptr);
}

// Does nothing and returns false if the item or the button is disabled. Choosing the item already
// selected still notifies.
bool NSPopUpButton::userSelectItemAtIndex(NSInteger index) {
  NSMenuItem* item = itemAtIndex(index);
  if (!item || !item->isEnabled() || !isEnabled()) return false;
  // A binding or the action may drop the last outside reference to the button.
  Ref<NSPopUpButton> keep(this);
  selected_ = index;
  pushSelection();
  // Sent after the bindings, so that the action's target finds the bound values already updated.
  if (action()) sendAction_to(action(), target());
  return true;
}

// Takes a value from the model and does not push it back, which would start a loop. A null value
// for an index unboxes to 0 and selects the first item.
bool NSPopUpButton::setBindingValue(const std::string& binding, NSObject* value) {
  if (binding == "selectedIndex") { selectItemAtIndex(static_cast<NSInteger>(zplat::unboxInteger(value))); return true; }
  // Here an unknown tag clears the selection, so the button does not go on showing an item the
  // model has left.
  if (binding == "selectedTag") { if (!selectItemWithTag(static_cast<NSInteger>(zplat::unboxInteger(value)))) selected_ = -1; return true; }
  if (binding == "selectedValue") {
    // A number is matched by its text, so 12 selects the item titled "12". s keeps the converted
    // string alive during the look-up.
    Ref<NSObject> s = zplat::coerceToString(value);
    selectItemWithTitle(static_cast<NSString*>(s.get()));
    return true;
  }
  if (binding == "selectedObject") { selectItemAtIndex(indexOfItemWithRepresentedObject(value)); return true; }
  if (binding == "value") { selectItemAtIndex(static_cast<NSInteger>(zplat::unboxInteger(value))); return true; }
  return NSButton::setBindingValue(binding, value);
}
