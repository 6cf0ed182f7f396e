// Views and controls (headless). The host draws them as text (zplat/UIDriver.h) and feeds
// them scripted user actions; bindings tie their values to model properties by name.
#pragma once

#include <AppKit/NSColor.h>
#include <Foundation/Foundation.h>

#include <string>
#include <vector>

struct NSPoint { CGFloat x = 0, y = 0; };
struct NSSize { CGFloat width = 0, height = 0; };
struct NSRect { NSPoint origin; NSSize size; };
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return NSRect{{x, y}, {w, h}}; }
inline constexpr NSRect NSZeroRect{};

class NSWindow;
class NSFormatter;
namespace zplat { class Binding; }

// Binding names understood by the views (see NSView::bind_toObject_withKeyPath_options).
extern NSString* const NSValueBinding;          // "value": text of a field, state of a button
extern NSString* const NSEnabledBinding;        // "enabled"
extern NSString* const NSHiddenBinding;         // "hidden"
extern NSString* const NSTextColorBinding;      // "textColor"
extern NSString* const NSTitleBinding;          // "title"
extern NSString* const NSSelectedIndexBinding;  // "selectedIndex" (pop-up, tab view)
extern NSString* const NSSelectedTagBinding;    // "selectedTag"
extern NSString* const NSSelectedValueBinding;  // "selectedValue" (title of the chosen item)
extern NSString* const NSSelectedObjectBinding; // "selectedObject" (represented object)
extern NSString* const NSEditableBinding;       // "editable"
// Binding option: value transformer by name: "NSNegateBoolean", "NSIsNil", "NSIsNotNil".
extern NSString* const NSValueTransformerNameBindingOption;

class NSView : public NSObject {
  ZP_CLASS(NSView, NSObject)
  NSView();
  ~NSView() override;

  // Called by the interface loader for every view it makes (and by code that makes views).
  virtual NSView* initWithFrame(NSRect frame);
  NSRect frame() const { return frame_; }
  void setFrame(NSRect frame) { frame_ = frame; }

  NSArray* subviews() const { return subviews_.get(); }
  void addSubview(NSView* view);       // counted by the superview
  void removeFromSuperview();
  NSView* superview() const { return superview_; }
  NSWindow* window() const { return window_; }
  NSView* viewWithTag(NSInteger tag);

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  void setNeedsDisplay(bool flag) { needsDisplay_ = flag; }
  bool needsDisplay() const { return needsDisplay_; }
  // Names the view for scripted actions and drawing (set from the interface file's "id").
  NSString* identifier() const { return identifier_.get(); }
  void setIdentifier(NSString* identifier) { identifier_ = identifier; }
  NSInteger tag() const { return tag_; }
  void setTag(NSInteger tag) { tag_ = tag; }

  // Keeps the binding's value and the model's property in step both ways: the view takes the
  // model's value now and on every change; the user's edits are written to the model through
  // setValue_forKey. keyPath is a key of `object`. The model is counted while bound.
  void bind_toObject_withKeyPath_options(NSString* binding, NSObject* object, NSString* keyPath, NSDictionary* options);
  void unbind(NSString* binding);
  // The model side of a binding: {object, keyPath}, or null object when unbound.
  std::pair<NSObject*, std::string> infoForBinding(const std::string& binding) const;

  // Sets a bound attribute from a model value (the views' side of a binding).
  virtual bool setBindingValue(const std::string& binding, NSObject* value);
  // Tells the binding of `binding` (if any) that the user changed the attribute.
  void userChangedBinding(const std::string& binding, NSObject* value);

  void setWindowRecursive(NSWindow* window);

 private:
  NSRect frame_{};
  Ref<NSMutableArray> subviews_;
  NSView* superview_ = nullptr;
  NSWindow* window_ = nullptr;
  bool hidden_ = false;
  bool needsDisplay_ = false;
  Ref<NSString> identifier_;
  NSInteger tag_ = 0;
  std::vector<Ref<zplat::Binding>> bindings_;
};

typedef NSInteger NSControlStateValue;
inline constexpr NSControlStateValue NSOffState = 0;
inline constexpr NSControlStateValue NSOnState = 1;
inline constexpr NSControlStateValue NSMixedState = -1;

class NSControl : public NSView {
  ZP_CLASS(NSControl, NSView)
  virtual Ref<NSString> stringValue() const;
  virtual void setStringValue(NSString* value);
  // With a formatter: the formatter's object for the text; else the text.
  virtual Ref<NSObject> objectValue() const;
  virtual void setObjectValue(NSObject* value);
  int intValue() const { return stringValue()->intValue(); }
  NSInteger integerValue() const { return stringValue()->integerValue(); }
  void setIntValue(int v) { setStringValue(NSString::stringWithFormat("%d", v)); }
  void setIntegerValue(NSInteger v) { setStringValue(NSString::stringWithFormat("%ld", v)); }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  // The target is not counted (as on the platform).
  NSObject* target() const { return target_; }
  void setTarget(NSObject* target) { target_ = target; }
  const char* action() const { return action_.empty() ? nullptr : action_.c_str(); }
  void setAction(const char* selector) { action_ = selector ? selector : ""; }
  // Sends action to target with this control as sender; false when nothing answers.
  bool sendAction_to(const char* action, NSObject* target);

  NSFormatter* formatter() const { return formatter_.get(); }
  void setFormatter(NSFormatter* formatter);
  NSColor* textColor() const { return textColor_.get(); }
  void setTextColor(NSColor* color) { textColor_ = color; }

  bool setBindingValue(const std::string& binding, NSObject* value) override;

 protected:
  Ref<NSString> text_;

 private:
  bool enabled_ = true;
  NSObject* target_ = nullptr;
  std::string action_;
  Ref<NSFormatter> formatter_;
  Ref<NSColor> textColor_;
};

// A label (not editable) or an entry field (editable).
class NSTextField : public NSControl {
  ZP_CLASS(NSTextField, NSControl)
  NSTextField();
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  NSString* placeholderString() const { return placeholder_.get(); }
  void setPlaceholderString(NSString* s) { placeholder_ = s; }
  // The user replaces the whole text with `text` (one edit, like select all and paste). The
  // attached formatter's partial-string check decides: a refused edit leaves the field as it
  // was and returns false (*why gets the formatter's error text when it gave one). An accepted
  // edit updates the value binding.
  bool userEditText(NSString* text, std::string* why = nullptr);
  bool setBindingValue(const std::string& binding, NSObject* value) override;

 private:
  bool editable_ = false;
  bool selectable_ = false;
  Ref<NSString> placeholder_;
};

// A password field: drawn as bullets.
class NSSecureTextField : public NSTextField {
  ZP_CLASS(NSSecureTextField, NSTextField)
  NSSecureTextField();
};

typedef NSUInteger NSButtonType;
inline constexpr NSButtonType NSButtonTypeMomentaryPushIn = 7;
inline constexpr NSButtonType NSButtonTypeSwitch = 3;  // check box
inline constexpr NSButtonType NSButtonTypeRadio = 4;
inline constexpr NSButtonType NSMomentaryPushInButton = NSButtonTypeMomentaryPushIn;
inline constexpr NSButtonType NSSwitchButton = NSButtonTypeSwitch;
inline constexpr NSButtonType NSRadioButton = NSButtonTypeRadio;

// Push buttons, check boxes and radio buttons. Radio buttons with the same action in the same
// superview form a group: choosing one turns the others off.
class NSButton : public NSControl {
  ZP_CLASS(NSButton, NSControl)
  virtual Ref<NSString> title() const;
  virtual void setTitle(NSString* title);
  NSControlStateValue state() const { return state_; }
  void setState(NSControlStateValue state) { state_ = state; }
  NSButtonType buttonType() const { return type_; }
  void setButtonType(NSButtonType type) { type_ = type; }
  // A click as the user makes it: check boxes toggle, radio buttons turn on (others of the
  // group off), the value binding learns the new state, then the action is sent.
  virtual void performClick(NSObject* sender);
  Ref<NSString> stringValue() const override;  // the state as text, like the platform
  bool setBindingValue(const std::string& binding, NSObject* value) override;

 private:
  NSControlStateValue state_ = NSOffState;
  NSButtonType type_ = NSButtonTypeMomentaryPushIn;
};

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

// A header cell: holds the column title.
class NSTableHeaderCell : public NSObject {
  ZP_CLASS(NSTableHeaderCell, NSObject)
  Ref<NSString> stringValue() const { return text_ ? text_ : NSString::string(); }
  void setStringValue(NSString* s) { text_ = s; }
  Ref<NSString> title() const { return stringValue(); }
  void setTitle(NSString* s) { text_ = s; }

 private:
  Ref<NSString> text_;
};

class NSTableColumn : public NSObject {
  ZP_CLASS(NSTableColumn, NSObject)
  NSTableColumn();
  NSString* identifier() const { return identifier_.get(); }
  void setIdentifier(NSString* s) { identifier_ = s; }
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
  Ref<NSMutableArray> columns_;
};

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

 private:
  Ref<NSMutableArray> items_;
  NSInteger selected_ = -1;
};

// A titled group of subviews.
class NSBox : public NSView {
  ZP_CLASS(NSBox, NSView)
  Ref<NSString> title() const { return title_ ? title_ : NSString::string(); }
  void setTitle(NSString* title) { title_ = title; }
  bool setBindingValue(const std::string& binding, NSObject* value) override;

 private:
  Ref<NSString> title_;
};
