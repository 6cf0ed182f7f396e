// Views and their bindings.
#include <AppKit/NSView.h>

#include <string>
#include <vector>

// Maintains the view tree and connects view attributes to model keys. Binding a name registers an
// observer on the model and copies the current value into the view; later model changes arrive
// through the observer, and user changes go back through userChangedBinding. Views own their
// children through the subview array, while the links to parent and window are plain pointers that
// must be cleared when the tree changes. Subclasses add bindable attributes by overriding
// setBindingValue.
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
  // True while push() writes to the model, so that the notification caused by the write does not
  // refresh the view halfway through.
  bool pushing = false;

  // Converts a model value for the view. With no transformer, or a name not listed here, the value
  // passes through unchanged.
  Ref<NSObject> transform(NSObject* v) const {
    if (transformer == "NSNegateBoolean") return NSNumber::numberWithBool(!unboxBool(v));
    if (transformer == "NSIsNil") return NSNumber::numberWithBool(v == nullptr);
    if (transformer == "NSIsNotNil") return NSNumber::numberWithBool(v != nullptr);
    return v;
  }
  // Negation is its own inverse: a ticked box bound with NSNegateBoolean stores false, and reading
  // that back gives true again.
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
    // Whether a value is null does not tell which value to store, so there is nothing to write
    // back.
    if (transformer == "NSIsNil" || transformer == "NSIsNotNil") return;  // one way
    pushing = true;
    model->setValue_forKey(reverse(v), key.c_str());
    pushing = false;
    refresh();  // the model may have adjusted the value
  }
  // Stops the observation and lets go of the model; a second call does nothing. It has to happen
  // before the view goes away, as refresh() uses the plain view pointer.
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
  // Without this, a model that outlives the view could still notify bindings that point to it.
  for (auto& b : bindings_) b->detach();
  // Children held elsewhere survive their parent and must not keep a pointer to it.
  for (NSObject* o : *subviews_) static_cast<NSView*>(o)->superview_ = nullptr;
}

NSView* NSView::initWithFrame(NSRect frame) {
  frame_ = frame;
  return this;
}

// Moves the view here from its present parent, if it has one. Null and the view itself are
// ignored.
void NSView::addSubview(NSView* view) {
  if (!view || view == this) return;
  // The old parent may hold the last reference, so this one carries the view over until the array
  // has it.
  Ref<NSView> keep(view);
  view->removeFromSuperview();
  subviews_->addObject(view);
  view->superview_ = this;
  view->setWindowRecursive(window_);
}

// The parent is copied and the links are cleared first, because nothing in this view may be
// touched after the final removal.
void NSView::removeFromSuperview() {
  if (!superview_) return;
  NSView* parent = superview_;
  superview_ = nullptr;
  setWindowRecursive(nullptr);
  parent->subviews_->removeObjectIdenticalTo(this);  // may free this view
}

// Passes the window, or null on removal, down the whole subtree; NSTabView extends this to the
// views of its items.
void NSView::setWindowRecursive(NSWindow* window) {
  window_ = window;
  for (NSObject* o : *subviews_) static_cast<NSView*>(o)->setWindowRecursive(window);
}

// Searches depth first, starting with this view, so among equal tags the outermost on the first
// matching path is found.
NSView* NSView::viewWithTag(NSInteger tag) {
  if (tag_ == tag) return this;
  for (NSObject* o : *subviews_)
    if (NSView* v = static_cast<NSView*>(o)->viewWithTag(tag)) return v;
  return nullptr;
}

void NSView::setHidden(bool hidden) { hidden_ = hidden; }

void NSView::bind_toObject_withKeyPath_options(NSString* binding, NSObject* object, NSString* keyPath, NSDictionary* options) {
  if (!binding || !object || !keyPath) return;
  // A name has at most one binding, so binding it again replaces the earlier one.
  unbind(binding);
  Ref<zplat::Binding> b(new zplat::Binding());
  b->view = this;
  b->name = binding->utf8();
  b->model = object;
  b->key = keyPath->utf8();
  if (options)
    if (auto* t = ns_cast<NSString>(options->objectForKey(NSValueTransformerNameBindingOption))) b->transformer = t->utf8();
  // The fields are filled in before registration because the observer callback relies on them.
  object->addObserver_forKeyPath_options_context(b, b->key.c_str(), NSKeyValueObservingOptionNew, nullptr);
  bindings_.push_back(b);
  // The New option alone sends no initial notification, so the view gets its starting value here.
  b->refresh();
}

void NSView::unbind(NSString* binding) {
  if (!binding) return;
  std::string name = binding->utf8();
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it)
    if ((*it)->name == name) {
      (*it)->detach();
      bindings_.erase(it);
      // Returning at once matters, since the erase has invalidated the iterator.
      return;
    }
}

// The model pointer is borrowed from the binding and is not counted for the caller; an unbound
// name gives null and an empty key.
std::pair<NSObject*, std::string> NSView::infoForBinding(const std::string& binding) const {
  for (const auto& b : bindings_)
    if (b->name == binding) return {b->model.get(), b->key};
  return {nullptr, std::string()};
}

// Returns whether the name was recognised. Overrides handle their own names and pass the others up
// to this one.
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
      // Writing to the model can run code that unbinds this name, so the extra reference keeps the
      // binding alive until push() returns.
      Ref<zplat::Binding> keep = b;
      keep->push(value);
      return;
    }
}
