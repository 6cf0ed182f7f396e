// String-keyed dictionaries that keep insertion order; keys and values are counted.
#pragma once

#include <Foundation/NSArray.h>
#include <Foundation/NSString.h>

#include <utility>
#include <vector>

class NSDictionary : public NSObject {
  ZP_CLASS(NSDictionary, NSObject)
  NSDictionary() = default;

  static Ref<NSDictionary> dictionary();
  static Ref<NSDictionary> dictionaryWithDictionary(NSDictionary* other);
  static Ref<NSDictionary> dictionaryWithObjectsAndKeys(std::initializer_list<std::pair<NSObject*, NSString*>> pairs);
  // Reads a property-list file whose root is a dictionary; null on any failure.
  static Ref<NSDictionary> dictionaryWithContentsOfFile(NSString* path);

  NSUInteger count() const { return entries_.size(); }
  NSObject* objectForKey(NSString* key) const;
  NSObject* objectForKey(const char* key) const;
  Ref<NSArray> allKeys() const;     // insertion order
  Ref<NSArray> allValues() const;
  bool isEqual(NSObject* other) const override;
  Ref<NSString> description() const override;
  // Writes the dictionary as an XML property list, atomically (temporary file and rename).
  bool writeToFile_atomically(NSString* path, bool atomically) const;

  const std::vector<std::pair<Ref<NSString>, Ref<NSObject>>>& entries() const { return entries_; }

 protected:
  std::vector<std::pair<Ref<NSString>, Ref<NSObject>>>::iterator find(std::u16string_view key);
  std::vector<std::pair<Ref<NSString>, Ref<NSObject>>> entries_;
};

class NSMutableDictionary : public NSDictionary {
  ZP_CLASS(NSMutableDictionary, NSDictionary)
  NSMutableDictionary() = default;

  static Ref<NSMutableDictionary> dictionary();
  static Ref<NSMutableDictionary> dictionaryWithCapacity(NSUInteger) { return dictionary(); }
  static Ref<NSMutableDictionary> dictionaryWithDictionary(NSDictionary* other);

  // A new key goes to the end; an existing key keeps its place. A null object removes the key.
  void setObject_forKey(NSObject* object, NSString* key);
  void setObject_forKey(NSObject* object, const char* key);
  void removeObjectForKey(NSString* key);
  void removeObjectForKey(const char* key);
  void removeAllObjects() { entries_.clear(); }
};
