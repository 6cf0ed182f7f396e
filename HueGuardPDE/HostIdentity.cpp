/*
 * Finds the machine's network name and writes its first IPv4 address as text. LookUpHostIdentity
 * asks the resolver for the name, then resolves that name to an address. A step that fails returns
 * what is filled in so far, so a name can come back without an address.
 */
#include "HostIdentity.h"

#include <unistd.h>

#include <cstring>

namespace ZT_PDE_PREFIX {

namespace {

int SystemGetHostName(char* name, size_t length) { return gethostname(name, length); }
hostent* SystemGetHostByName(const char* name) { return gethostbyname(name); }

// The host name buffer of the accounting record.
constexpr size_t kHostNameBufferSize = 128;

}  // namespace

const HostResolver& SystemHostResolver() {
  static const HostResolver resolver{SystemGetHostName, SystemGetHostByName};
  return resolver;
}

std::string IPv4AddressText(const unsigned char (&address)[4]) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string text = "I";
  for (unsigned char byte : address) {
    text += kHexDigits[byte >> 4];
    // The low half follows the high half: the byte 168 is 0xA8 and adds "A8".
    text += kHexDigits[byte & 0x0F];
  }
  return text;
}

HostIdentity LookUpHostIdentity(const HostResolver& resolver) {
  HostIdentity identity;
  char name[kHostNameBufferSize] = {};
  // gethostname need not terminate a name that fills the buffer.
  if (resolver.getHostName(name, sizeof name - 1) != 0) return identity;
  identity.hostName = name;

  const hostent* host = resolver.getHostByName(name);
  // The copy below takes four bytes, so anything but a four-byte IPv4 entry must stop here.
  if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 || host->h_addr_list == nullptr ||
      host->h_addr_list[0] == nullptr) {
    return identity;
  }
  unsigned char address[4];
  std::memcpy(address, host->h_addr_list[0], sizeof address);
  identity.ipAddress = IPv4AddressText(address);
  return identity;
}

}  // namespace ZT_PDE_PREFIX
