// Tables and their columns.
#include <AppKit/NSTableView.h>

// Holds a table's columns in the order they were added and finds them by identifier. A column
// creates its header cell when it is constructed, so the title can be set straight away.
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
// Matches the object itself, not an equal one.
void NSTableView::removeTableColumn(NSTableColumn* column) { columns_->removeObjectIdenticalTo(column); }
// Columns without an identifier are skipped; among duplicates the first added is returned, and
// null means no match.
NSTableColumn* NSTableView::tableColumnWithIdentifier(NSString* identifier) const {
  for (NSObject* o : *columns_) {
    auto* c = static_cast<NSTableColumn*>(o);
    if (c->identifier() && c->identifier()->isEqualToString(identifier)) return c;
  }
  return nullptr;
}
