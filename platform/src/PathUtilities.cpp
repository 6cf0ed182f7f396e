// The user's home folder and login name.
#include <Foundation/NSPathUtilities.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

NSString* NSHomeDirectory() {
  // Computed on each call: tests move HOME. The result is kept until the next call.
  static Ref<NSString> last;
  const char* home = getenv("HOME");
  std::string h;
  if (home && *home) h = home;
  else if (struct passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
  if (h.empty()) return nullptr;
  if (!last || last->utf8() != h) last = NSString::stringWithUTF8(h);
  return last.get();
}

Ref<NSString> NSUserName() {
  struct passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? NSString::stringWithUTF8String(pw->pw_name) : nullptr;
}
