// The job-type panel as the print dialog sees it (the built SecureJobPDE bundle on a test host),
// with its inner objects (controller, model, controls) reached the way the interface file reaches
// them, by key and by identifier.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "PanelTestSupport.h"

namespace zt::test {

// The full print-settings key of a hold key name ("PrintType").
inline std::string HoldKey(const std::string& name) { return PrintSettingsKey(name); }
inline std::string Scrambled(const std::string& bytes) { return ScrambledPassword(bytes); }

// A PPD made of a few lines (none for nullopt), the print-settings store (none when withSettings
// is false) with some settings by full key, and no printer.
struct PanelSetup : PanelHostSetup {
  PanelSetup() = default;
  PanelSetup(std::optional<std::string> lines, bool withSettings = true, SettingList initial = {}) {
    ppdLines = std::move(lines);
    printSettings = withSettings;
    settings = std::move(initial);
  }
};

class JobTypePanel : public PanelHost {
 public:
  explicit JobTypePanel(const PanelSetup& setup = {}) : PanelHost(ZT_SECUREJOB_BUNDLE, setup) {}
  // The panel of a bundle elsewhere (a modified copy of the built one).
  JobTypePanel(const char* bundlePath, const PanelSetup& setup) : PanelHost(bundlePath, setup) {}

  static NSBundle* Bundle() { return LoadBundle(ZT_SECUREJOB_BUNDLE); }

  NSObject* controller() const;
  NSObject* model() const;
  // A control of the shown view by identifier.
  NSView* control(const std::string& identifier);
};

}  // namespace zt::test
