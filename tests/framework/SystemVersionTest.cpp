#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "FrameworkTestSupport.h"
#include "PlatformUtilities.h"

namespace {

using namespace ztpde;

// Runs fn in a child process and returns what it returned. The version caches of this program's
// copy of the framework are used in children only, so every child starts with them unset.
std::string InChild(const std::function<std::string()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string out = fn();
    (void)!write(fds[1], out.data(), out.size());
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

struct KernelCase {
  const char* release;  // null: the platform's default
  const char* answers;  // sysv sys1 sys2 sys3 and getOSMinorVersion
};

class GestaltFromKernel : public ::testing::TestWithParam<KernelCase> {};

TEST_P(GestaltFromKernel, FourSelectorsAndTheMinorVersion) {
  const KernelCase& c = GetParam();
  const std::string answers = InChild([&c] {
    zt::test::ScopedEnv kernel("ZT_KERNEL_RELEASE", c.release);
    std::string out;
    for (uint32_t selector : {gestaltSystemVersion, gestaltSystemVersionMajor, gestaltSystemVersionMinor,
                              gestaltSystemVersionBugFix}) {
      SInt32 value = -7;
      const OSErr result = Gestalt_ALT(selector, &value);
      char text[32];
      std::snprintf(text, sizeof text, result == 0 ? "%x " : "error ", static_cast<unsigned>(value));
      out += text;
    }
    return out + std::to_string(getOSMinorVersion());
  });
  EXPECT_EQ(answers, c.answers) << (c.release ? c.release : "(default)");
}

INSTANTIATE_TEST_SUITE_P(Table, GestaltFromKernel,
                         ::testing::Values(KernelCase{"10.8.0", "1068 a 6 8 6"},    // 10.6.8
                                           KernelCase{"9.8.0", "1058 a 5 8 5"},     // 10.5.8
                                           KernelCase{"11.4.2", "1074 a 7 4 7"},    // 10.7.4
                                           KernelCase{nullptr, "1068 a 6 8 6"},     // the default
                                           KernelCase{"abc", "1000 a 0 0 0"},
                                           KernelCase{"0123456789.12345678", "1000 a 0 0 0"}));  // too long

TEST(GestaltAlt, UnsupportedSelectorLeavesTheOutputAlone) {
  const std::string answer = InChild([] {
    SInt32 value = -7;
    testing::internal::CaptureStderr();
    const OSErr result = Gestalt_ALT(FourCharCode("sysx"), &value);
    return std::to_string(result) + " " + std::to_string(value) + " " + testing::internal::GetCapturedStderr();
  });
  EXPECT_EQ(answer, "-1 -7 Gestalt_ALT : selector '73797378' not supported.\n");
}

TEST(GestaltAlt, VersionIsReadOncePerProcess) {
  const std::string answers = InChild([] {
    std::string out;
    for (const char* release : {"9.8.0", "11.0.0"}) {
      zt::test::ScopedEnv kernel("ZT_KERNEL_RELEASE", release);
      SInt32 value = 0;
      Gestalt_ALT(gestaltSystemVersion, &value);
      out += std::to_string(value) + " " + std::to_string(getOSMinorVersion()) + " ";
    }
    return out;
  });
  EXPECT_EQ(answers, std::to_string(0x1058) + " 5 " + std::to_string(0x1058) + " 5 ");
}

}  // namespace
