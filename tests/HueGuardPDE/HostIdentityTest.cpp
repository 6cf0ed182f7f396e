// The machine's identity in the accounting record, through a resolver of the test's.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "HostIdentity.h"

namespace {

using zt_hueguard_test_::HostIdentity;
using zt_hueguard_test_::HostResolver;
using zt_hueguard_test_::LookUpHostIdentity;

// What the fake resolver answers.
struct FakeHost {
  const char* name = nullptr;  // null: gethostname fails
  int family = AF_INET;
  const char* address = nullptr;  // null: gethostbyname finds nothing
};
// The resolver is made of plain functions, which carry no state, so a test passes its answers in
// through gHost and reads the queried name back from gLookedUp.
FakeHost gHost;
std::string gLookedUp;

int FakeGetHostName(char* buffer, size_t length) {
  if (gHost.name == nullptr) return -1;
  // A name that fills the buffer leaves it without a terminating zero, as the real call may, so
  // the caller has to end the string itself.
  std::strncpy(buffer, gHost.name, length);
  return 0;
}

hostent* FakeGetHostByName(const char* name) {
  gLookedUp = name;
  if (gHost.address == nullptr) return nullptr;
  // Static because the entry is returned by pointer, as gethostbyname does; the next call
  // overwrites it. Sixteen bytes hold an IPv6 address, the larger of the two.
  static unsigned char bytes[16];
  static char* list[2] = {reinterpret_cast<char*>(bytes), nullptr};
  static hostent entry;
  entry.h_name = const_cast<char*>(gHost.name);
  entry.h_addrtype = gHost.family;
  entry.h_length = gHost.family == AF_INET ? 4 : 16;
  entry.h_addr_list = list;
  EXPECT_EQ(inet_pton(gHost.family, gHost.address, bytes), 1) << gHost.address;
  return &entry;
}

constexpr HostResolver kFakeResolver{FakeGetHostName, FakeGetHostByName};

struct HostCase {
  const char* label;
  FakeHost host;
  const char* hostName;
  const char* ipAddress;
};

class HostIdentityTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostIdentityTest, NameAndAddress) {
  const HostCase& c = GetParam();
  gHost = c.host;
  // Cleared so that an empty value afterwards means no address was looked up, as expected when the
  // host name call fails.
  gLookedUp.clear();
  const HostIdentity identity = LookUpHostIdentity(kFakeResolver);
  EXPECT_EQ(identity.hostName, c.hostName);
  EXPECT_EQ(identity.ipAddress, c.ipAddress);
  EXPECT_EQ(gLookedUp, c.host.name != nullptr ? c.host.name : "") << "the address is that of the host name";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostIdentityTest,
    ::testing::Values(HostCase{"tenDotOne", {"pc1", AF_INET, "10.0.0.1"}, "pc1", "I0A000001"},
                      HostCase{"privateNet", {"pc2", AF_INET, "192.168.1.5"}, "pc2", "IC0A80105"},
                      HostCase{"highBytes", {"pc3", AF_INET, "255.171.0.16"}, "pc3", "IFFAB0010"},
                      HostCase{"noAddress", {"pc4", AF_INET, nullptr}, "pc4", ""},
                      HostCase{"ipv6Only", {"pc5", AF_INET6, "fe80::1"}, "pc5", ""},
                      HostCase{"noHostName", {nullptr, AF_INET, "10.0.0.1"}, "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Of the 200 characters 127 remain, which leaves one byte of 128 for the terminating zero, and the
// address is still found.
TEST(HostIdentity, LongHostNameIsCutToTheBuffer) {
  const std::string longName(200, 'h');
  gHost = FakeHost{longName.c_str(), AF_INET, "10.0.0.1"};
  const HostIdentity identity = LookUpHostIdentity(kFakeResolver);
  EXPECT_EQ(identity.hostName, std::string(127, 'h'));
  EXPECT_EQ(identity.ipAddress, "I0A000001");
}

}  // namespace
