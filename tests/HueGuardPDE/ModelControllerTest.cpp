// The model's flags for the user and the system, and the controller's choice of dialog. The suite
// runs again under ZT_KERNEL_RELEASE=11.0.0, where nobody counts as an administrator.
#include <fstream>

#include "AccountingPanelHarness.h"
#include <zplat/Identity.h>

namespace zt::test {
namespace {

using Panel = AccountingPanel;

class ModelTest : public AccountingTest {
 protected:
  // A group database in which the group "admin" lists the given members.
  void AdminGroup(const std::string& members) {
    const std::filesystem::path file = prefs_.path() / "group";
    // The user is in "staff" whatever the members, so the database knows the name even when
    // "admin" does not list it.
    std::ofstream(file) << "wheel:x:10:\nadmin:x:80:" << members << "\nstaff:x:20:" << CurrentUserName() << "\n";
    groups_.reset();
    groups_.emplace("ZT_GROUP_FILE", file.c_str());
  }
  // A kernel release of 10 gives minor version 6 and true; 11 gives 7, where the model reports a
  // sandbox and group membership counts for nothing.
  bool KnowsAdministrators() const { return MinorSystemVersion() <= 6; }

  // isAuthenticated in user mode, then administrator mode, then user mode again.
  static std::vector<long long> AuthenticationAcrossModes(NSObject* model) {
    // Starts and ends in user mode to show that the flag is worked out anew at each change and
    // does not stick after administrator mode.
    std::vector<long long> seen;
    for (long long mode : {1, 0, 1}) {
      Panel::Set(model, "hueGuardMode", mode);
      seen.push_back(Panel::Integer(model, "isAuthenticated"));
    }
    return seen;
  }
};

// The settings button follows isAuthenticated: for this user it is disabled in mode 0 and enabled
// again in mode 1.
TEST_F(ModelTest, NonAdministratorIsAuthenticatedInUserModeOnly) {
  AdminGroup("someone,else");
  Panel panel;
  panel.show();
  NSObject* model = panel.model();
  EXPECT_EQ(Panel::Integer(model, "isAdministrator"), 0);
  EXPECT_EQ(Panel::Colour(model, "isAdministratorColor"), "lightGray");
  EXPECT_EQ(AuthenticationAcrossModes(model), (std::vector<long long>{1, 0, 1}));
  // The view follows: no settings dialog of the administrator set for this user.
  Panel::Set(model, "hueGuardMode", 0);
  EXPECT_FALSE(ns_cast<NSButton>(panel.control("settings"))->isEnabled());
  EXPECT_FALSE(ns_cast<NSButton>(panel.control("adminAccountMode"))->isEnabled());
  Panel::Set(model, "hueGuardMode", 1);
  EXPECT_TRUE(ns_cast<NSButton>(panel.control("settings"))->isEnabled());
}

TEST_F(ModelTest, AdministratorIsAuthenticatedInBothModes) {
  AdminGroup("someone," + CurrentUserName());
  Panel panel;
  panel.show();
  NSObject* model = panel.model();
  // Without the administrator check, being listed in the group changes nothing and the results
  // equal those of a non-administrator.
  if (!KnowsAdministrators()) {
    EXPECT_EQ(Panel::Integer(model, "isAdministrator"), 0);
    EXPECT_EQ(Panel::Integer(model, "isSandboxed"), 1);
    EXPECT_EQ(AuthenticationAcrossModes(model), (std::vector<long long>{1, 0, 1}));
    return;
  }
  EXPECT_EQ(Panel::Integer(model, "isAdministrator"), 1);
  EXPECT_EQ(Panel::Integer(model, "isSandboxed"), 0);
  EXPECT_EQ(Panel::Colour(model, "isAdministratorColor"), "black");
  EXPECT_EQ(AuthenticationAcrossModes(model), (std::vector<long long>{1, 1, 1}));
  Panel::Set(model, "hueGuardMode", 0);
  EXPECT_TRUE(ns_cast<NSButton>(panel.control("settings"))->isEnabled());
}

// The stored value is the mode plus one, so "1" restores mode 0. Nobody is in the group, and the
// flag must drop from 1 to 0 through Restore alone, without the test setting the mode on the
// model.
TEST_F(ModelTest, RestoredModeUpdatesAuthentication) {
  AdminGroup("");
  Panel panel;
  panel.show();
  EXPECT_EQ(Panel::Integer(panel.model(), "isAuthenticated"), 1);
  panel.SetSetting("JBAManageTypeListTicketKey", "1");
  panel.Restore();
  EXPECT_EQ(Panel::Integer(panel.model(), "hueGuardMode"), 0);
  EXPECT_EQ(Panel::Integer(panel.model(), "isAuthenticated"), 0);
}

TEST_F(ModelTest, FailedAdministratorCheckCountsAsNoAdministrator) {
  // The user is listed in the group, so where the check exists a 0 can only come from the failure.
  // The failure and the log capture are both set up before the panel is made, so that neither
  // misses the check.
  AdminGroup(CurrentUserName());
  zplat::setIdentityFailure("CSIdentityQueryExecute");
  LogCapture log;
  Panel panel;
  panel.show();
  EXPECT_EQ(Panel::Integer(panel.model(), "isAdministrator"), 0);
  if (KnowsAdministrators()) {
    EXPECT_EQ(log.lines(), std::vector<std::string>{"UtilityService - CSIdentityQueryExecute failed."});
  }
}

// Opening the dialog is what brings ZTJAUsePassword into the model, so the flag is 0 before,
// whatever the PPD says. The dialog's password field is enabled to match.
TEST_F(ModelTest, PasswordSupportComesFromTheDialogsPpd) {
  for (const char* lines : {"", "*ZTJAUsePassword: True\n"}) {
    Panel panel(PanelSetup{lines});
    panel.show();
    EXPECT_EQ(Panel::Integer(panel.model(), "isSupportPassword"), 0) << "until a dialog is opened";
    ModalScript modal;
    panel.Send(panel.controller(), "setDetailedSettings:");
    EXPECT_EQ(Panel::Integer(panel.model(), "isSupportPassword"), *lines ? 1 : 0) << lines;
    EXPECT_EQ(panel.field("userPassword")->isEnabled(), *lines != '\0');
  }
}

struct DialogChoice {
  const char* label;
  long long mode;
  const char* window;
};

class DetailedSettingsTest : public ModelTest, public ::testing::WithParamInterface<DialogChoice> {};

TEST_P(DetailedSettingsTest, OpensTheDialogOfTheMode) {
  AdminGroup(CurrentUserName());
  Panel panel;
  panel.show();
  Panel::Set(panel.model(), "hueGuardMode", GetParam().mode);
  ModalScript modal;
  bool shownLocalised = false;
  // The title is read inside the modal step, while the dialog runs; read afterwards it could not
  // show that the text was in place in time.
  modal.Then([&](NSWindow* window) { shownLocalised = window->title()->utf8().find("Mode Settings") != std::string::npos; });
  panel.Send(panel.controller(), "setDetailedSettings:");
  EXPECT_EQ(modal.windows(), std::vector<std::string>{GetParam().window});
  EXPECT_TRUE(shownLocalised) << "the dialog is localised before it runs";
}

INSTANTIATE_TEST_SUITE_P(Table, DetailedSettingsTest,
                         ::testing::Values(DialogChoice{"administratorMode", 0, "adminPanel"},
                                           DialogChoice{"userMode", 1, "userPanel"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zt::test
