// Tab views and their items.
#pragma once

#include <AppKit/NSView.h>

#include <string>

// Keeps an ordered list of tab items and the position of the chosen one. Each item counts its
// label, identifier and view, and points back to its tab view without counting it, so ownership
// runs one way.
class NSTabView;
class NSTabViewItem : public NSObject {
  ZP_CLASS(NSTabViewItem, NSObject)
  NSTabViewItem() = default;
  NSString* label() const { return label_.get(); }
  void setLabel(NSString* label) { label_ = label; }
  NSObject* identifier() const { return identifier_.get(); }
  void setIdentifier(NSObject* identifier) { identifier_ = identifier; }
  NSView* view() const { return view_.get(); }
  void setView(NSView* view);
  NSTabView* tabView() const { return tabView_; }

 private:
  friend class NSTabView;
  Ref<NSString> label_;
  Ref<NSObject> identifier_;
  Ref<NSView> view_;
  // Not counted, since a counted pointer back to the owner of the list would form a cycle. Written
  // through the friend declaration, as there is no public setter.
  NSTabView* tabView_ = nullptr;
};

// The items' views are not subviews of the tab view (as on the platform); zplat's walkers
// visit them through tabViewItems.
class NSTabView : public NSView {
  ZP_CLASS(NSTabView, NSView)
  NSTabView();
  ~NSTabView() override;
  NSArray* tabViewItems() const { return items_.get(); }
  NSInteger numberOfTabViewItems() const { return static_cast<NSInteger>(items_->count()); }
  NSTabViewItem* tabViewItemAtIndex(NSInteger index) const;
  void addTabViewItem(NSTabViewItem* item);
  void removeTabViewItem(NSTabViewItem* item);
  NSInteger indexOfTabViewItem(NSTabViewItem* item) const;
  void selectTabViewItemAtIndex(NSInteger index);
  void selectTabViewItem(NSTabViewItem* item);
  NSTabViewItem* selectedTabViewItem() const { return tabViewItemAtIndex(selected_); }
  bool setBindingValue(const std::string& binding, NSObject* value) override;
  void setWindowRecursive(NSWindow* window) override;

 private:
  Ref<NSMutableArray> items_;
  // A position in items_, with -1 for no choice. Positions shift when an earlier item goes: if 2
  // is chosen and item 0 is removed, the same item is then at 1.
  NSInteger selected_ = -1;
};
