/*
 * Runs the accounting bundle's panel on a test host and drives it through key-value lookups.
 * AccountingPanel turns a PanelSetup into the host's setup, then finds the controller and model
 * through the panel, the settings dialogs through the controller, and controls through the view or
 * those dialogs. The controller and model are null when there is no panel or no value yet.
 * AccountingTest points preferences, machine and group files at a temporary folder before a test
 * makes its panel.
 */
#include "AccountingPanelHarness.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <zplat/Bundle.h>
#include <zplat/Identity.h>
#include <zplat/Preferences.h>
#include <zplat/Window.h>

namespace zt::test {

// Registered during static initialisation, before the tests start; googletest takes ownership, so
// nothing here deletes the environment.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PanelTestEnvironment("zt-hueguard-home"));

std::string CurrentUserName() {
  const passwd* me = getpwuid(getuid());
  return me != nullptr ? me->pw_name : "";
}

int MinorSystemVersion() {
  const char* release = std::getenv("ZT_KERNEL_RELEASE");
  // atoi stops at the first dot, so "10.8.0" gives 10 and minor version 6, and "11.0.0" gives 7.
  // An unset or empty variable counts as 10.
  return (release != nullptr && *release != '\0' ? std::atoi(release) : 10) - 4;
}

namespace {

PanelHostSetup HostSetup(const PanelSetup& setup) {
  PanelHostSetup host;
  host.ppdLines = setup.ppdLines;
  host.printSettings = setup.printSettings;
  for (const auto& [name, value] : setup.settings) host.settings.emplace_back(AccountingKey(name), value);
  host.printerID = setup.printerID;
  return host;
}

}  // namespace

AccountingPanel::AccountingPanel(const PanelSetup& setup) : PanelHost(ZT_HUEGUARD_BUNDLE, HostSetup(setup)) {}

NSObject* AccountingPanel::controller() const {
  Ref<NSObject> c = panel() != nullptr ? panel()->valueForKey("hgController") : nullptr;
  return c.get();  // held by the panel
}

NSObject* AccountingPanel::model() const {
  Ref<NSObject> m = panel() != nullptr ? panel()->valueForKey("hgModel") : nullptr;
  return m.get();  // held by the panel
}

NSObject* AccountingPanel::dialogController(const char* which) const {
  NSObject* c = controller();
  Ref<NSObject> d = c != nullptr ? c->valueForKey(which) : nullptr;
  return d.get();  // held by the controller
}

// Searches the view first, then the administrator dialog, then the user dialog. A miss records a
// failure and returns null without ending the test.
NSView* AccountingPanel::control(const std::string& identifier) {
  NSView* found = zplat::findViewWithIdentifier(view(), identifier);
  for (const char* which : {"adminController", "userController"}) {
    if (found != nullptr) break;
    NSObject* dialog = dialogController(which);
    Ref<NSObject> window = dialog != nullptr ? dialog->valueForKey("detailedSettingPanel") : nullptr;
    if (NSWindow* w = ns_cast<NSWindow>(window)) found = zplat::findViewWithIdentifier(w->contentView(), identifier);
  }
  EXPECT_NE(found, nullptr) << "no control #" << identifier;
  return found;
}

// A null object ends only this helper, with a fatal failure; the calling test runs on.
void AccountingPanel::Set(NSObject* object, const char* key, const std::string& text) {
  ASSERT_NE(object, nullptr);
  object->setValue_forKey(NSString::stringWithUTF8(text), key);
}

void AccountingPanel::Set(NSObject* object, const char* key, long long number) {
  ASSERT_NE(object, nullptr);
  object->setValue_forKey(NSNumber::numberWithLongLong(number), key);
}

void AccountingPanel::Send(NSObject* target, const char* action) {
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->performSelector_withObject(action, nullptr)) << action;
}

// ---- Per-test surroundings ------------------------------------------------------------------

void AccountingTest::SetUp() {
  system_.emplace("ZT_PREFERENCES_SYSTEM_DIR", (prefs_.path() / "system").c_str());
  user_.emplace("ZT_PREFERENCES_USER_DIR", (prefs_.path() / "user").c_str());
  machine_.emplace("ZT_MACHINE_INFO", (prefs_.path() / "no-machine-info").c_str());
  groups_.emplace("ZT_GROUP_FILE", (prefs_.path() / "no-group-file").c_str());
  adminGroup_.emplace("ZT_ADMIN_GROUP", "admin");  // the administrators' group of these tests' databases
  // The caches are dropped only after the variables point to the new folder, so values cached by
  // an earlier test are not served here.
  zplat::resetPreferencesCache();
  zplat::resetLocalizationCaches();
  zplat::setIdentityFailure("");
}

// The identity failure and the modal event source are process-wide, so they would outlast the
// fixture.
void AccountingTest::TearDown() {
  zplat::resetPreferencesCache();
  zplat::setIdentityFailure("");
  zplat::setModalEventSource(nullptr);
}

std::filesystem::path AccountingTest::SharedPreferences() const {
  return zplat::preferencesPath(kCFPreferencesAnyApplication, kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
}

std::filesystem::path AccountingTest::UserPreferences() const {
  return zplat::preferencesPath(kCFPreferencesAnyApplication, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
}

}  // namespace zt::test
