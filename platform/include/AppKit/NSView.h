// Views (headless). The host draws them as text (zplat/UIDriver.h) and feeds them scripted user
// actions; bindings tie their attributes to model properties by name.
#pragma once

#include <Foundation/Foundation.h>

#include <string>
#include <utility>
#include <vector>

class NSWindow;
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

  // Sets the window of this view and of every view under it (a tab view adds its items' views).
  virtual void setWindowRecursive(NSWindow* window);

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
