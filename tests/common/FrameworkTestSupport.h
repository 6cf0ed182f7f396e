// Shared pieces of the framework tests: the fixture bundles, a host object, captured log lines.
#pragma once

#include <PrintDialog/PDEPluginInterface.h>

#include <string>
#include <vector>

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

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace zt::test
