// NSDictionary and NSMutableDictionary: entries in the order set, keys copied.
#include <Foundation/NSDictionary.h>

#include <cstring>
#include <string>

// Stores entries in a vector of key and value pairs, so a lookup is a linear scan and enumeration
// follows insertion order. Changes go through the mutable class, whose setter keeps the keys
// unique; the immutable factories build through it or copy a whole entry list. Such copies are
// shallow: each dictionary has its own list but shares the objects in it.
ZP_IMPLEMENT_CLASS(NSDictionary, "NSDictionary") { b.selector("objectForKey:"); }
ZP_IMPLEMENT_CLASS(NSMutableDictionary, "NSMutableDictionary") { b.selector("setObject:forKey:"); }

Ref<NSDictionary> NSDictionary::dictionary() { return Ref<NSDictionary>(new NSDictionary()); }
Ref<NSDictionary> NSDictionary::dictionaryWithObjectsAndKeys(std::initializer_list<std::pair<NSObject*, NSString*>> pairs) {
  // Building through the mutable class applies its rules to the pairs: a null key is skipped, a
  // null object removes the key, and a repeated key keeps its first place with its last value. The
  // keys a, b, a with values 1, 2, 3 give a = 3, b = 2.
  Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  for (auto& p : pairs) d->setObject_forKey(p.first, p.second);
  Ref<NSDictionary> r(new NSDictionary());
  r->entries_ = d->entries();
  return r;
}
Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(NSDictionary* other) {
  Ref<NSDictionary> r(new NSDictionary());
  if (other) r->entries_ = other->entries();
  return r;
}
std::vector<std::pair<Ref<NSString>, Ref<NSObject>>>::iterator NSDictionary::find(std::u16string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first->u16() == key) return it;
  return entries_.end();
}
NSObject* NSDictionary::objectForKey(NSString* key) const {
  if (!key) return nullptr;
  auto it = const_cast<NSDictionary*>(this)->find(key->u16());
  // The pointer is borrowed from the entry, so take a Ref before removing or replacing that entry
  // if the object is still needed.
  return it == entries_.end() ? nullptr : it->second.get();
}
NSObject* NSDictionary::objectForKey(const char* key) const {
  if (!key) return nullptr;
  for (const auto& e : entries_)
    if (strcmp(e.first->UTF8String(), key) == 0) return e.second.get();
  return nullptr;
}
Ref<NSArray> NSDictionary::allKeys() const {
  Ref<NSMutableArray> a = NSMutableArray::array();
  for (const auto& e : entries_) a->addObject(e.first);
  return a;
}
Ref<NSArray> NSDictionary::allValues() const {
  Ref<NSMutableArray> a = NSMutableArray::array();
  for (const auto& e : entries_) a->addObject(e.second);
  return a;
}
bool NSDictionary::isEqual(NSObject* other) const {
  auto* d = dynamic_cast<NSDictionary*>(other);
  // Keys are unique, so with equal counts it is enough to find each entry here in the other
  // dictionary. Order does not matter.
  if (!d || d->count() != count()) return false;
  for (const auto& e : entries_) {
    NSObject* v = d->objectForKey(e.first.get());
    if (!v || !e.second->isEqual(v)) return false;
  }
  return true;
}
Ref<NSString> NSDictionary::description() const {
  std::string s = "{";
  for (size_t i = 0; i < entries_.size(); ++i)
    s += (i ? "; " : "") + entries_[i].first->utf8() + " = " + entries_[i].second->description()->utf8();
  return NSString::stringWithUTF8(s + "}");
}
Ref<NSMutableDictionary> NSMutableDictionary::dictionary() { return Ref<NSMutableDictionary>(new NSMutableDictionary()); }
Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithDictionary(NSDictionary* other) {
  Ref<NSMutableDictionary> d = dictionary();
  if (other) d->entries_ = other->entries();
  return d;
}
void NSMutableDictionary::setObject_forKey(NSObject* object, NSString* key) {
  if (!key) return;
  // A null object removes the key, so no null value gets stored here; isEqual and description call
  // methods on the values without a check.
  if (!object) return removeObjectForKey(key);
  auto it = find(key->u16());
  if (it != entries_.end()) it->second = object;
  else entries_.emplace_back(NSString::stringWithString(key), object);  // keys are copied
}
void NSMutableDictionary::setObject_forKey(NSObject* object, const char* key) {
  if (key) setObject_forKey(object, NSString::stringWithUTF8(key));
}
void NSMutableDictionary::removeObjectForKey(NSString* key) {
  if (!key) return;
  auto it = find(key->u16());
  if (it != entries_.end()) entries_.erase(it);
}
void NSMutableDictionary::removeObjectForKey(const char* key) {
  if (key) removeObjectForKey(NSString::stringWithUTF8(key));
}
