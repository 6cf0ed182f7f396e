// Bundles: a folder Name.plugin/Contents/{Info.plist, Linux/<executable>.so, Resources/}.
#pragma once

#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>

#include <map>

class NSBundle : public NSObject {
  ZP_CLASS(NSBundle, NSObject)

  // Bundles are made once per path and live for the process (the result is borrowed).
  // Null when the folder has no readable Contents/Info.plist.
  static NSBundle* bundleWithPath(NSString* path);
  // Among the bundles made so far; null when none has the identifier.
  static NSBundle* bundleWithIdentifier(NSString* identifier);
  // The running program's folder (no information dictionary).
  static NSBundle* mainBundle();

  NSString* bundlePath() const { return path_.get(); }
  Ref<NSString> resourcePath() const;   // <bundle>/Contents/Resources
  Ref<NSString> executablePath() const; // <bundle>/Contents/Linux/<CFBundleExecutable>.so
  NSString* bundleIdentifier() const;   // CFBundleIdentifier
  NSDictionary* infoDictionary() const { return info_.get(); }
  // Localised: a value of InfoPlist.strings of the chosen language replaces the Info.plist one.
  NSObject* objectForInfoDictionaryKey(NSString* key);
  NSObject* objectForInfoDictionaryKey(const char* key);

  // The language folder chosen for this bundle: the first of the user's languages (LANGUAGE,
  // LC_ALL, LC_MESSAGES, LANG; "de_DE.UTF-8" tries de_DE, de, German) that the bundle has,
  // else the development region, English, en, Base. Nil when the bundle has none of them.
  NSString* localization();
  // Resource "name.type": first in the chosen language folder, then in Resources itself.
  // A type of nil or "" means the name is the whole file name. Nil when absent.
  Ref<NSString> pathForResource_ofType(NSString* name, NSString* type);
  Ref<NSString> pathForResource_ofType_inDirectory(NSString* name, NSString* type, NSString* subdirectory);

  // Looks the key up in "<table>.strings" (table nil or "" = "Localizable") of the chosen
  // language, then of Resources. A key that no table defines comes back as the value, or as
  // the key itself when the value is nil or empty.
  Ref<NSString> localizedStringForKey_value_table(NSString* key, NSString* value, NSString* table);

  // Loads the executable (dlopen, RTLD_NOW | RTLD_LOCAL) and runs its one entry point
  // ZPBundleRegisterClasses, which fills this bundle's class registry. True when loaded.
  bool load();
  bool isLoaded() const { return loaded_; }
  // A class of this bundle's registry by its full (prefixed) name; loads the bundle first.
  Class classNamed(NSString* name);
  Class classNamed(const char* name);
  // The class named by NSPrincipalClass.
  Class principalClass();
  zplat::ClassRegistry& classRegistry() { return registry_; }

  // Builds the objects of the interface file "<fileName>.nib" (or the path fileName when it
  // contains a slash) from this bundle's resources; see the interface-file format in the
  // platform README. nameTable: NSNibOwner = the File's Owner, NSNibTopLevelObjects = a
  // mutable array that receives the top-level objects, each with one extra reference.
  // False (and nothing left behind) when the file, a class, an object or a key is missing.
  bool loadNibFile_externalNameTable_withZone(NSString* fileName, NSDictionary* nameTable, void* zone);

  Ref<NSString> description() const override;

 private:
  NSDictionary* stringTable(const std::string& table);
  Ref<NSString> path_;
  Ref<NSDictionary> info_;
  Ref<NSDictionary> infoStrings_;
  bool infoStringsRead_ = false;
  Ref<NSString> localization_;
  bool localizationChosen_ = false;
  std::map<std::string, Ref<NSDictionary>> tables_;
  zplat::ClassRegistry registry_;
  bool loaded_ = false;
  void* handle_ = nullptr;
  friend struct BundleAccess;
};

extern NSString* const NSNibOwner;            // "NSOwner"
extern NSString* const NSNibTopLevelObjects;  // "NSTopLevelObjects"
