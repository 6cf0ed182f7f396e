// Root object: counting, class descriptors, key-value coding and observing.
#include <Foundation/Foundation.h>

#include <algorithm>
#include <cstdlib>

// Gives each object a reference count, run-time class data and access to its properties by name. A
// class fills its ClassInfo once through a ClassBuilder; after that, properties, actions and
// selectors are looked up from the object's own class upwards through the superclasses, and
// key-value coding works on the property entries found that way. Observers are registered per
// object, and didChangeValueForKey must be called after a change to have them told. They are held
// by plain pointer, so an observer must be removed before it is destroyed.
struct NSObject::Observation {
  NSObject* observer;
  std::string keyPath;
  NSKeyValueObservingOptions options;
  void* context;
  bool removed = false;
};

NSString* const NSKeyValueChangeNewKey = zplat::makeConstantString("new");
NSString* const NSKeyValueChangeOldKey = zplat::makeConstantString("old");
NSString* const NSKeyValueChangeKindKey = zplat::makeConstantString("kind");

NSObject::NSObject() = default;
NSObject::~NSObject() = default;

// The descriptor is built on the first call, and the same address is returned from then on. Class
// checks compare these addresses, so a class must have just one descriptor.
Class NSObject::klass() {
  static const zplat::ClassInfo info("NSObject", nullptr, zplat::factoryFor<NSObject>(),
                                     [](zplat::ClassBuilder& b) {
                                       // Listing a name makes respondsToSelector answer true for
                                       // it; it does not by itself make performSelector_withObject
                                       // able to run it.
                                       b.selector("retain");
                                       b.selector("release");
                                       b.selector("description");
                                       b.selector("awakeFromNib");
                                     });
  return &info;
}

NSObject* NSObject::retain() {
  ++refCount_;
  return this;
}

void NSObject::release() {
  // A count of 0 means that nobody has retained the object yet. Testing for it first keeps the
  // decrement from going below zero, and the object is then deleted at once.
  if (refCount_ == 0 || --refCount_ == 0) delete this;
}

Ref<NSString> NSObject::className() const { return NSString::stringWithUTF8(isa()->name()); }

bool NSObject::isKindOfClass(Class cls) const { return cls && isa()->isSubclassOf(cls); }

bool NSObject::isMemberOfClass(Class cls) const { return cls && isa() == cls; }

bool NSObject::respondsToSelector(const char* selector) const {
  return selector && isa()->respondsToSelector(selector);
}

Ref<NSString> NSObject::description() const {
  char buf[64];
  snprintf(buf, sizeof buf, ":%p>", static_cast<const void*>(this));
  return NSString::stringWithUTF8(std::string("<") + isa()->name() + buf);
}

bool NSObject::performSelector(const char* selector) { return performSelector_withObject(selector, nullptr); }

// Tries the three built-in selectors first, then the nearest matching action in the class chain,
// and returns false when neither fits. Only actions receive object; the built-in selectors ignore
// it.
bool NSObject::performSelector_withObject(const char* selector, NSObject* object) {
  if (!selector) return false;
  std::string_view sel(selector);
  if (sel == "retain") { retain(); return true; }
  if (sel == "release") { release(); return true; }
  if (sel == "awakeFromNib") { awakeFromNib(); return true; }
  if (const zplat::ActionInfo* a = isa()->findAction(sel)) {
    a->invoke(this, object);
    return true;
  }
  return false;
}

// ---- Key-value coding ----------------------------------------------------------------------
Ref<NSObject> NSObject::valueForKey(NSString* key) { return key ? valueForKey(key->UTF8String()) : nullptr; }

// Null comes back both for a key without a getter, which is logged, and for a property whose value
// is null, so the result alone does not tell the two apart.
Ref<NSObject> NSObject::valueForKey(const char* key) {
  if (!key) return nullptr;
  const zplat::PropertyInfo* p = isa()->findProperty(key);
  if (!p || !p->get) {
    NSLog("valueForUndefinedKey: %s has no readable key %s", isa()->name(), key);
    return nullptr;
  }
  return p->get(this);
}

void NSObject::setValue_forKey(NSObject* value, NSString* key) {
  if (key) setValue_forKey(value, key->UTF8String());
}

void NSObject::setValue_forKey(NSObject* value, const char* key) {
  if (!key) return;
  const zplat::PropertyInfo* p = isa()->findProperty(key);
  if (!p || !p->set) {
    NSLog("setValue:forUndefinedKey: %s has no writable key %s", isa()->name(), key);
    return;
  }
  Ref<NSObject> keep(this);  // a setter may drop the last outside reference
  p->set(this, value);
}

// Follows the path one key at a time: for "a.b.c" it asks this object for a, that result for b and
// the next for c. A null on the way ends the walk with null. cur holds a reference to each object
// while its key is read.
Ref<NSObject> NSObject::valueForKeyPath(NSString* keyPath) {
  if (!keyPath) return nullptr;
  std::string path = keyPath->utf8();
  Ref<NSObject> cur(this);
  size_t start = 0;
  while (cur) {
    size_t dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    cur = cur->valueForKey(key.c_str());
    if (dot == std::string::npos) return cur;
    start = dot + 1;
  }
  return nullptr;
}

// Splits at the last dot, so "a.b.c" fetches the object at "a.b" and sets its key c. A path
// without a dot is a plain key of this object. If the object before the last key is null, nothing
// is set.
void NSObject::setValue_forKeyPath(NSObject* value, NSString* keyPath) {
  if (!keyPath) return;
  std::string path = keyPath->utf8();
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return setValue_forKey(value, path.c_str());
  Ref<NSObject> target = valueForKeyPath(NSString::stringWithUTF8(path.substr(0, dot)));
  if (target) target->setValue_forKey(value, path.substr(dot + 1).c_str());
}

// ---- Key-value observing -------------------------------------------------------------------
void NSObject::addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                                      NSKeyValueObservingOptions options, void* context) {
  if (keyPath) addObserver_forKeyPath_options_context(observer, keyPath->UTF8String(), options, context);
}

// Registering the same observer twice makes two entries, and both are told of a change. With the
// Initial option the observer is also called before this returns; its entry is already in the list
// by then, so it can remove itself from within that call.
void NSObject::addObserver_forKeyPath_options_context(NSObject* observer, const char* keyPath,
                                                      NSKeyValueObservingOptions options, void* context) {
  if (!observer || !keyPath) return;
  if (!observations_) observations_ = std::make_unique<std::vector<Observation>>();
  observations_->push_back(Observation{observer, keyPath, options, context});
  if (options & NSKeyValueObservingOptionInitial) {
    Ref<NSMutableDictionary> change = NSMutableDictionary::dictionary();
    change->setObject_forKey(NSNumber::numberWithInt(1), NSKeyValueChangeKindKey);
    if (options & NSKeyValueObservingOptionNew) change->setObject_forKey(valueForKey(keyPath), NSKeyValueChangeNewKey);
    Ref<NSString> kp = NSString::stringWithUTF8(keyPath);
    observer->observeValueForKeyPath_ofObject_change_context(kp, this, change, context);
  }
}

void NSObject::removeObserver_forKeyPath(NSObject* observer, NSString* keyPath) {
  if (keyPath) removeObserver_forKeyPath(observer, keyPath->UTF8String());
}

void NSObject::removeObserver_forKeyPath(NSObject* observer, const char* keyPath) {
  if (!observations_ || !keyPath) return;
  // The most recent matching registration goes, as on the platform.
  for (auto it = observations_->rbegin(); it != observations_->rend(); ++it) {
    if (!it->removed && it->observer == observer && it->keyPath == keyPath) {
      // Only marked at first, because erasing during a notification would shift the entries that
      // didChangeValueForKey has still to visit. The list is cleared of marked entries here when
      // no walk is running, otherwise when the outermost walk ends.
      it->removed = true;
      break;
    }
  }
  if (notifying_ == 0)
    std::erase_if(*observations_, [](const Observation& o) { return o.removed; });
}

void NSObject::observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary*, void*) {}

void NSObject::willChangeValueForKey(const char*) {}

void NSObject::didChangeValueForKey(NSString* key) {
  if (key) didChangeValueForKey(key->UTF8String());
}

// Calls, in order of registration, the observers whose whole key path equals key. The new value
// must be in place before the call, as it is read here through valueForKey. An observer may cause
// another change of the same object: notifying_ then goes to 2, and removed entries are erased
// only once it is back at 0.
void NSObject::didChangeValueForKey(const char* key) {
  if (!observations_ || !key) return;
  // Keeps the object alive if an observer drops the last reference. With a count of 0, as inside a
  // constructor, a temporary reference would delete the object on ending, so none is taken.
  Ref<NSObject> keep(refCount_ ? this : nullptr);
  ++notifying_;
  Ref<NSString> kp;
  Ref<NSObject> newValue;
  bool haveNew = false;
  // Observers added during the walk are not told of this change.
  size_t n = observations_->size();
  for (size_t i = 0; i < n && i < observations_->size(); ++i) {
    // Copied, because an observer that registers another one during its call can make the vector
    // move its elements.
    Observation o = (*observations_)[i];
    if (o.removed || o.keyPath != key) continue;
    if (!kp) kp = NSString::stringWithUTF8(key);
    Ref<NSMutableDictionary> change = NSMutableDictionary::dictionary();
    change->setObject_forKey(NSNumber::numberWithInt(1), NSKeyValueChangeKindKey);
    if (o.options & NSKeyValueObservingOptionNew) {
      // Read once at most, and only if an observer asked for it. haveNew is a separate flag
      // because the value itself may be null.
      if (!haveNew) { newValue = valueForKey(key); haveNew = true; }
      change->setObject_forKey(newValue, NSKeyValueChangeNewKey);
    }
    o.observer->observeValueForKeyPath_ofObject_change_context(kp, this, change, o.context);
  }
  if (--notifying_ == 0) std::erase_if(*observations_, [](const Observation& o) { return o.removed; });
}

// ---- Class descriptors ---------------------------------------------------------------------
namespace zplat {

// The members are set before setup runs, since setup fills this same object through the builder.
// Entries of the superclass are not copied; the look-ups reach them through super_.
ClassInfo::ClassInfo(const char* name, Class superclass, Factory factory, void (*setup)(ClassBuilder&))
    : name_(name), super_(superclass), factory_(factory) {
  ClassBuilder b(*this);
  if (setup) setup(b);
}

Ref<NSObject> ClassInfo::createInstance() const { return factory_ ? Ref<NSObject>(factory_()) : nullptr; }

// The walk starts with this class, so a class counts as a subclass of itself.
bool ClassInfo::isSubclassOf(Class other) const {
  for (Class c = this; c; c = c->super_)
    if (c == other) return true;
  return false;
}

// The nearest class wins, so a subclass replaces an inherited property by registering the same
// name. The pointer leads into that class's vector and would be left dangling if a later addition
// moved the vector's elements.
const PropertyInfo* ClassInfo::findProperty(std::string_view name) const {
  for (Class c = this; c; c = c->super_)
    for (const PropertyInfo& p : c->properties_)
      if (p.name == name) return &p;
  return nullptr;
}

const ActionInfo* ClassInfo::findAction(std::string_view selector) const {
  for (Class c = this; c; c = c->super_)
    for (const ActionInfo& a : c->actions_)
      if (a.selector == selector) return &a;
  return nullptr;
}

bool ClassInfo::respondsToSelector(std::string_view selector) const {
  for (Class c = this; c; c = c->super_) {
    for (const std::string& s : c->selectors_)
      if (s == selector) return true;
    for (const ActionInfo& a : c->actions_)
      if (a.selector == selector) return true;
  }
  return false;
}

void ClassBuilder::selector(const char* name) { info_.selectors_.emplace_back(name); }

// Registers the accessor selectors along with the property: "title" with both functions gives
// "title" and "setTitle:". An empty get or set makes the property write-only or read-only, which
// the key-value methods test before calling.
void ClassBuilder::addProperty(const char* name, std::function<Ref<NSObject>(NSObject*)> get,
                               std::function<void(NSObject*, NSObject*)> set) {
  std::string n(name);
  if (get) info_.selectors_.push_back(n);
  if (set && !n.empty()) {
    std::string s = "set" + n + ":";
    s[3] = static_cast<char>(toupper(static_cast<unsigned char>(s[3])));
    info_.selectors_.push_back(s);
  }
  // This has to come last, as it moves n, get and set away after the selectors were made from
  // them.
  info_.properties_.push_back(PropertyInfo{std::move(n), std::move(get), std::move(set)});
}

void ClassBuilder::addAction(const char* selector, std::function<void(NSObject*, NSObject*)> invoke) {
  info_.actions_.push_back(ActionInfo{selector, std::move(invoke)});
}

// The first class registered under a name stays; a later one with the same name is ignored.
void ClassRegistry::add(Class cls) {
  if (cls && !find(cls->name())) classes_.push_back(cls);
}

Class ClassRegistry::find(std::string_view name) const {
  for (Class c : classes_)
    if (name == c->name()) return c;
  return nullptr;
}

// ---- Boxing --------------------------------------------------------------------------------
Ref<NSObject> boxInteger(long long v) { return NSNumber::numberWithLongLong(v); }
// Kept apart from boxInteger so that values above the signed range are not turned negative.
Ref<NSObject> boxUnsigned(unsigned long long v) { return NSNumber::numberWithUnsignedLongLong(v); }
Ref<NSObject> boxBool(bool v) { return NSNumber::numberWithBool(v); }
Ref<NSObject> boxDouble(double v) { return NSNumber::numberWithDouble(v); }

// Null and objects that are neither number nor string give 0, so a result of 0 does not prove that
// a number was there.
long long unboxInteger(NSObject* o) {
  if (auto* n = dynamic_cast<NSNumber*>(o)) return n->longLongValue();
  if (auto* s = dynamic_cast<NSString*>(o)) return s->longLongValue();
  return 0;
}

double unboxDouble(NSObject* o) {
  if (auto* n = dynamic_cast<NSNumber*>(o)) return n->doubleValue();
  if (auto* s = dynamic_cast<NSString*>(o)) return s->doubleValue();
  return 0;
}

bool unboxBool(NSObject* o) {
  if (auto* n = dynamic_cast<NSNumber*>(o)) return n->boolValue();
  if (auto* s = dynamic_cast<NSString*>(o)) return s->boolValue();
  return false;
}

// Null and strings pass through unchanged and numbers become their text. Other types give null.
Ref<NSObject> coerceToString(NSObject* o) {
  if (!o || dynamic_cast<NSString*>(o)) return o;
  if (auto* n = dynamic_cast<NSNumber*>(o)) return n->stringValue();
  return nullptr;
}

Ref<NSObject> coerceToNumber(NSObject* o) {
  if (!o || dynamic_cast<NSNumber*>(o)) return o;
  auto* s = dynamic_cast<NSString*>(o);
  if (!s) return nullptr;
  std::string t = s->utf8();
  char* end = nullptr;
  // Text that is an integer to its end stays an integer: "42" gives 42. With "1.5" the parse stops
  // at the dot, so strtod reads it again as 1.5; "abc" ends up as 0.0.
  long long i = strtoll(t.c_str(), &end, 10);
  if (end && *end == '\0') return NSNumber::numberWithLongLong(i);
  return NSNumber::numberWithDouble(strtod(t.c_str(), nullptr));
}

}  // namespace zplat
