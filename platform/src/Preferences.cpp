// Preferences in property-list files with the application, user and host scopes.
#include <CoreFoundation/CoreFoundation.h>
#include <zplat/Preferences.h>
#include <zplat/PropertyList.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

// Maps an application, user and host to one property-list file and caches that file's values by
// path. Reads and writes work on the cached copy; CFPreferencesSynchronize writes a changed copy
// out and drops it, so that the next read goes back to the file. Between holdPreferenceWrites and
// writeHeldPreferences, synchronising only marks the copy, and the latter call does the writing. A
// change that was never synchronised does not reach the file.
NSString* const kCFPreferencesAnyApplication = zplat::makeConstantString("kCFPreferencesAnyApplication");
NSString* const kCFPreferencesCurrentApplication = zplat::makeConstantString("kCFPreferencesCurrentApplication");
NSString* const kCFPreferencesAnyHost = zplat::makeConstantString("kCFPreferencesAnyHost");
NSString* const kCFPreferencesCurrentHost = zplat::makeConstantString("kCFPreferencesCurrentHost");
NSString* const kCFPreferencesAnyUser = zplat::makeConstantString("kCFPreferencesAnyUser");
NSString* const kCFPreferencesCurrentUser = zplat::makeConstantString("kCFPreferencesCurrentUser");

extern "C" char* program_invocation_short_name;

namespace {

// One cached file. values is never null once load has made the entry, dirty says that it differs
// from the file, and privateFile picks the access rights for the file and its folders.
struct Domain {
  Ref<NSMutableDictionary> values;
  bool dirty = false;
  bool held = false;  // synchronised while writes are held: written by writeHeldPreferences
  bool privateFile = false;
};

// A map keeps its elements in place when others are added, so a reference from load stays good
// until its own entry is erased or the cache is cleared.
std::map<std::string, Domain>& domains() {
  static auto* d = new std::map<std::string, Domain>();  // lives for the process
  return *d;
}

// While set, Synchronize keeps what it would write in memory for writeHeldPreferences.
bool& holdingWrites() {
  static bool holding = false;
  return holding;
}

bool same(CFStringRef a, NSString* b) { return a && a->isEqualToString(b); }

// Makes the folders of path: 0700 for a user's; for the all-users scope 02775 whatever the umask,
// as the install makes its folder, so that every administrator can replace what another stored.
bool makeParents(const std::string& path, bool privateFile) {
  const mode_t mode = privateFile ? 0700 : 02775;
  // Starting at 1 skips the root slash, and the last part is left out as no slash follows it:
  // "/a/b/c.plist" makes "/a" and "/a/b".
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos) {
    std::string dir = path.substr(0, pos);
    if (mkdir(dir.c_str(), mode) == 0) {
      // Only a folder made just now gets its mode set; one that exists already keeps its own.
      if (!privateFile && chmod(dir.c_str(), mode) != 0) return false;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return true;
}

// If the folders cannot be made, the file is not tried. Either way errno is what
// writeHeldPreferences reports.
bool write(const std::string& path, const Domain& d) {
  return makeParents(path, d.privateFile) && zplat::writePropertyListFile(d.values, path, d.privateFile);
}

// Reads the file only when its path is not cached; privateFile has no effect on an entry that is.
// Contents that are not a dictionary give an empty one.
Domain& load(const std::string& path, bool privateFile) {
  auto it = domains().find(path);
  if (it != domains().end()) return it->second;
  Domain d;
  d.privateFile = privateFile;
  zplat::FileRead how;
  Ref<NSObject> plist = zplat::readPropertyListFile(path, true, &how);
  if (auto* dict = ns_cast<NSMutableDictionary>(plist)) d.values = dict;
  else d.values = NSMutableDictionary::dictionary();
  // A refused file counts as empty and is replaced whole at the next synchronisation.
  d.dirty = how == zplat::FileRead::Refused;
  return domains()[path] = d;
}

bool isUserScope(CFStringRef user) { return !same(user, kCFPreferencesAnyUser); }

}  // namespace

namespace zplat {
// XDG_CONFIG_HOME counts only if it is an absolute path; otherwise .config in the home folder is
// used. Without a home folder the result is empty.
std::string userConfigDir() {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" ZT_PRODUCT_FOLDER;
  NSString* home = NSHomeDirectory();
  if (!home || home->length() == 0) return std::string();
  return home->utf8() + "/.config/" ZT_PRODUCT_FOLDER;
}

// An empty result means that there is no such file, and callers must test for it. With the
// application "app" and any host the file is app.plist in the chosen folder; for the current host
// "a/b" it is ByHost/app.a_b.plist.
std::string preferencesPath(CFStringRef app, CFStringRef user, CFStringRef host) {
  if (!app || !user || !host) return std::string();
  std::string name;
  if (same(app, kCFPreferencesAnyApplication)) name = ".GlobalPreferences";
  else if (same(app, kCFPreferencesCurrentApplication)) name = program_invocation_short_name;
  else name = app->utf8();
  // The name must stay a single file name within dir, so slashes and the two dot names are turned
  // down.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::string();
  std::string dir;
  if (same(user, kCFPreferencesAnyUser)) {
    const char* sys = getenv("ZT_PREFERENCES_SYSTEM_DIR");
    dir = sys && *sys ? sys : ZT_SHARED_PREFERENCES_DIR;
  } else if (same(user, kCFPreferencesCurrentUser)) {
    const char* u = getenv("ZT_PREFERENCES_USER_DIR");
    if (u && *u) {
      dir = u;
    } else {
      dir = userConfigDir();
      if (dir.empty()) return std::string();
    }
  } else {
    return std::string();  // other users' preferences are not reachable
  }
  if (same(host, kCFPreferencesCurrentHost)) {
    char hn[256] = "";
    // One byte less than the buffer is offered, so the zero at its end survives even when a long
    // name is cut off.
    if (gethostname(hn, sizeof hn - 1) != 0 || !*hn) strcpy(hn, "localhost");
    std::string h(hn);
    for (char& c : h)
      if (c == '/') c = '_';
    return dir + "/ByHost/" + name + "." + h + ".plist";
  }
  if (!same(host, kCFPreferencesAnyHost)) return std::string();
  return dir + "/" + name + ".plist";
}

// Drops unwritten changes too, including held ones.
void resetPreferencesCache() { domains().clear(); }

void holdPreferenceWrites() { holdingWrites() = true; }

// Ends the holding and empties the whole cache. Only entries both changed and synchronised are
// written; other changes are dropped, and so are those whose write failed, which are returned with
// the reason.
std::vector<UnwrittenPreferences> writeHeldPreferences() {
  holdingWrites() = false;
  std::vector<UnwrittenPreferences> failed;
  for (auto it = domains().begin(); it != domains().end();) {
    if (it->second.dirty && it->second.held && !write(it->first, it->second))
      failed.push_back({it->first, strerror(errno), !it->second.privateFile});
    it = domains().erase(it);
  }
  return failed;
}
}  // namespace zplat

Ref<NSObject> CFPreferencesCopyValue(CFStringRef key, CFStringRef app, CFStringRef user, CFStringRef host) {
  std::string path = zplat::preferencesPath(app, user, host);
  if (!key || path.empty()) return nullptr;
  // Reads the cached copy, so a value set before is seen even if it was not synchronised yet.
  return load(path, isUserScope(user)).values->objectForKey(key);
}

void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef app, CFStringRef user, CFStringRef host) {
  std::string path = zplat::preferencesPath(app, user, host);
  if (!key || path.empty()) return;
  // Checked before the value enters the cache, since a value that a property list cannot hold
  // would spoil the writing of the whole file. Null skips the check.
  if (value && !CFPropertyListIsValid(value, kCFPropertyListXMLFormat_v1_0)) return;
  Domain& d = load(path, isUserScope(user));
  d.values->setObject_forKey(value, key);
  d.dirty = true;
}

// True means that nothing had to be written, the write succeeded, or it was put off while writes
// are held. In that last case a failure shows up only in the result of writeHeldPreferences.
Boolean CFPreferencesSynchronize(CFStringRef app, CFStringRef user, CFStringRef host) {
  std::string path = zplat::preferencesPath(app, user, host);
  if (path.empty()) return false;
  auto it = domains().find(path);
  if (it == domains().end() || !it->second.dirty) {
    if (it != domains().end()) domains().erase(it);  // read afresh next time
    return true;
  }
  if (holdingWrites()) {  // written, or dropped, at the end of the dialog
    it->second.held = true;
    return true;
  }
  bool ok = write(path, it->second);
  domains().erase(it);  // a refused write is dropped: the next read sees the files again
  return ok;
}

// Looks only in the current user's file for any host; the other scopes are not searched.
Ref<NSObject> CFPreferencesCopyAppValue(CFStringRef key, CFStringRef app) {
  return CFPreferencesCopyValue(key, app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}
