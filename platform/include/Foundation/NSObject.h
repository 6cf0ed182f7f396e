// Root object of the platform layer: intrusive reference counting, class descriptors with
// registered names, key-value coding and observing, and target/action by selector name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// ---- Basic types -------------------------------------------------------------------------
typedef bool BOOL;
inline constexpr bool YES = true;
inline constexpr bool NO = false;
inline constexpr std::nullptr_t nil = nullptr;
typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double CGFloat;
typedef uint16_t unichar;
inline constexpr NSInteger NSNotFound = 0x7fffffffffffffffL;

struct NSRange {
  NSUInteger location = 0;
  NSUInteger length = 0;
};
inline NSRange NSMakeRange(NSUInteger loc, NSUInteger len) { return NSRange{loc, len}; }

class NSObject;
class NSString;
class NSNumber;
class NSDictionary;
class NSArray;

// ---- Owning pointer ----------------------------------------------------------------------
// A Ref holds one counted reference. Parameters borrow raw pointers; results the caller owns
// are Refs. A Ref converts to its raw pointer, so it can be passed where a borrow is wanted;
// never keep that raw pointer beyond the Ref's life.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) { if (p_) p_->retain(); }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
  ~Ref() { if (p_) p_->release(); }

  Ref& operator=(const Ref& o) { Ref(o).swap(*this); return *this; }
  Ref& operator=(Ref&& o) noexcept { Ref(std::move(o)).swap(*this); return *this; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref& operator=(const Ref<U>& o) { Ref(o).swap(*this); return *this; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref& operator=(Ref<U>&& o) { Ref(std::move(o)).swap(*this); return *this; }
  Ref& operator=(T* p) { Ref(p).swap(*this); return *this; }
  Ref& operator=(std::nullptr_t) { Ref().swap(*this); return *this; }

  // Takes over a reference the caller already counted (no retain).
  static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }
  // Gives up the reference without releasing it; the caller now owns one count.
  T* detach() { T* p = p_; p_ = nullptr; return p; }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  operator T*() const { return p_; }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

// Checked downcast of a borrowed object (null when the object is not a T).
template <class T, class U>
inline T* ns_cast(U* o) { return dynamic_cast<T*>(o); }
template <class T, class U>
inline T* ns_cast(const Ref<U>& o) { return dynamic_cast<T*>(o.get()); }

namespace zplat {
class ClassInfo;
class ClassBuilder;
}  // namespace zplat

// A class object: the registered descriptor of one class.
typedef const zplat::ClassInfo* Class;

// Declares the class-object members; put it first in every class body.
//   class VmbModel : public NSObject { ZP_CLASS(VmbModel, NSObject) ... };
#define ZP_CLASS(Self, Super)                                        \
 public:                                                             \
  using super = Super;                                               \
  static Class klass();                                              \
  Class isa() const override { return Self::klass(); }               \
  static void zpRegisterMembers(zplat::ClassBuilder& builder);       \
                                                                     \
 public:

// Defines the class object in one source file. NameExpr is the registered (full, prefixed)
// class name; the block that follows registers properties, outlets and actions:
//   ZP_IMPLEMENT_CLASS(VmbModel, PREFIX "VmbModel") { b.property("printType", ...); }
// The builder is called `b` inside the block.
#define ZP_IMPLEMENT_CLASS(Self, NameExpr)                                          \
  Class Self::klass() {                                                             \
    static const zplat::ClassInfo info(NameExpr, Self::super::klass(),              \
                                       zplat::factoryFor<Self>(),                   \
                                       &Self::zpRegisterMembers);                   \
    return &info;                                                                   \
  }                                                                                 \
  void Self::zpRegisterMembers([[maybe_unused]] zplat::ClassBuilder& b)

// Key-value observing options and change-dictionary keys.
typedef NSUInteger NSKeyValueObservingOptions;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionNew = 0x01;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionOld = 0x02;
inline constexpr NSKeyValueObservingOptions NSKeyValueObservingOptionInitial = 0x04;
extern NSString* const NSKeyValueChangeNewKey;  // "new"
extern NSString* const NSKeyValueChangeOldKey;  // "old"
extern NSString* const NSKeyValueChangeKindKey; // "kind" (always 1, setting)

// ---- The root object ---------------------------------------------------------------------
class NSObject {
 public:
  NSObject();
  virtual ~NSObject();
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

  static Class klass();
  virtual Class isa() const { return NSObject::klass(); }
  static void zpRegisterMembers(zplat::ClassBuilder&) {}

  // Reference counting. A new object has count 0; the last release deletes it.
  NSObject* retain();
  void release();
  NSUInteger retainCount() const { return refCount_; }

  // Class queries. className is the registered (prefixed) name.
  Ref<NSString> className() const;
  bool isKindOfClass(Class cls) const;
  bool isMemberOfClass(Class cls) const;
  // Answers for registered selectors ("setTitle:", "title", "clickDefaults:", "release").
  bool respondsToSelector(const char* selector) const;

  virtual bool isEqual(NSObject* other) const { return other == this; }
  virtual Ref<NSString> description() const;

  // Sends a registered action ("name:" with the object as sender) or "retain"/"release".
  // Returns false when the object does not respond.
  bool performSelector(const char* selector);
  bool performSelector_withObject(const char* selector, NSObject* object);

  // Key-value coding over the registered properties. Values are boxed: numbers are NSNumber.
  // An unknown key logs and yields nil / changes nothing.
  Ref<NSObject> valueForKey(NSString* key);
  Ref<NSObject> valueForKey(const char* key);
  void setValue_forKey(NSObject* value, NSString* key);
  void setValue_forKey(NSObject* value, const char* key);
  // Dotted paths: "model.printType".
  Ref<NSObject> valueForKeyPath(NSString* keyPath);
  void setValue_forKeyPath(NSObject* value, NSString* keyPath);

  // Key-value observing. Observers are not retained; they must remove themselves before they
  // die. Setters made with ZP_PROPERTY announce every change (also an equal value); a
  // hand-written setter calls didChangeValueForKey itself.
  void addObserver_forKeyPath_options_context(NSObject* observer, NSString* keyPath,
                                              NSKeyValueObservingOptions options, void* context);
  void addObserver_forKeyPath_options_context(NSObject* observer, const char* keyPath,
                                              NSKeyValueObservingOptions options, void* context);
  void removeObserver_forKeyPath(NSObject* observer, NSString* keyPath);
  void removeObserver_forKeyPath(NSObject* observer, const char* keyPath);
  virtual void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                              NSDictionary* change, void* context);
  void willChangeValueForKey(const char* key);
  void didChangeValueForKey(const char* key);
  void didChangeValueForKey(NSString* key);

  // Called by the interface loader once every object of the file is connected.
  virtual void awakeFromNib() {}

 private:
  struct Observation;
  NSUInteger refCount_ = 0;
  std::unique_ptr<std::vector<Observation>> observations_;
  unsigned notifying_ = 0;
};

namespace zplat {

// One registered property: boxed getter and setter (either may be empty).
struct PropertyInfo {
  std::string name;
  std::function<Ref<NSObject>(NSObject*)> get;
  std::function<void(NSObject*, NSObject*)> set;
};

// One registered action: selector "name:" taking the sender.
struct ActionInfo {
  std::string selector;
  std::function<void(NSObject*, NSObject*)> invoke;
};

// Class descriptor: registered name, superclass, factory, properties and actions.
class ClassInfo {
 public:
  using Factory = NSObject* (*)();
  ClassInfo(const char* name, Class superclass, Factory factory, void (*setup)(ClassBuilder&));
  ClassInfo(const ClassInfo&) = delete;

  const char* name() const { return name_.c_str(); }
  Class superclass() const { return super_; }
  bool canCreate() const { return factory_ != nullptr; }
  // A new instance (count 0 inside the Ref: the Ref holds the one reference), or null.
  Ref<NSObject> createInstance() const;
  bool isSubclassOf(Class other) const;  // true for itself
  const PropertyInfo* findProperty(std::string_view name) const;  // walks superclasses
  const ActionInfo* findAction(std::string_view selector) const;
  bool respondsToSelector(std::string_view selector) const;

 private:
  friend class ClassBuilder;
  std::string name_;
  Class super_;
  Factory factory_;
  std::vector<PropertyInfo> properties_;
  std::vector<ActionInfo> actions_;
  std::vector<std::string> selectors_;
};

template <class T>
ClassInfo::Factory factoryFor() {
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    return []() -> NSObject* { return new T(); };
  else
    return nullptr;
}

// Boxing between C++ property types and objects (NSNumber for numbers and booleans).
Ref<NSObject> boxInteger(long long v);
Ref<NSObject> boxUnsigned(unsigned long long v);
Ref<NSObject> boxBool(bool v);
Ref<NSObject> boxDouble(double v);
long long unboxInteger(NSObject* o);  // NSNumber or numeric NSString; 0 otherwise
double unboxDouble(NSObject* o);
bool unboxBool(NSObject* o);
Ref<NSObject> coerceToString(NSObject* o);  // NSString as is, NSNumber as its text
Ref<NSObject> coerceToNumber(NSObject* o);  // NSNumber as is, numeric NSString as a number

template <class V>
Ref<NSObject> box(const V& v) {
  using D = std::decay_t<V>;
  if constexpr (std::is_same_v<D, bool>) return boxBool(v);
  else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) return boxInteger(v);
  else if constexpr (std::is_integral_v<D>) return boxUnsigned(v);
  else if constexpr (std::is_floating_point_v<D>) return boxDouble(v);
  else if constexpr (std::is_pointer_v<D>) return Ref<NSObject>(static_cast<NSObject*>(v));
  else return Ref<NSObject>(static_cast<NSObject*>(v.get()));  // Ref<T>
}

template <class V>
struct Unbox;  // NSObject* -> setter parameter type
template <class V>
  requires std::is_arithmetic_v<V>
struct Unbox<V> {
  static V from(NSObject* o) {
    if constexpr (std::is_same_v<V, bool>) return unboxBool(o);
    else if constexpr (std::is_floating_point_v<V>) return static_cast<V>(unboxDouble(o));
    else return static_cast<V>(unboxInteger(o));
  }
};

// Property type helpers for ZP_PROPERTY: getters return T / T*, setters take T / T*.
template <class V> struct PropTraits { using Get = V; using Param = V; static V get(const V& v) { return v; } };
template <class T> struct PropTraits<Ref<T>> { using Get = T*; using Param = T*; static T* get(const Ref<T>& v) { return v.get(); } };

// Registers properties, outlets and actions of one class (see ZP_IMPLEMENT_CLASS).
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // Property through accessors. Getter: returns a number, bool, T* or Ref<T>. Setter: takes a
  // number, bool or T* (a Ref or raw pointer). A string property also takes NSNumber values
  // (their text); a number property (arithmetic or NSNumber) also takes numeric strings.
  template <class C, class G, class S>
  void property(const char* name, G (C::*getter)() const, void (C::*setter)(S)) {
    addProperty(name, makeGetter(getter), makeSetter(setter));
  }
  template <class C, class G, class S>
  void property(const char* name, G (C::*getter)(), void (C::*setter)(S)) {
    addProperty(name, makeGetter(getter), makeSetter(setter));
  }
  template <class C, class G>
  void readonlyProperty(const char* name, G (C::*getter)() const) {
    addProperty(name, makeGetter(getter), nullptr);
  }
  template <class C, class G>
  void readonlyProperty(const char* name, G (C::*getter)()) {
    addProperty(name, makeGetter(getter), nullptr);
  }
  // Outlet stored in a member Ref<T> (a counted reference) or T* (not counted, for outlets
  // that point back to the File's Owner).
  template <class C, class T>
  void outlet(const char* name, Ref<T> C::*member) {
    addProperty(name,
                [member](NSObject* o) { return Ref<NSObject>((static_cast<C*>(o)->*member).get()); },
                [member](NSObject* o, NSObject* v) { static_cast<C*>(o)->*member = dynamic_cast<T*>(v); });
  }
  template <class C, class T>
  void outlet(const char* name, T* C::*member) {
    addProperty(name,
                [member](NSObject* o) { return Ref<NSObject>(static_cast<C*>(o)->*member); },
                [member](NSObject* o, NSObject* v) { static_cast<C*>(o)->*member = dynamic_cast<T*>(v); });
  }
  // Action "name:" -> member taking the sender.
  template <class C, class A>
  void action(const char* selector, void (C::*fn)(A*)) {
    addAction(selector, [fn](NSObject* o, NSObject* sender) {
      (static_cast<C*>(o)->*fn)(dynamic_cast<A*>(sender));
    });
  }
  // A selector the class answers without it being a property or action (respondsToSelector).
  void selector(const char* name);

 private:
  template <class F>
  static std::function<Ref<NSObject>(NSObject*)> makeGetter(F getter) {
    return [getter](NSObject* o) { return box(((static_cast<typename MemberClass<F>::type*>(o))->*getter)()); };
  }
  template <class C, class S>
  static std::function<void(NSObject*, NSObject*)> makeSetter(void (C::*setter)(S)) {
    using P = std::decay_t<S>;
    return [setter](NSObject* o, NSObject* v) {
      C* self = static_cast<C*>(o);
      if constexpr (std::is_arithmetic_v<P>) {
        (self->*setter)(Unbox<P>::from(v));
      } else if constexpr (std::is_pointer_v<P>) {
        using T = std::remove_pointer_t<P>;
        if constexpr (std::is_same_v<std::remove_const_t<T>, NSString>) {
          Ref<NSObject> s = coerceToString(v);
          (self->*setter)(static_cast<P>(s.get()));
        } else if constexpr (std::is_same_v<std::remove_const_t<T>, NSNumber>) {
          Ref<NSObject> n = coerceToNumber(v);
          (self->*setter)(static_cast<P>(n.get()));
        } else {
          (self->*setter)(dynamic_cast<P>(v));
        }
      } else {  // const Ref<T>&
        using T = std::remove_pointer_t<decltype(std::declval<P>().get())>;
        if constexpr (std::is_same_v<T, NSString>) {
          Ref<NSObject> s = coerceToString(v);
          (self->*setter)(P(static_cast<T*>(s.get())));
        } else if constexpr (std::is_same_v<T, NSNumber>) {
          Ref<NSObject> n = coerceToNumber(v);
          (self->*setter)(P(static_cast<T*>(n.get())));
        } else {
          (self->*setter)(P(dynamic_cast<T*>(v)));
        }
      }
    };
  }
  template <class F> struct MemberClass;
  template <class C, class R> struct MemberClass<R (C::*)() const> { using type = C; };
  template <class C, class R> struct MemberClass<R (C::*)()> { using type = C; };

  void addProperty(const char* name, std::function<Ref<NSObject>(NSObject*)> get,
                   std::function<void(NSObject*, NSObject*)> set);
  void addAction(const char* selector, std::function<void(NSObject*, NSObject*)> invoke);
  ClassInfo& info_;
};

// A bundle's own class registry, filled by its entry point when the bundle is loaded.
class ClassRegistry {
 public:
  void add(Class cls);
  Class find(std::string_view name) const;
  const std::vector<Class>& classes() const { return classes_; }

 private:
  std::vector<Class> classes_;
};

template <class... C>
int registerClasses(ClassRegistry* registry) {
  (registry->add(C::klass()), ...);
  return 1;
}

}  // namespace zplat

// Generated observable property: member `name_`, getter `name()`, setter `Setter(v)` that
// announces every change under "name". Register it with b.property("name", &C::name, &C::Setter).
//   ZP_PROPERTY(Ref<NSNumber>, printType, setPrintType)
//   ZP_PROPERTY(NSInteger, hueGuardMode, setHueGuardMode)
#define ZP_PROPERTY(Type, name, Setter)                                                    \
 private:                                                                                  \
  Type name##_{};                                                                          \
                                                                                           \
 public:                                                                                   \
  typename zplat::PropTraits<Type>::Get name() const { return zplat::PropTraits<Type>::get(name##_); } \
  void Setter(typename zplat::PropTraits<Type>::Param v) {                                 \
    this->willChangeValueForKey(#name);                                                    \
    name##_ = v;                                                                           \
    this->didChangeValueForKey(#name);                                                     \
  }

// The one C entry point of a plug-in bundle: registers the listed classes in the bundle's own
// registry. Use once per bundle:  ZP_BUNDLE_CLASSES(MyPlugin, MyPanel, MyView)
#define ZP_BUNDLE_ENTRY_NAME "ZPBundleRegisterClasses"
#define ZP_BUNDLE_CLASSES(...)                                                                  \
  extern "C" __attribute__((visibility("default"))) int ZPBundleRegisterClasses(             \
      zplat::ClassRegistry* registry) {                                                        \
    return zplat::registerClasses<__VA_ARGS__>(registry);                                      \
  }
