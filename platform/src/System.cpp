// System facts: the computer name.
#include <SystemConfiguration/SystemConfiguration.h>
#include <zplat/BoundedFile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Finds the computer name in a machine-info file, whose path is ZT_MACHINE_INFO when set and
// /etc/machine-info otherwise. The lookup scans for the PRETTY_HOSTNAME line, strips its quoting
// and returns the text, or null when the line is missing or its value is empty. The store argument
// plays no part in it.
ZP_IMPLEMENT_CLASS(OpaqueSCDynamicStore, "SCDynamicStore") {}

Ref<OpaqueSCDynamicStore> SCDynamicStoreCreate(CFAllocatorRef, CFStringRef, void*, void*) {
  return Ref<OpaqueSCDynamicStore>(new OpaqueSCDynamicStore());
}

// The value of a machine-info line: shell-like quoting with '...' or "..." and backslashes.
static std::string unquote(const std::string& v) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    // Must come before the backslash test, because a backslash inside single quotes is an ordinary
    // character.
    if (quote == '\'') { if (c == '\'') quote = 0; else out += c; continue; }
    if (c == '\\' && i + 1 < v.size()) { out += v[++i]; continue; }
    if (quote == '"') { if (c == '"') quote = 0; else out += c; continue; }
    if (c == '\'' || c == '"') { quote = c; continue; }
    // A # starts a comment only while nothing has been collected, so a#b keeps its #.
    if (c == '#' && out.empty()) break;
    out += c;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
  return out;
}

// Far above the few lines of /etc/machine-info.
constexpr size_t kMaxMachineInfoSize = 64 * 1024;

Ref<NSString> SCDynamicStoreCopyComputerName(SCDynamicStoreRef, CFStringEncoding* nameEncoding) {
  const char* env = getenv("ZT_MACHINE_INFO");
  const char* path = env && *env ? env : "/etc/machine-info";
  // Read within bounds: a few lines of key=value, never a device or a FIFO read for ever.
  std::string bytes, why;
  zplat::FileRead r = zplat::readBoundedFile(path, kMaxMachineInfoSize, bytes, &why);
  if (r == zplat::FileRead::Refused) NSLog("%s ignored: %s", path, why.c_str());
  std::istringstream in(bytes);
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
