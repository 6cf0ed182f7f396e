// A panel as the print dialog sees it, for the tests of the two panels: a built plug-in bundle, its
// plug-in and one panel on a host object with a PPD made of a few lines, a print-settings store and
// a printer. Also what the tests of a panel catch while they run: alerts, help pages, modal runs.
#pragma once

#include <PrintDialog/PDEPluginInterface.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "PpdTestSupport.h"
#include "PrintSettingsKeys.h"

namespace zt::test {

using SettingList = std::vector<std::pair<std::string, std::string>>;

// The prefix of both panels' print-settings keys, and the full key of a key name ("PrintType").
using key::kPrintSettingsPrefix;
inline std::string PrintSettingsKey(const std::string& name) { return kPrintSettingsPrefix + name; }

// The bytes scrambled and Base64-encoded as the printer expects them.
std::string ScrambledPassword(const std::string& bytes);

// The host a panel gets: a PPD made of a few lines (none for nullopt), a print-settings store (none
// when printSettings is false) holding some settings, and a printer (none for an empty identifier).
struct PanelHostSetup {
  std::optional<std::string> ppdLines = std::string();
  bool printSettings = true;
  SettingList settings;  // full keys
  std::string printerID;
};

class PanelHost {
 public:
  PanelHost(const char* bundlePath, const PanelHostSetup& setup);
  virtual ~PanelHost();
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // The bundle at path, loaded.
  static NSBundle* LoadBundle(const char* path);

  PDEPanel* panel() const { return panel_; }
  PMPrintSettings settings() const { return callback_->settings; }
  ppd_file_t* ppd() const { return ppd_.get(); }
  // The panel's view, loading the interface file on the first call.
  NSView* view();
  // Loads, restores and shows the panel as the dialog does.
  NSView* show();

  // Values by key: numbers as their integer, booleans 0/1, -1 for nil; texts "(nil)" for nil.
  static long long Integer(NSObject* object, const char* key);
  static std::string Text(NSObject* object, const char* key);
  static std::string Colour(NSObject* object, const char* key);

  // A print setting by full key as text, nullopt when absent.
  std::optional<std::string> Setting(const std::string& key) const;
  // Every print setting in the order set.
  SettingList Settings() const;
  void SetSetting(const std::string& key, const std::string& value);

  bool Restore();
  bool Save();
  // The summary as "title: value" lines in display order.
  std::vector<std::string> Summary();

 private:
  PpdPtr ppd_;
  Ref<TestCallback> callback_;
  Ref<PDEPlugIn> plugin_;
  Ref<PDEPanel> panel_;
};

// What every test program of a panel runs with: a home folder of its own (help registration writes
// the user's help cache there), English texts and no desktop opener for help pages. Register it
// once: ::testing::AddGlobalTestEnvironment(new PanelTestEnvironment("zt-hueguard-home")).
class PanelTestEnvironment : public ::testing::Environment {
 public:
  explicit PanelTestEnvironment(std::string homePrefix) : prefix_(std::move(homePrefix)) {}
  void SetUp() override;
  void TearDown() override;

 private:
  std::string prefix_;
  std::string home_;
};

// Alerts shown while it lives (answered with their first button).
class AlertCapture {
 public:
  AlertCapture();
  ~AlertCapture();
  struct Shown {
    std::string message, informative;
    std::vector<std::string> buttons;
  };
  const std::vector<Shown>& alerts() const { return alerts_; }

 private:
  std::vector<Shown> alerts_;
};

// Help pages opened while it lives.
class HelpCapture {
 public:
  HelpCapture();
  ~HelpCapture();
  const std::vector<std::string>& pages() const { return pages_; }

 private:
  std::vector<std::string> pages_;
};

// Drives modal dialogs: while it lives, every modal run takes its events from the queue, one step
// per event; with an empty queue the run is aborted. Records the window of every run.
class ModalScript {
 public:
  ModalScript();
  ~ModalScript();
  void Then(std::function<void(NSWindow*)> step) { steps_.push_back(std::move(step)); }
  const std::vector<std::string>& windows() const { return windows_; }

 private:
  std::deque<std::function<void(NSWindow*)>> steps_;
  std::vector<std::string> windows_;
  NSWindow* last_ = nullptr;
};

}  // namespace zt::test
