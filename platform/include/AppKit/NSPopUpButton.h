// Pop-up buttons and their menu items.
#pragma once

#include <AppKit/NSButton.h>

#include <string>

class NSMenuItem : public NSObject {
  ZP_CLASS(NSMenuItem, NSObject)
  NSMenuItem() = default;
  explicit NSMenuItem(NSString* title) : title_(title) {}
  NSString* title() const { return title_.get(); }
  void setTitle(NSString* title) { title_ = title; }
  NSObject* representedObject() const { return represented_.get(); }
  void setRepresentedObject(NSObject* o) { represented_ = o; }
  NSInteger tag() const { return tag_; }
  void setTag(NSInteger tag) { tag_ = tag; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }

 private:
  Ref<NSString> title_;
  Ref<NSObject> represented_;
  NSInteger tag_ = 0;
  bool enabled_ = true;
};

class NSPopUpButton : public NSButton {
  ZP_CLASS(NSPopUpButton, NSButton)
  NSArray* itemArray() const { return items_.get(); }
  NSInteger numberOfItems() const { return static_cast<NSInteger>(items_->count()); }
  NSMenuItem* itemAtIndex(NSInteger index) const;
  NSMenuItem* itemWithTitle(NSString* title) const;  // the first with that title
  NSInteger indexOfItemWithTitle(NSString* title) const;  // -1 when none
  NSInteger indexOfItemWithTag(NSInteger tag) const;
  NSInteger indexOfItemWithRepresentedObject(NSObject* o) const;
  void addItemWithTitle(NSString* title);
  void addItemsWithTitles(NSArray* titles);
  void insertItemWithTitle_atIndex(NSString* title, NSInteger index);
  void removeAllItems();
  void removeItemAtIndex(NSInteger index);
  void selectItemAtIndex(NSInteger index);  // -1 selects nothing
  void selectItemWithTitle(NSString* title);
  bool selectItemWithTag(NSInteger tag);
  void selectItem(NSMenuItem* item);
  NSInteger indexOfSelectedItem() const { return selected_; }
  NSMenuItem* selectedItem() const { return itemAtIndex(selected_); }
  Ref<NSString> titleOfSelectedItem() const;
  NSInteger selectedTag() const;
  // The title of the selected item. Setting it selects the item with that title, adding one
  // when there is none (as on the platform).
  Ref<NSString> title() const override;
  void setTitle(NSString* title) override;
  Ref<NSString> stringValue() const override { return titleOfSelectedItem(); }
  // The user chooses an item: bindings learn it, then the action is sent. False when the
  // index names no enabled item.
  bool userSelectItemAtIndex(NSInteger index);
  void performClick(NSObject*) override {}
  bool setBindingValue(const std::string& binding, NSObject* value) override;

  NSPopUpButton();

 private:
  void pushSelection();
  Ref<NSMutableArray> items_;
  NSInteger selected_ = -1;
};
