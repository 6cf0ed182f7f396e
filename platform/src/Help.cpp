// Apple Help: help-book registration, the user's help cache and opening pages.
#include <ApplicationServices/ApplicationServices.h>
#include <zplat/Help.h>
#include <zplat/Preferences.h>
#include <zplat/PropertyList.h>

#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

// Maps help book names to folders and opens their pages. Registration resolves the book folder of
// a bundle, remembers it for this process and merges it into a property list in the user's
// configuration folder. Opening a page looks in the process map first and then in that list,
// checks that the page lies within the book, reports it to the handler or standard error, and last
// starts a desktop opener.
extern char** environ;

namespace {

std::map<std::string, std::string>& books() {  // book name -> book folder
  // The map is never freed, so it can still be used while static objects are destroyed at exit.
  static auto* m = new std::map<std::string, std::string>();
  return *m;
}

std::function<void(const std::string&, const std::string&)>& helpHandler() {
  static std::function<void(const std::string&, const std::string&)> h;
  return h;
}

// Makes the folders leading to a file but not the last component: "/a/b/c.plist" creates "/a" and
// "/a/b". The search starts at 1 to pass over the root slash, and a folder that already exists is
// no error.
bool makeParents(const std::string& path) {
  for (size_t pos = 1; (pos = path.find('/', pos)) != std::string::npos; ++pos)
    if (mkdir(path.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST) return false;
  return true;
}

bool onPath(const char* program) {
  const char* path = getenv("PATH");
  if (!path) return false;
  std::string all(path);
  size_t start = 0;
  while (start <= all.size()) {
    size_t colon = all.find(':', start);
    std::string dir = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Empty parts of PATH, which a shell takes as the current folder, are passed over.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

void openWithDesktop(const std::string& url) {
  std::string opener;
  // The variable decides whenever it is set. Without it, xdg-open is used only if a display is
  // named and the program is found on PATH.
  if (const char* o = getenv("ZT_HELP_OPENER")) opener = o;  // empty: no opener
  else if ((getenv("DISPLAY") || getenv("WAYLAND_DISPLAY")) && onPath("xdg-open")) opener = "xdg-open";
  if (opener.empty()) return;
  // No shell: the URL is one argument whatever it holds.
  std::vector<char*> argv = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
    int status;
    // Collects the child so that no zombie remains, which means the caller blocks until the opener
    // ends. A signal only restarts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace

namespace zplat {
void setHelpHandler(std::function<void(const std::string& file, const std::string& anchor)> handler) {
  helpHandler() = std::move(handler);
}
std::string helpCachePath() {
  std::string dir = userConfigDir();
  return dir.empty() ? std::string() : dir + "/help-cache.plist";
}
}  // namespace zplat

OSStatus AHRegisterHelpBook(const FSRef* appBundleRef) {
  if (!appBundleRef || appBundleRef->path.empty()) return paramErr;
  NSBundle* bundle = NSBundle::bundleWithPath(NSString::stringWithUTF8(appBundleRef->path));
  if (!bundle) return kAHInternalErr;
  auto* name = ns_cast<NSString>(bundle->objectForInfoDictionaryKey("CFBundleHelpBookName"));
  auto* folder = ns_cast<NSString>(bundle->objectForInfoDictionaryKey("CFBundleHelpBookFolder"));
  NSString* identifier = bundle->bundleIdentifier();
  if (!name || !folder || !identifier) return kAHInternalErr;
  Ref<NSString> folderPath = bundle->pathForResource_ofType(folder, nullptr);
  if (!folderPath) return kAHInternalErr;
  char real[PATH_MAX];
  // realpath also fails for a folder that does not exist, so only a folder present now is
  // registered, under its absolute path.
  if (!realpath(folderPath->UTF8String(), real)) return kAHInternalErr;
  books()[name->utf8()] = real;

  // The user's help cache: this book first in the list of the bundle, the bundle last in order.
  std::string cache = zplat::helpCachePath();
  Ref<NSObject> plist = zplat::readPropertyListFile(cache, true);
  Ref<NSMutableDictionary> root = ns_cast<NSMutableDictionary>(plist);
  // A list that is missing or of the wrong type is started afresh, here and for the two
  // collections inside it, instead of failing the registration.
  if (!root) root = NSMutableDictionary::dictionary();
  Ref<NSMutableDictionary> registered = ns_cast<NSMutableDictionary>(root->objectForKey("RegisteredBooks"));
  if (!registered) registered = NSMutableDictionary::dictionary();
  Ref<NSMutableDictionary> entry = NSMutableDictionary::dictionary();
  entry->setObject_forKey(name, "name");
  entry->setObject_forKey(NSString::stringWithFormat("file://%s/", real), "url");
  // Any earlier list under this identifier is replaced, so registering again does not pile up
  // entries.
  registered->setObject_forKey(NSArray::arrayWithObjects({entry}), identifier);
  root->setObject_forKey(registered, "RegisteredBooks");
  Ref<NSMutableArray> order = ns_cast<NSMutableArray>(root->objectForKey("RegistrationOrder"));
  if (!order) order = NSMutableArray::array();
  // Removing before adding moves the bundle to the end without a duplicate: A, B, C becomes B, C,
  // A when A registers again.
  order->removeObject(identifier);
  order->addObject(identifier);
  root->setObject_forKey(order, "RegistrationOrder");
  if (!makeParents(cache) || !zplat::writePropertyListFile(root, cache, true)) return kAHInternalErr;
  return noErr;
}

OSStatus AHGotoPage(CFStringRef bookname, CFStringRef path, CFStringRef anchor) {
  if (!bookname) return paramErr;
  auto it = books().find(bookname->utf8());
  std::string folder;
  if (it != books().end()) {
    folder = it->second;
  } else {  // a book registered by an earlier process
    Ref<NSObject> plist = zplat::readPropertyListFile(zplat::helpCachePath(), false);
    if (auto* reg = ns_cast<NSDictionary>(ns_cast<NSDictionary>(plist) ? ns_cast<NSDictionary>(plist)->objectForKey("RegisteredBooks") : nullptr))
      for (const auto& e : reg->entries())
        if (auto* list = ns_cast<NSArray>(e.second))
          for (NSObject* o : *list)
            if (auto* d = ns_cast<NSDictionary>(o))
              if (auto* n = ns_cast<NSString>(d->objectForKey("name")); n && n->isEqualToString(bookname))
                if (auto* u = ns_cast<NSString>(d->objectForKey("url")); u && u->hasPrefix(NSSTR("file://")))
                  folder = u->substringFromIndex(7)->utf8();
  }
  if (folder.empty()) return kAHInternalErr;
  std::string page = folder + "/" + (path && path->length() ? path->utf8() : std::string("index.html"));
  char real[PATH_MAX], realFolder[PATH_MAX];
  // The page must exist and stay inside the book, whatever the path (it may come from a PPD).
  if (!realpath(page.c_str(), real) || !realpath(folder.c_str(), realFolder)) return kAHInternalErr;
  std::string r(real), f(realFolder);
  // Both paths are resolved by now, so ".." and symbolic links have been followed. The prefix
  // alone would not do: with the folder "/b/Help", "/b/Help2/x.html" also starts with it, so the
  // next character must be a slash.
  if (r.compare(0, f.size(), f) != 0 || (r.size() > f.size() && r[f.size()] != '/')) return kAHInternalErr;
  std::string a = anchor ? anchor->utf8() : std::string();
  if (helpHandler()) {
    helpHandler()(r, a);
  } else {
    fprintf(stderr, "Help: %s%s%s\n", r.c_str(), a.empty() ? "" : "#", a.c_str());
    fflush(stderr);
  }
  // The opener is tried whether or not a handler took the page, and its outcome does not change
  // the result.
  openWithDesktop("file://" + r + (a.empty() ? "" : "#" + a));
  return noErr;
}
