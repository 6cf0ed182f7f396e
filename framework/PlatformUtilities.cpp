/*
 * Connects the panels to the PPD, the print settings, the kernel version and the system's user,
 * group and host look-ups. The PPD selects a text encoding through a table, and the same encoding
 * has to go to CopyEncodedString and CopyDecodedString for a text to survive the round trip.
 * Version questions run from the kernel release to a packed number and then through a selector
 * table, with the packed number and the minor version cached. The user and group tests walk the C
 * library's shared records, so the order of those calls matters.
 */
#include "PlatformUtilities.h"

#include <ApplicationServices/ApplicationServices.h>
#include <zplat/Identity.h>

#include <arpa/inet.h>
#include <grp.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <zplat/Sysctl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FindRow.h"
#include "PPDKeywords.h"
#include "PPDLookup.h"
#include "SlashDecimal.h"
#include "TicketCharsets.h"

namespace ZT_PDE_PREFIX {

// ---- PPD access -----------------------------------------------------------------------------

ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name, const char* /*spec*/) {
  return zt::FindPPDAttrByPrefix(ppd, name);
}

namespace {

using zt::ticketcs::TicketCharset;

struct PrinterEncodingRow {
  TicketCharset charset;
  CFStringEncoding encoding;
};

// The platform's encoding for each character set the panels write in.
constexpr PrinterEncodingRow kPrinterEncodingTable[] = {
    {TicketCharset::UTF8, kCFStringEncodingUTF8},
    {TicketCharset::ShiftJISX0213, kCFStringEncodingShiftJIS_X0213},
    {TicketCharset::Latin1, kCFStringEncodingISOLatin1},
    {TicketCharset::WindowsLatin1, kCFStringEncodingWindowsLatin1},
};

}  // namespace

Ref<NSString> CopyPPDAttribute(ppd_file_t* ppd, const char* name) {
  if (ppd == nullptr) return nullptr;
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, name, nullptr);
  if (attr == nullptr || attr->value == nullptr) return nullptr;
  return CFStringCreateWithCString(kCFAllocatorDefault, attr->value, kCFStringEncodingUTF8);
}

CFStringEncoding GetEncodingInfoFromPPD(ppd_file_t* ppd) {
  const ppd_attr_t* attr =
      ppd != nullptr ? ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPrinterLanguageEncoding, nullptr) : nullptr;
  // A missing PPD, attribute or value reaches the look-up as null, so the default character set is
  // decided there and not here.
  const TicketCharset charset = zt::ticketcs::TicketCharsetForValue(attr != nullptr ? attr->value : nullptr);
  const PrinterEncodingRow* row = zt::FindRow(kPrinterEncodingTable, &PrinterEncodingRow::charset, charset);
  // The fallback covers a character set that has no row in the table.
  return row != nullptr ? row->encoding : kCFStringEncodingShiftJIS_X0213;
}

// ---- Ticket-string encoding -----------------------------------------------------------------

namespace {

// A ticket string is converted into 256 bytes: at most 255 and the terminator.
constexpr CFIndex kTicketBufferSize = 256;
// The slash-decimal form of a ticket string is at most this long.
constexpr size_t kMaxSlashDecimalLength = 1023;

}  // namespace

Ref<NSString> CopyEncodedString(CFStringRef string, CFStringEncoding encoding) {
  if (string == nullptr) return nullptr;
  char bytes[kTicketBufferSize] = {};
  // The conversion fails as a whole, with no cut text, when the bytes and their terminator need
  // more than the 256 available or a character has no form in the encoding.
  if (!CFStringGetCString(string, bytes, sizeof bytes, encoding)) {
    std::fputs("CopyEncodedString : CFStringGetCString failed.\n", stderr);
    return nullptr;
  }
  // The test sees bytes and not characters. The second byte of a two-byte Shift_JIS character can
  // be 0x5C, the backslash, and such a text is then stored in slash-decimal form too.
  if (!zt::slashdecimal::NeedsEncoding(bytes)) return Ref<NSString>(string);
  const std::string text = zt::slashdecimal::Encode(bytes, kMaxSlashDecimalLength);
  return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), encoding);
}

Ref<NSString> CopyDecodedString(CFStringRef string, CFStringEncoding encoding) {
  if (string == nullptr) {
    std::fputs("CopyDecodedString : an argument is NULL.\n", stderr);
    return nullptr;
  }
  // A leading slash is what marks the encoded form. It is unambiguous for texts from
  // CopyEncodedString, because a plain text with a slash anywhere in it is encoded there. The
  // length is tested first since an empty string has no character 0.
  if (CFStringGetLength(string) == 0 || CFStringGetCharacterAtIndex(string, 0) != u'/') {
    return Ref<NSString>(string);
  }
  char text[kTicketBufferSize] = {};
  if (!CFStringGetCString(string, text, sizeof text, encoding)) {
    std::fputs("CopyDecodedString : CFStringGetCString failed.\n", stderr);
    return nullptr;
  }
  const std::string bytes = zt::slashdecimal::Decode(text, zt::slashdecimal::LargePiece::kSaturate);
  return CFStringCreateWithCString(kCFAllocatorDefault, bytes.c_str(), encoding);
}

// ---- System version -------------------------------------------------------------------------

int32_t PackedVersionFromKernelRelease(const char* release) {
  int32_t version = 0x1000;
  if (release == nullptr) return version;
  // Kernel 10.x is system 10.6.x: the system's minor release is the kernel's major less 4, and
  // the maintenance release is the kernel's minor.
  char* end = nullptr;
  long major = std::strtol(release, &end, 10);
  // Unsigned arithmetic keeps the subtraction and shift defined for a major below 4, and the mask
  // keeps the result inside its four bits. For "10.8.0" this adds (10 - 4) << 4 = 0x60, and the 8
  // that follows completes 0x1068.
  if (major > 0) version += int32_t((static_cast<unsigned long>(major) - 4u) << 4 & 0xF0u);
  // The number may be the whole text, and end + 1 would then lie beyond the terminator. Otherwise
  // end stands on the dot, which is skipped.
  if (*end != '\0') {
    long minor = std::strtol(end + 1, nullptr, 10);
    if (minor > 0) version += int32_t(static_cast<unsigned long>(minor) & 0xFu);
  }
  return version;
}

namespace {

struct GestaltSelectorRow {
  uint32_t selector;
  int32_t (*value)(int32_t packed);
};

// For 0x1068 the rows give 0x1068, 10, 6 and 8. The top two hex digits are read as decimal digits,
// so 0x10 means 10 and not 16.
constexpr GestaltSelectorRow kGestaltSelectorTable[] = {
    {gestaltSystemVersion, [](int32_t p) { return p; }},
    {gestaltSystemVersionMajor, [](int32_t p) { return 10 * ((p >> 12) & 0xF) + ((p >> 8) & 0xF); }},
    {gestaltSystemVersionMinor, [](int32_t p) { return (p >> 4) & 0xF; }},
    {gestaltSystemVersionBugFix, [](int32_t p) { return p & 0xF; }},
};

}  // namespace

bool GestaltValueForSelector(uint32_t selector, int32_t packedVersion, int32_t* response) {
  const GestaltSelectorRow* row = zt::FindRow(kGestaltSelectorTable, &GestaltSelectorRow::selector, selector);
  if (row != nullptr && response != nullptr) *response = row->value(packedVersion);
  return row != nullptr;
}

namespace {

// The packed version of this process, and the minor version, each read on first use. For the
// user-interface thread only, like everything in the panels.
int32_t gPackedSystemVersion = -1;
// Here -1 means not read yet. Neither value can be -1 once read: the packed version lies between
// 0x1000 and 0x10FF, the minor version between 0 and 15.
int gOSMinorVersion = -1;

int32_t ReadPackedSystemVersion() {
  int name[2] = {CTL_KERN, KERN_OSRELEASE};
  char release[16] = {};
  size_t size = sizeof release;
  // A release text too long for the 16 bytes makes the call fail as well, and the version then
  // falls back to 0x1000.
  if (sysctl(name, 2, release, &size, nullptr, 0) != 0) return PackedVersionFromKernelRelease(nullptr);
  release[sizeof release - 1] = '\0';
  return PackedVersionFromKernelRelease(release);
}

}  // namespace

OSErr Gestalt_ALT(uint32_t selector, SInt32* response) {
  if (gPackedSystemVersion == -1) gPackedSystemVersion = ReadPackedSystemVersion();
  if (!GestaltValueForSelector(selector, gPackedSystemVersion, response)) {
    std::fprintf(stderr, "Gestalt_ALT : selector '%x' not supported.\n", selector);
    return -1;
  }
  return 0;
}

int getOSMinorVersion() {
  if (gOSMinorVersion == -1) {
    SInt32 minor = 0;
    Gestalt_ALT(gestaltSystemVersionMinor, &minor);
    gOSMinorVersion = minor;
  }
  return gOSMinorVersion;
}

// ---- Users and groups -----------------------------------------------------------------------

int CheckUserGroups(const char* userName, const char* groupName) {
  if (userName == nullptr || groupName == nullptr) return 0;
  const passwd* user = getpwnam(userName);
  if (user == nullptr) return 0;
  // The primary group is compared by number because a group's member list need not name the users
  // who have it as their primary group.
  const gid_t primaryGroup = user->pw_gid;

  int answer = 0;
  setgrent();
  while (const group* entry = getgrent()) {
    // The walk goes on past a matching entry that is not the primary group, so several entries
    // with the same name are all examined.
    if (std::strcmp(entry->gr_name, groupName) != 0) continue;
    if (entry->gr_gid == primaryGroup) {
      answer = 1;
      break;
    }
    for (char* const* member = entry->gr_mem; member != nullptr && *member != nullptr; ++member) {
      if (std::strcmp(*member, userName) == 0) answer = 1;
    }
  }
  // Both ways out of the loop come through here, so the group database is closed whatever the
  // answer.
  endgrent();
  return answer;
}

int IsUserAdmin() {
  // The real user counts, not the effective one, so a process running with another user's rights
  // is still judged by who started it.
  const passwd* me = getpwuid(getuid());
  if (me == nullptr || me->pw_name == nullptr) return 0;
  // getpwnam() in CheckUserGroups reuses the record that getpwuid() returned: keep a copy.
  const std::string name = me->pw_name;
  return CheckUserGroups(name.c_str(), zplat::administratorGroup().c_str());
}

// ---- Addresses ------------------------------------------------------------------------------

namespace {

void CopyCutToFit(char* buffer, size_t bufferSize, const char* text) {
  size_t length = std::strlen(text);
  // bufferSize must be at least 1, or the subtraction would wrap; CopyResolvedIPAddress turns away
  // 0 beforehand. A 16-byte buffer keeps at most 15 characters.
  if (length >= bufferSize) length = bufferSize - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

bool IsNumericAddress(const char* host) {
  // Sized for the longer IPv6 form, so that it can take the result of either conversion.
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

bool IsLinkLocal(const in6_addr& address) {
  // Link-local addresses are fe80::/10. Only the top two bits of the second byte belong to the
  // prefix, so it may run from 0x80 to 0xBF.
  return address.s6_addr[0] == 0xFE && (address.s6_addr[1] & 0xC0) == 0x80;
}

// The text of an IPv4 answer; false when it does not convert or does not fit.
bool WriteIPv4(const sockaddr_in& answer, char* buffer, size_t bufferSize) {
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, &answer.sin_addr, text, sizeof text) == nullptr) return false;
  // The size is checked before anything is written, so a refused answer leaves the buffer as it
  // was for the next one.
  if (std::strlen(text) + 1 > bufferSize) return false;
  std::memcpy(buffer, text, std::strlen(text) + 1);
  return true;
}

// The text of an IPv6 answer, with "%" and the interface of a link-local one when all of it fits.
bool WriteIPv6(const sockaddr_in6& answer, char* buffer, size_t bufferSize) {
  // Room for the longest address, the "%" and the longest interface name with its terminator, so
  // the suffix can be appended in place.
  char text[INET6_ADDRSTRLEN + 1 + IF_NAMESIZE];
  if (inet_ntop(AF_INET6, &answer.sin6_addr, text, INET6_ADDRSTRLEN) == nullptr) return false;
  size_t length = std::strlen(text);
  if (length + 1 > bufferSize) return false;

  char interfaceName[IF_NAMESIZE];
  // The order of the tests matters: interfaceName is filled by if_indextoname before its length is
  // taken. For fe80::1 on en0 the sum is 7 + 1 + 3 + 1 = 12 bytes, and an 11-byte buffer gets the
  // address without the interface.
  if (IsLinkLocal(answer.sin6_addr) && answer.sin6_scope_id != 0 &&
      if_indextoname(answer.sin6_scope_id, interfaceName) != nullptr &&
      length + 1 + std::strlen(interfaceName) + 1 <= bufferSize) {
    text[length] = '%';
    std::strcpy(text + length + 1, interfaceName);
    length = std::strlen(text);
  }
  std::memcpy(buffer, text, length + 1);
  return true;
}

}  // namespace

int CopyResolvedIPAddress(const char* host, char* buffer, size_t bufferSize) {
  if (host == nullptr || buffer == nullptr || bufferSize == 0) return 1;
  if (IsNumericAddress(host)) {
    CopyCutToFit(buffer, bufferSize, host);
    return 0;
  }

  addrinfo* answers = nullptr;
  if (getaddrinfo(host, nullptr, nullptr, &answers) != 0) {
    std::fputs("CopyResolvedIPAddress - getaddrinfo failed.\n", stderr);
    return 1;
  }
  // Answers are tried in the resolver's order, and the first one written ends the loop, whether
  // IPv4 or IPv6.
  for (const addrinfo* answer = answers; answer != nullptr; answer = answer->ai_next) {
    if (answer->ai_family == AF_INET6) {
      if (WriteIPv6(*reinterpret_cast<const sockaddr_in6*>(answer->ai_addr), buffer, bufferSize)) break;
      continue;  // an IPv6 answer that does not convert is passed over without a word
    }
    if (answer->ai_family == AF_INET &&
        WriteIPv4(*reinterpret_cast<const sockaddr_in*>(answer->ai_addr), buffer, bufferSize)) {
      break;
    }
    std::fputs("CopyResolvedIPAddress - inet_ntop-IPv4 error.\n", stderr);
  }
  freeaddrinfo(answers);
  // The result is 0 even if no answer was written, so a caller that must tell the difference has
  // to preset the buffer.
  return 0;
}

// ---- UTF-16 buffers -------------------------------------------------------------------------

int unicharLength(const uint16_t* buffer, long lengthInBytes) {
  if (buffer == nullptr || lengthInBytes <= 0) return -1;
  // An odd last byte is ignored, and the limit keeps the index within an int. Eight bytes holding
  // the units 0x41, 0x42, 0, 0x43 give 2.
  long units = lengthInBytes / 2;
  if (units > INT_MAX) units = INT_MAX;
  for (long i = 0; i < units; ++i) {
    if (buffer[i] == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ZT_PDE_PREFIX
