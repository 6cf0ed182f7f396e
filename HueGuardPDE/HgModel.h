// What the accounting view and its settings dialogs edit: the eleven accounting settings, and the
// facts about the user and the printer that decide what the view offers (whether the user is an
// administrator, whether the current mode may be used, whether the printer takes a password,
// whether per-printer defaults are kept). Every change is announced to the bound controls.
#pragma once

#include <AppKit/AppKit.h>

#include "AccountingSettings.h"
#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

class HgModel : public NSObject {
  ZP_CLASS(HgModel, NSObject)
  ~HgModel() override;

  // The defaults, the administrator test for the logged-in user (up to 10.6 only), and the
  // observation of hueGuardMode that keeps isAuthenticated in step.
  void awakeFromNib() override;
  void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                      void* context) override;

  ZT_ACCOUNTING_SETTING_PROPERTIES
  ZP_PROPERTY(Ref<NSNumber>, isAdministrator, setIsAdministrator)
  // True in user mode; in administrator mode only for an administrator.
  ZP_PROPERTY(Ref<NSNumber>, isAuthenticated, setIsAuthenticated)
  ZP_PROPERTY(Ref<NSNumber>, isSupportPassword, setIsSupportPassword)
  // True where no per-printer defaults are kept (10.7 and later).
  ZP_PROPERTY(Ref<NSNumber>, isSandboxed, setIsSandboxed)
  ZP_PROPERTY(Ref<NSColor>, isAdministratorColor, setIsAdministratorColor)

 private:
  void updateAuthentication();
  bool observing = false;
};

}  // namespace ZT_PDE_PREFIX
