// Bundles: information dictionary, language folders, string tables, resources, loading.
#include <Foundation/Foundation.h>
#include <zplat/Bundle.h>
#include <zplat/PropertyList.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// Finds bundles on disk, loads their code and looks up resources, localised strings and
// information values. bundleWithPath and mainBundle enter bundles in one process-wide list, which
// keeps them alive behind the plain pointers handed out and which bundleWithIdentifier searches.
// Each bundle chooses its language folder on first need; resource paths and string tables build on
// that choice, and tables are cached until resetLocalizationCaches. Classes come from a shared
// library that classNamed loads on demand.
ZP_IMPLEMENT_CLASS(NSBundle, "NSBundle") {
  b.selector("bundleIdentifier");
  b.selector("localizedStringForKey:value:table:");
}

NSString* const NSNibOwner = zplat::makeConstantString("NSOwner");
NSString* const NSNibTopLevelObjects = zplat::makeConstantString("NSTopLevelObjects");

namespace {

std::vector<Ref<NSBundle>>& allBundles() {
  static std::vector<Ref<NSBundle>>* list = new std::vector<Ref<NSBundle>>();  // lives for the process
  return *list;
}

bool isDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct LegacyName {
  const char* code;
  const char* name;
};
// Old-style language folder names still used by many bundles.
constexpr LegacyName kLegacyLanguageNames[] = {
    {"en", "English"}, {"ja", "Japanese"}, {"de", "German"}, {"fr", "French"},
    {"it", "Italian"}, {"es", "Spanish"}, {"nl", "Dutch"},
};

// Adds the folder names to try for one locale tag, most specific first and without duplicates:
// "de_DE.UTF-8" loses its suffix and gives de_DE, de and German. "C" and "POSIX" name no language
// and add nothing.
void addLanguage(std::vector<std::string>& out, std::string tag) {
  size_t cut = tag.find_first_of(".@");
  if (cut != std::string::npos) tag.resize(cut);
  if (tag.empty() || tag == "C" || tag == "POSIX") return;
  auto push = [&](const std::string& t) {
    for (const std::string& s : out)
      if (s == t) return;
    out.push_back(t);
  };
  push(tag);
  std::string base = tag.substr(0, tag.find_first_of("_-"));
  push(base);
  for (const LegacyName& l : kLegacyLanguageNames)
    if (base == l.code) push(l.name);
}

}  // namespace

namespace zplat {
std::vector<std::string> preferredLanguages() {
  std::vector<std::string> langs;
  if (const char* l = getenv("LANGUAGE")) {
    std::string all(l);
    size_t start = 0;
    // After a trailing colon start equals the size; that last piece is empty and addLanguage drops
    // it.
    while (start <= all.size()) {
      size_t colon = all.find(':', start);
      addLanguage(langs, all.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  // The first variable that is set and not empty decides alone: with LC_ALL=C and LANG=de_DE
  // nothing is added, because LANG is no longer looked at.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(var);
    if (v && *v) {
      addLanguage(langs, v);
      break;
    }
  }
  return langs;
}

}  // namespace zplat

struct BundleAccess {
  static void reset(NSBundle* b) {
    b->localization_ = nullptr;
    b->localizationChosen_ = false;
    b->infoStrings_ = nullptr;
    b->infoStringsRead_ = false;
    b->tables_.clear();
  }
  static Ref<NSBundle> make(const std::string& path, Ref<NSDictionary> info) {
    Ref<NSBundle> b(new NSBundle());
    b->path_ = NSString::stringWithUTF8(path);
    // info_ is never left null here, so the lookups can use it without a test.
    b->info_ = info ? info : NSDictionary::dictionary();
    return b;
  }
};

// The next lookup chooses the language and reads the tables afresh. The bundles drop their
// references, so pointers obtained earlier from localization() or stringTable() must not be used
// afterwards.
void zplat::resetLocalizationCaches() {
  for (auto& b : allBundles()) BundleAccess::reset(b);
}

NSBundle* NSBundle::bundleWithPath(NSString* path) {
  if (!path || path->length() == 0) return nullptr;
  char real[PATH_MAX];
  // Resolving links and relative parts makes different spellings of one folder share one bundle. A
  // path that does not exist fails here.
  if (!realpath(path->UTF8String(), real)) return nullptr;
  std::string p(real);
  for (auto& b : allBundles())
    if (b->path_->utf8() == p) return b.get();
  Ref<NSObject> info = zplat::readPropertyListFile(p + "/Contents/Info.plist", false);
  auto* dict = dynamic_cast<NSDictionary*>(info.get());
  // Without an Info.plist that holds a dictionary there is no bundle. Nothing is listed, so a
  // later call reads the file again.
  if (!dict) return nullptr;
  Ref<NSBundle> b = BundleAccess::make(p, dict);
  allBundles().push_back(b);
  return b.get();
}

NSBundle* NSBundle::bundleWithIdentifier(NSString* identifier) {
  if (!identifier) return nullptr;
  // Only bundles already in the list can be found; with equal identifiers the one entered first
  // wins.
  for (auto& b : allBundles())
    if (NSString* id = b->bundleIdentifier(); id && id->isEqualToString(identifier)) return b.get();
  return nullptr;
}

NSBundle* NSBundle::mainBundle() {
  static NSBundle* main = [] {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink writes no terminating zero, so the length has to come from n. /opt/app/tool gives
    // the folder /opt/app; if the link cannot be read the folder is ".".
    std::string dir = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(".");
    dir = dir.substr(0, dir.rfind('/'));
    // No Info.plist is read for the main bundle: its information dictionary is empty, so it has no
    // identifier and no executable path.
    Ref<NSBundle> b = BundleAccess::make(dir, nullptr);
    allBundles().push_back(b);
    return b.get();
  }();
  return main;
}

Ref<NSString> NSBundle::resourcePath() const { return NSString::stringWithFormat("%@/Contents/Resources", path_.get()); }

Ref<NSString> NSBundle::executablePath() const {
  auto* exe = dynamic_cast<NSString*>(info_->objectForKey("CFBundleExecutable"));
  if (!exe) return nullptr;
  return NSString::stringWithFormat("%@/Contents/Linux/%@.so", path_.get(), exe);
}

NSString* NSBundle::bundleIdentifier() const { return dynamic_cast<NSString*>(info_->objectForKey("CFBundleIdentifier")); }

NSObject* NSBundle::objectForInfoDictionaryKey(const char* key) {
  return key ? objectForInfoDictionaryKey(NSString::stringWithUTF8(key)) : nullptr;
}

NSObject* NSBundle::objectForInfoDictionaryKey(NSString* key) {
  if (!key) return nullptr;
  if (!infoStringsRead_) {
    // Set before the lookup, so that a missing InfoPlist table is not asked for again. Its entries
    // win over those of info_.
    infoStringsRead_ = true;
    infoStrings_ = stringTable("InfoPlist");
  }
  if (infoStrings_)
    if (NSObject* v = infoStrings_->objectForKey(key)) return v;
  return info_->objectForKey(key);
}

NSString* NSBundle::localization() {
  if (localizationChosen_) return localization_.get();
  // Set at once, so that finding no language folder is remembered too and the folders are not
  // probed on each call.
  localizationChosen_ = true;
  std::string res = resourcePath()->utf8();
  std::vector<std::string> candidates = zplat::preferredLanguages();
  // Reads info_ directly: objectForInfoDictionaryKey would need the InfoPlist table, which itself
  // needs the language being chosen here. The user's languages come before the development region,
  // the fixed names last.
  if (auto* dev = dynamic_cast<NSString*>(info_->objectForKey("CFBundleDevelopmentRegion"))) candidates.push_back(dev->utf8());
  for (const char* fallback : {"English", "en", "Base"}) candidates.emplace_back(fallback);
  for (const std::string& lang : candidates) {
    // Candidates come from the environment and Info.plist and become part of a path, so names with
    // a slash or a leading dot are passed over.
    if (lang.find('/') != std::string::npos || lang.empty() || lang[0] == '.') continue;
    if (isDir(res + "/" + lang + ".lproj")) {
      localization_ = NSString::stringWithUTF8(lang);
      break;
    }
  }
  return localization_.get();
}

Ref<NSString> NSBundle::pathForResource_ofType(NSString* name, NSString* type) {
  return pathForResource_ofType_inDirectory(name, type, nullptr);
}

Ref<NSString> NSBundle::pathForResource_ofType_inDirectory(NSString* name, NSString* type, NSString* subdirectory) {
  if (!name || name->length() == 0) return nullptr;
  std::string file = name->utf8();
  if (type && type->length()) file += "." + type->utf8();
  // A resource name never leaves the bundle.
  if (file.find('/') != std::string::npos || file == "." || file == "..") return nullptr;
  std::string sub = subdirectory && subdirectory->length() ? "/" + subdirectory->utf8() : std::string();
  // Refuses two dots anywhere in the subdirectory, even inside a name such as "a..b".
  if (sub.find("..") != std::string::npos) return nullptr;
  std::string res = resourcePath()->utf8();
  std::vector<std::string> dirs;
  // The first existing path wins. For a.txt in subdirectory x with language de the order is
  // x/de.lproj/a.txt, de.lproj/x/a.txt, x/a.txt, all under Contents/Resources.
  if (NSString* lang = localization()) dirs.push_back(res + sub + "/" + lang->utf8() + ".lproj");
  if (NSString* lang = localization()) dirs.push_back(res + "/" + lang->utf8() + ".lproj" + sub);
  dirs.push_back(res + sub);
  for (const std::string& d : dirs) {
    std::string p = d + "/" + file;
    struct stat st;
    if (stat(p.c_str(), &st) == 0) return NSString::stringWithUTF8(p);
  }
  return nullptr;
}

NSDictionary* NSBundle::stringTable(const std::string& table) {
  auto it = tables_.find(table);
  // A table without any file is cached as null, so this hit can return null as well.
  if (it != tables_.end()) return it->second.get();
  // The chosen language's table and the unlocalised one, merged (the language wins).
  Ref<NSMutableDictionary> merged = NSMutableDictionary::dictionary();
  std::string res = resourcePath()->utf8();
  std::vector<std::string> files;
  if (NSString* lang = localization()) files.push_back(res + "/" + lang->utf8() + ".lproj/" + table + ".strings");
  files.push_back(res + "/" + table + ".strings");
  bool any = false;
  for (const std::string& f : files) {
    Ref<NSObject> plist = zplat::readPropertyListFile(f, false);
    auto* d = dynamic_cast<NSDictionary*>(plist.get());
    if (!d) {
      if (plist) NSLog("NSBundle: string table %s is no dictionary", f.c_str());
      continue;
    }
    any = true;
    // The language's file is read first and a key already present is kept; swapping the files
    // would let the unlocalised text win.
    for (const auto& e : d->entries())
      if (!merged->objectForKey(e.first.get())) merged->setObject_forKey(e.second, e.first);
  }
  Ref<NSDictionary> result = any ? Ref<NSDictionary>(merged) : nullptr;
  tables_[table] = result;
  return result.get();
}

// Falls back from the table's string to a non-empty value and then to the key itself. A table name
// with a slash skips the tables, since it would become part of a file path.
Ref<NSString> NSBundle::localizedStringForKey_value_table(NSString* key, NSString* value, NSString* table) {
  if (!key) return value && value->length() ? Ref<NSString>(value) : NSString::string();
  std::string t = table && table->length() ? table->utf8() : std::string("Localizable");
  if (t.find('/') == std::string::npos)
    if (NSDictionary* d = stringTable(t))
      if (auto* s = dynamic_cast<NSString*>(d->objectForKey(key))) return s;
  if (value && value->length()) return value;
  return key;
}

bool NSBundle::load() {
  if (loaded_) return true;
  Ref<NSString> exe = executablePath();
  if (!exe) {
    NSLog("NSBundle: %@ names no CFBundleExecutable", path_.get());
    return false;
  }
  // RTLD_NOW reports unresolved symbols here instead of at some later call. RTLD_LOCAL keeps the
  // library's symbols out of the lookup for others, so each bundle can export the same entry name.
  void* h = dlopen(exe->UTF8String(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    NSLog("NSBundle: cannot load %@: %s", exe.get(), dlerror());
    return false;
  }
  using Entry = int (*)(zplat::ClassRegistry*);
  auto entry = reinterpret_cast<Entry>(dlsym(h, ZP_BUNDLE_ENTRY_NAME));
  if (!entry) {
    NSLog("NSBundle: %@ has no entry point %s", exe.get(), ZP_BUNDLE_ENTRY_NAME);
    dlclose(h);
    return false;
  }
  // The entry point receives this bundle's own registry, the one classNamed searches; a result of
  // 0 means failure.
  if (!entry(&registry_)) {
    NSLog("NSBundle: the entry point of %@ failed", exe.get());
    return false;  // the library stays mapped: its classes may be registered already
  }
  handle_ = h;  // never closed: objects of its classes may live until the process ends
  loaded_ = true;
  return true;
}

Class NSBundle::classNamed(NSString* name) { return name ? classNamed(name->UTF8String()) : nullptr; }

Class NSBundle::classNamed(const char* name) {
  // Asking for a class loads the library first, so this can run the bundle's code; a failed load
  // gives null.
  if (!name || !load()) return nullptr;
  return registry_.find(name);
}

Class NSBundle::principalClass() {
  auto* name = dynamic_cast<NSString*>(info_->objectForKey("NSPrincipalClass"));
  return name ? classNamed(name) : nullptr;
}

Ref<NSString> NSBundle::description() const {
  return NSString::stringWithFormat("NSBundle <%@> (%s)", path_.get(), loaded_ ? "loaded" : "not yet loaded");
}
