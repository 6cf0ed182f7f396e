// The sending machine as the printer's accounting records it: the network host name and the host's
// IPv4 address in the "I" + eight hexadecimal digits form. The look-ups go through a resolver that
// a test can replace; the panel always uses the system's.
#pragma once

#include <netdb.h>

#include <cstddef>
#include <string>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

struct HostResolver {
  int (*getHostName)(char* name, size_t length);
  hostent* (*getHostByName)(const char* name);
};

// gethostname and gethostbyname.
const HostResolver& SystemHostResolver();

struct HostIdentity {
  std::string hostName;   // "" when the machine has none
  std::string ipAddress;  // "IC0A80105" for 192.168.1.5; "" without a host name or an IPv4 address
};

HostIdentity LookUpHostIdentity(const HostResolver& resolver = SystemHostResolver());

// "I" and the four bytes of an IPv4 address in network order, two upper-case hexadecimal digits each.
std::string IPv4AddressText(const unsigned char (&address)[4]);

}  // namespace ZT_PDE_PREFIX
