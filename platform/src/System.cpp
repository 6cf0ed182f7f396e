// System facts: kernel release, computer name.
#include <SystemConfiguration/SystemConfiguration.h>
#include <sys/sysctl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

ZP_IMPLEMENT_CLASS(OpaqueSCDynamicStore, "SCDynamicStore") {}

extern "C" int sysctl(int* name, unsigned namelen, void* oldp, size_t* oldlenp, void* newp, size_t newlen) {
  if (!name || namelen != 2 || name[0] != CTL_KERN || name[1] != KERN_OSRELEASE) {
    errno = ENOENT;
    return -1;
  }
  if (newp || newlen) {
    errno = EPERM;
    return -1;
  }
  if (!oldlenp) {
    errno = EINVAL;
    return -1;
  }
  const char* env = getenv("ZT_KERNEL_RELEASE");
  const char* release = env && *env ? env : "10.8.0";
  size_t need = strlen(release) + 1;
  if (!oldp) {
    *oldlenp = need;
    return 0;
  }
  if (*oldlenp < need) {
    *oldlenp = need;
    errno = ENOMEM;
    return -1;
  }
  memcpy(oldp, release, need);
  *oldlenp = need;
  return 0;
}

extern "C" int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen) {
  if (!name || strcmp(name, "kern.osrelease") != 0) {
    errno = ENOENT;
    return -1;
  }
  int mib[2] = {CTL_KERN, KERN_OSRELEASE};
  return sysctl(mib, 2, oldp, oldlenp, newp, newlen);
}

Ref<OpaqueSCDynamicStore> SCDynamicStoreCreate(CFAllocatorRef, CFStringRef, void*, void*) {
  return Ref<OpaqueSCDynamicStore>(new OpaqueSCDynamicStore());
}

// The value of a machine-info line: shell-like quoting with '...' or "..." and backslashes.
static std::string unquote(const std::string& v) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (quote == '\'') { if (c == '\'') quote = 0; else out += c; continue; }
    if (c == '\\' && i + 1 < v.size()) { out += v[++i]; continue; }
    if (quote == '"') { if (c == '"') quote = 0; else out += c; continue; }
    if (c == '\'' || c == '"') { quote = c; continue; }
    if (c == '#' && out.empty()) break;
    out += c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
  return out;
}

Ref<NSString> SCDynamicStoreCopyComputerName(SCDynamicStoreRef, CFStringEncoding* nameEncoding) {
  const char* env = getenv("ZT_MACHINE_INFO");
  std::ifstream in(env && *env ? env : "/etc/machine-info");
  std::string line, value;
  bool found = false;
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 16, "PRETTY_HOSTNAME=") != 0) continue;
    value = unquote(line.substr(start + 16));
    found = true;
  }
  if (!found || value.empty()) return nullptr;
  Ref<NSString> name = NSString::stringWithUTF8String(value.c_str());
  if (name && nameEncoding) *nameEncoding = kCFStringEncodingUTF8;
  return name;
}
