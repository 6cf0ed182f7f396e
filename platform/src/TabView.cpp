// Tab views and their items.
#include <AppKit/NSTabView.h>

// Keeps an ordered list of tab items and the index of the selected one, where a negative index
// means no selection. Each item points back at its tab view, which lets a view set later on the
// item join the right window. User selection is written back through the "selectedIndex" binding,
// while values from the model only change the index.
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
  // Items can outlive the tab view through other references, so their back pointers are cleared.
  for (NSObject* o : *items_) static_cast<NSTabViewItem*>(o)->tabView_ = nullptr;
}
NSTabViewItem* NSTabView::tabViewItemAtIndex(NSInteger index) const {
  // A negative index is stopped before the cast would turn it into a huge unsigned one.
  return index >= 0 ? static_cast<NSTabViewItem*>(items_->objectAtIndex(static_cast<NSUInteger>(index))) : nullptr;
}
void NSTabView::addTabViewItem(NSTabViewItem* item) {
  if (!item) return;
  items_->addObject(item);
  item->tabView_ = this;
  if (item->view()) item->view()->setWindowRecursive(window());
  // The first item added becomes the selected one.
  if (selected_ < 0) selected_ = 0;
}
void NSTabView::removeTabViewItem(NSTabViewItem* item) {
  NSInteger i = indexOfTabViewItem(item);
  if (i < 0) return;
  // Cleared before the removal, which may drop the last reference to the item.
  item->tabView_ = nullptr;
  items_->removeObjectAtIndex(static_cast<NSUInteger>(i));
  // Keeps the index inside the list: removing the last of three while it is selected moves 2 to 1,
  // and removing a sole item gives -1.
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
    // Sets the index directly, since going through selectTabViewItemAtIndex would write the value
    // back to the model. An out-of-range value is ignored but still counts as handled.
    if (i >= 0 && i < numberOfTabViewItems()) selected_ = i;
    return true;
  }
  return NSView::setBindingValue(binding, value);
}
void NSTabView::setWindowRecursive(NSWindow* window) {
  NSView::setWindowRecursive(window);
  for (NSObject* o : *items_)
    if (NSView* v = static_cast<NSTabViewItem*>(o)->view()) v->setWindowRecursive(window);
}
