/*
 * Holds the accounting settings and derives from them, the system version and the user's rights
 * what the view may offer. Waking fills in the defaults, determines the administrator state,
 * computes isAuthenticated and only then starts observing the mode. From there each change of
 * hueGuardMode leads back to updateAuthentication.
 */
#include "HgModel.h"

#include <pwd.h>
#include <unistd.h>

#include "AccountingSettings.h"
#include "PlatformUtilities.h"
#include "UtilityService.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(HgModel, ZT_PDE_CLASS_NAME("HgModel")) {
  RegisterAccountingSettingProperties<HgModel>(b);
  b.property("isAdministrator", &HgModel::isAdministrator, &HgModel::setIsAdministrator);
  b.property("isAuthenticated", &HgModel::isAuthenticated, &HgModel::setIsAuthenticated);
  b.property("isSupportPassword", &HgModel::isSupportPassword, &HgModel::setIsSupportPassword);
  b.property("isSandboxed", &HgModel::isSandboxed, &HgModel::setIsSandboxed);
  b.property("isAdministratorColor", &HgModel::isAdministratorColor, &HgModel::setIsAdministratorColor);
}

namespace {

// The name of the user at the screen. Without a login record for the session (a dialog started
// outside a terminal session has none on Linux) it is the user the dialog runs as.
Ref<NSString> LoggedInUserName() {
  // The C library owns both results and may overwrite them in a later call, so the name is turned
  // into a string object at once.
  const char* login = getlogin();
  if (login == nullptr || *login == '\0') {
    const passwd* user = getpwuid(getuid());
    login = user != nullptr ? user->pw_name : nullptr;
  }
  return login != nullptr && *login != '\0' ? NSString::stringWithUTF8String(login) : nullptr;
}

}  // namespace

HgModel::~HgModel() {
  // The model observes itself, so the registration must go before the object does. The flag
  // prevents removing an observer that was never added, which key-value observing treats as an
  // error.
  if (observing) removeObserver_forKeyPath(this, "hueGuardMode");
}

void HgModel::awakeFromNib() {
  SetInitialAccountingSettings(this);

  setIsAdministrator(NSNumber::numberWithBool(false));
  setIsAuthenticated(NSNumber::numberWithBool(false));
  setIsSupportPassword(NSNumber::numberWithBool(false));
  setIsAdministratorColor(NSColor::lightGrayColor());
  setIsSandboxed(NSNumber::numberWithBool(false));

  if (getOSMinorVersion() > 6) {
    // No per-printer defaults from 10.7 on, and so no administrator set worth protecting.
    setIsAdministrator(NSNumber::numberWithBool(false));
    setIsAdministratorColor(NSColor::lightGrayColor());
    setIsSandboxed(NSNumber::numberWithBool(true));
  } else {
    Ref<NSString> login = LoggedInUserName();
    const bool administrator = login != nullptr && UtilityService::checkIfAdminUser(login);
    setIsAdministrator(NSNumber::numberWithBool(administrator));
    setIsAdministratorColor(administrator ? NSColor::blackColor() : NSColor::lightGrayColor());
  }
  updateAuthentication();

  // Waking twice must not register twice, or each change would be reported twice and one
  // registration would outlive the destructor's single removal.
  if (!observing) {
    addObserver_forKeyPath_options_context(this, "hueGuardMode", NSKeyValueObservingOptionNew, nullptr);
    observing = true;
  }
}

// The arguments can be ignored because hueGuardMode is the only path observed.
void HgModel::observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary*, void*) {
  updateAuthentication();
}

// Mode 1 always gives true. Mode 0 gives true for an administrator and false for others, also
// while isAdministrator is still null.
void HgModel::updateAuthentication() {
  const bool administrator = isAdministrator() != nullptr && isAdministrator()->boolValue();
  setIsAuthenticated(NSNumber::numberWithBool(hueGuardMode() != 0 || administrator));
}

}  // namespace ZT_PDE_PREFIX
