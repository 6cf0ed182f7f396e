// NSArray and NSMutableArray.
#include <Foundation/NSArray.h>
#include <Foundation/NSString.h>

#include <algorithm>
#include <string>
#include <vector>

// Keeps ordered objects as strong references in items_, the one vector that NSArray reads and
// NSMutableArray edits. The adding and replacing methods drop null, so loops here call methods on
// elements without testing them. Indexes past the end raise nothing: reads give null, removal and
// replacement do nothing, and insertion appends.
ZP_IMPLEMENT_CLASS(NSArray, "NSArray") { b.selector("count"); }
ZP_IMPLEMENT_CLASS(NSMutableArray, "NSMutableArray") { b.selector("addObject:"); }

Ref<NSArray> NSArray::array() { return Ref<NSArray>(new NSArray()); }
Ref<NSArray> NSArray::arrayWithObjects(std::initializer_list<NSObject*> objects) {
  Ref<NSArray> a(new NSArray());
  // Null arguments leave no gap: {a, null, b} gives a count of 2 with b at index 1.
  for (NSObject* o : objects)
    if (o) a->items_.emplace_back(o);
  return a;
}
Ref<NSArray> NSArray::arrayWithArray(NSArray* other) {
  Ref<NSArray> a(new NSArray());
  // Copies the list, not the objects: both arrays then share the same elements but grow and shrink
  // separately.
  if (other) a->items_ = other->items_;
  return a;
}
NSObject* NSArray::objectAtIndex(NSUInteger i) const { return i < items_.size() ? items_[i].get() : nullptr; }
NSUInteger NSArray::indexOfObject(NSObject* o) const {
  // Identity is tried before isEqual, which spares the call for the same object. A null o finds
  // nothing, and the answer is then NSNotFound.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == o || (o && items_[i]->isEqual(o))) return i;
  return static_cast<NSUInteger>(NSNotFound);
}
NSUInteger NSArray::indexOfObjectIdenticalTo(NSObject* o) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == o) return i;
  return static_cast<NSUInteger>(NSNotFound);
}
void NSArray::makeObjectsPerformSelector(const char* selector) const {
  std::vector<NSObject*> raw;
  for (const auto& r : items_) raw.push_back(r.get());
  for (NSObject* o : raw) o->performSelector(selector);
}
bool NSArray::isEqual(NSObject* other) const {
  auto* a = dynamic_cast<NSArray*>(other);
  // The size test comes first so that the loop can index both vectors with the same i.
  if (!a || a->items_.size() != items_.size()) return false;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i]->isEqual(a->items_[i])) return false;
  return true;
}
Ref<NSString> NSArray::description() const {
  std::string s = "(";
  for (size_t i = 0; i < items_.size(); ++i) s += (i ? ", " : "") + items_[i]->description()->utf8();
  return NSString::stringWithUTF8(s + ")");
}
Ref<NSMutableArray> NSMutableArray::array() { return Ref<NSMutableArray>(new NSMutableArray()); }
Ref<NSMutableArray> NSMutableArray::arrayWithArray(NSArray* other) {
  Ref<NSMutableArray> a = array();
  a->addObjectsFromArray(other);
  return a;
}
void NSMutableArray::addObject(NSObject* o) { if (o) items_.emplace_back(o); }
void NSMutableArray::addObjectsFromArray(NSArray* other) { if (other) for (NSObject* o : *other) addObject(o); }
void NSMutableArray::insertObject_atIndex(NSObject* o, NSUInteger i) {
  // The index is clamped to the count: inserting at 10 into 3 elements puts the object at index 3.
  if (o) items_.emplace(items_.begin() + std::min<NSUInteger>(i, items_.size()), o);
}
void NSMutableArray::removeObjectAtIndex(NSUInteger i) { if (i < items_.size()) items_.erase(items_.begin() + i); }
void NSMutableArray::removeObject(NSObject* o) {
  // Takes out each match, not just the first: removing b from (b, c, b) leaves (c).
  std::erase_if(items_, [o](const Ref<NSObject>& r) { return r.get() == o || (o && r->isEqual(o)); });
}
void NSMutableArray::removeObjectIdenticalTo(NSObject* o) {
  std::erase_if(items_, [o](const Ref<NSObject>& r) { return r.get() == o; });
}
void NSMutableArray::removeLastObject() { if (!items_.empty()) items_.pop_back(); }
void NSMutableArray::removeAllObjects() {
  // The elements are released when old goes out of scope, after items_ is already empty, so a
  // destructor that reaches back into this array finds no half-cleared list.
  std::vector<Ref<NSObject>> old;
  old.swap(items_);
}
void NSMutableArray::replaceObjectAtIndex_withObject(NSUInteger i, NSObject* o) {
  if (i < items_.size() && o) items_[i] = o;
}
