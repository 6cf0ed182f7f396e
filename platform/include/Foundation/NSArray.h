// Ordered collections of objects; each element is held with one counted reference.
#pragma once

#include <Foundation/NSObject.h>

#include <initializer_list>
#include <vector>

class NSArray : public NSObject {
  ZP_CLASS(NSArray, NSObject)
  NSArray() = default;

  static Ref<NSArray> array();
  static Ref<NSArray> arrayWithObjects(std::initializer_list<NSObject*> objects);
  static Ref<NSArray> arrayWithArray(NSArray* other);

  NSUInteger count() const { return items_.size(); }
  NSObject* objectAtIndex(NSUInteger index) const;  // null when out of range
  NSObject* firstObject() const { return items_.empty() ? nullptr : items_.front().get(); }
  NSObject* lastObject() const { return items_.empty() ? nullptr : items_.back().get(); }
  bool containsObject(NSObject* o) const { return indexOfObject(o) != static_cast<NSUInteger>(NSNotFound); }
  NSUInteger indexOfObject(NSObject* o) const;  // by isEqual; NSNotFound when absent
  NSUInteger indexOfObjectIdenticalTo(NSObject* o) const;
  // Sends a selector to every element in order ("release" gives up one count each).
  void makeObjectsPerformSelector(const char* selector) const;
  bool isEqual(NSObject* other) const override;
  Ref<NSString> description() const override;

  // Range-for over borrowed elements.
  struct Iter {
    std::vector<Ref<NSObject>>::const_iterator it;
    NSObject* operator*() const { return it->get(); }
    Iter& operator++() { ++it; return *this; }
    bool operator!=(const Iter& o) const { return it != o.it; }
  };
  Iter begin() const { return Iter{items_.begin()}; }
  Iter end() const { return Iter{items_.end()}; }

 protected:
  std::vector<Ref<NSObject>> items_;
};

class NSMutableArray : public NSArray {
  ZP_CLASS(NSMutableArray, NSArray)
  NSMutableArray() = default;

  static Ref<NSMutableArray> array();
  static Ref<NSMutableArray> arrayWithCapacity(NSUInteger) { return array(); }
  static Ref<NSMutableArray> arrayWithArray(NSArray* other);

  void addObject(NSObject* o);  // a null object is ignored
  void addObjectsFromArray(NSArray* other);
  void insertObject_atIndex(NSObject* o, NSUInteger index);
  void removeObjectAtIndex(NSUInteger index);
  void removeObject(NSObject* o);            // every element equal to o
  void removeObjectIdenticalTo(NSObject* o);
  void removeLastObject();
  void removeAllObjects();
  void replaceObjectAtIndex_withObject(NSUInteger index, NSObject* o);
};
