// The colour-accounting panel as the print dialog sees it (the built HueGuardPDE bundle on a test
// host), with its inner objects (controller, model, settings dialogs, controls) reached the way the
// interface file reaches them, by key and by identifier.
#pragma once

#include <zplat/UIDriver.h>

#include <filesystem>
#include <optional>
#include <string>

#include "PanelTestSupport.h"

namespace zt::test {

// The full print-settings key of an accounting key name ("JBAVersion").
inline std::string AccountingKey(const std::string& name) { return PrintSettingsKey(name); }
inline std::string Scrambled(const std::string& bytes) { return ScrambledPassword(bytes); }
// The name of the user the tests run as.
std::string CurrentUserName();
// The system minor version that the plug-in sees (6 for 10.6.8, from ZT_KERNEL_RELEASE).
int MinorSystemVersion();

// A PPD made of a few lines (none for nullopt), accounting settings by key name, and the printer.
struct PanelSetup {
  PanelSetup() = default;
  PanelSetup(std::optional<std::string> lines, SettingList initial = {}, std::string printer = "cp5000")
      : ppdLines(std::move(lines)), settings(std::move(initial)), printerID(std::move(printer)) {}

  std::optional<std::string> ppdLines = std::string();
  SettingList settings;
  std::string printerID = "cp5000";
  bool printSettings = true;
};

class AccountingPanel : public PanelHost {
 public:
  explicit AccountingPanel(const PanelSetup& setup = {});

  static NSBundle* Bundle() { return LoadBundle(ZT_HUEGUARD_BUNDLE); }

  NSObject* controller() const;
  NSObject* model() const;
  // A dialog controller of the interface file: "adminController" or "userController".
  NSObject* dialogController(const char* which) const;
  // A control of the view or of a settings dialog, by identifier.
  NSView* control(const std::string& identifier);
  NSTextField* field(const std::string& identifier) { return ns_cast<NSTextField>(control(identifier)); }

  static void Set(NSObject* object, const char* key, const std::string& text);
  static void Set(NSObject* object, const char* key, long long number);
  // Sends an action ("setDetailedSettings:") as a click would.
  static void Send(NSObject* target, const char* action);

  // An accounting setting by key name, nullopt when absent.
  std::optional<std::string> Setting(const std::string& name) const { return PanelHost::Setting(AccountingKey(name)); }
  void SetSetting(const std::string& name, const std::string& value) {
    PanelHost::SetSetting(AccountingKey(name), value);
  }
};

// Each test has empty preference folders of its own, no computer name, no administrator group,
// fresh caches, and no modal handler left over.
class AccountingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path SharedPreferences() const;  // the all-users file
  std::filesystem::path UserPreferences() const;    // the current user's file

  TempDir prefs_{"zt-hueguard-prefs"};
  std::optional<ScopedEnv> system_, user_, machine_, groups_, adminGroup_;
};

}  // namespace zt::test
