// Shared pieces of the framework tests: the fixture bundles, a host object, captured log lines.
#pragma once

#include <PrintDialog/PDEPluginInterface.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestProcesses.h"

namespace zt::test {

// One of the fixture plug-ins, "FrameworkTwinHueGuard" or "FrameworkTwinJobType" (not loaded).
NSBundle* TwinBundle(const char* name);

// The host object that the print dialog lends a panel.
class TestCallback : public PDEPluginCallback {
  ZP_CLASS(TestCallback, PDEPluginCallback)
  ppd_file_t* ppdFile() override { return ppd; }
  PMPrintSettings printSettings() override { return settings; }
  ::PMPrinter PMPrinter() override { return printer; }

  ppd_file_t* ppd = nullptr;
  Ref<OpaquePMPrintSettings> settings;
  Ref<OpaquePMPrinter> printer;
};

// Catches the system-log lines while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Tests that read the fixture bundles' string tables: a fixed language, fresh language choices,
// and the first twin bundle at hand.
class LocalizedTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScopedEnv lang_{"LANG", "C.UTF-8"};
  ScopedEnv language_{"LANGUAGE", nullptr};
  ScopedEnv all_{"LC_ALL", nullptr};
  ScopedEnv messages_{"LC_MESSAGES", nullptr};
  NSBundle* bundle_ = nullptr;  // FrameworkTwinHueGuard
};

}  // namespace zt::test
