// The job-type panel as the print dialog sees it: the built SecureJobPDE bundle, its plug-in and
// one panel on a host object with a PPD made of a few lines and a print-settings store. The panel's
// inner objects (controller, model, controls) are reached the way the interface file reaches them,
// by key and by identifier.
#pragma once

#include <PrintDialog/PDEPluginInterface.h>
#include <zplat/UIDriver.h>

#include <optional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "PpdTestSupport.h"

namespace zt::test {

inline constexpr char kHoldPrefix[] = "com.zentro.print.printsettings.";

// Full print-settings key of a hold key name ("PrintType").
std::string HoldKey(const std::string& name);

// The password bytes scrambled and Base64-encoded as the printer expects them.
std::string Scrambled(const std::string& bytes);

using SettingList = std::vector<std::pair<std::string, std::string>>;

// The host the panel gets: a PPD made of a few lines (none for nullopt), and a print-settings store
// (none when printSettings is false) holding some settings.
struct PanelSetup {
  PanelSetup() = default;
  PanelSetup(std::optional<std::string> lines, bool withSettings = true, SettingList initial = {})
      : ppdLines(std::move(lines)), printSettings(withSettings), settings(std::move(initial)) {}

  std::optional<std::string> ppdLines = std::string();
  bool printSettings = true;
  SettingList settings;
};

class JobTypePanel {
 public:
  explicit JobTypePanel(const PanelSetup& setup = {});
  ~JobTypePanel();

  static NSBundle* Bundle();

  PDEPanel* panel() const { return panel_; }
  PMPrintSettings settings() const { return callback_->settings; }
  ppd_file_t* ppd() const { return ppd_.get(); }
  // The panel's view, loading the interface file on the first call.
  NSView* view();
  // Loads, restores and shows the panel as the dialog does.
  NSView* show();
  NSObject* controller() const;
  NSObject* model() const;
  // A control of the shown view by identifier.
  NSView* control(const std::string& identifier);

  // Model and panel values by key: numbers as their integer, booleans 0/1, -1 for nil.
  static long long Integer(NSObject* object, const char* key);
  static std::string Text(NSObject* object, const char* key);  // "(nil)" for nil
  static std::string Colour(NSObject* object, const char* key);

  // A print setting as text, nullopt when absent.
  std::optional<std::string> Setting(const std::string& key) const;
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

}  // namespace zt::test
