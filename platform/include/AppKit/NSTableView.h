// Tables: columns and their header cells (columns only, no rows).
#pragma once

#include <AppKit/NSControl.h>

// A header cell: holds the column title.
class NSTableHeaderCell : public NSObject {
  ZP_CLASS(NSTableHeaderCell, NSObject)
  Ref<NSString> stringValue() const { return text_ ? text_ : NSString::string(); }
  void setStringValue(NSString* s) { text_ = s; }
  Ref<NSString> title() const { return stringValue(); }
  void setTitle(NSString* s) { text_ = s; }

 private:
  // Shared by stringValue and title, so setting either changes both. While it is null the getters
  // return an empty string.
  Ref<NSString> text_;
};

class NSTableColumn : public NSObject {
  ZP_CLASS(NSTableColumn, NSObject)
  NSTableColumn();
  NSString* identifier() const { return identifier_.get(); }
  void setIdentifier(NSString* s) { identifier_ = s; }
  // Borrowed from the column, which has no setter for the cell; a column's title is changed
  // through this pointer, with setTitle or setStringValue.
  NSTableHeaderCell* headerCell() const { return header_.get(); }
  CGFloat width() const { return width_; }
  void setWidth(CGFloat w) { width_ = w; }

 private:
  Ref<NSString> identifier_;
  Ref<NSTableHeaderCell> header_;
  CGFloat width_ = 100;
};

class NSTableView : public NSControl {
  ZP_CLASS(NSTableView, NSControl)
  NSTableView();
  NSArray* tableColumns() const { return columns_.get(); }
  NSInteger numberOfColumns() const { return static_cast<NSInteger>(columns_->count()); }
  void addTableColumn(NSTableColumn* column);
  void removeTableColumn(NSTableColumn* column);
  NSTableColumn* tableColumnWithIdentifier(NSString* identifier) const;

 private:
  // numberOfColumns uses this without a null check, so it must exist before any caller asks for
  // the count, even when the table has no columns.
  Ref<NSMutableArray> columns_;
};
