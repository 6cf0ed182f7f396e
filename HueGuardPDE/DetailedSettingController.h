// The two modal settings dialogs of the accounting panel: group ID, job owner, specified user ID
// and password of the administrator set or of the user set. The dialog's controls edit the model
// directly; the controller limits what can be typed, checks the values on confirmation (one alert
// at most), brings the values of the opening back on Cancel, and restores the defaults on request.
#pragma once

#include <AppKit/AppKit.h>
#include <cups/ppd.h>

#include <cstdint>

#include "BasicPdeView.h"
#include "HgModel.h"
#include "InputStringChecker.h"
#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// What a dialog works on: four properties of the model and its help page.
struct AccountSet {
  const char* groupID;
  const char* accountMode;
  const char* inputUserID;
  const char* password;
  const char* helpPage;
};

class DetailedSettingController : public NSObject {
  ZP_CLASS(DetailedSettingController, NSObject)
  ~DetailedSettingController() override;

  // The default password lengths (4 to 12) and the input checkers of the three fields.
  void awakeFromNib() override;
  // Before every opening: the string table, the password support and the password limits that the
  // PPD names. A null PPD is ignored.
  void setPPD(ppd_file_t* ppd);
  // Keeps the set's values, localises the dialog and runs it modally; returns when it closes.
  virtual void createPanelWithBundle(NSBundle* bundle);
  // Whether the set's values may be kept; otherwise one alert names the problem.
  virtual bool validateInputValues();

  // The dialog's buttons.
  void saveSettings(NSObject* sender);
  void cancelSettings(NSObject* sender);
  void restoreDefaults(NSObject* sender);
  void showHelpBook(NSObject* sender);

  uint64_t minPasswordLength() const { return minPwdLength; }
  uint64_t maxPasswordLength() const { return maxPwdLength; }

  ZP_PROPERTY(Ref<NSString>, groupID, setGroupID)
  ZP_PROPERTY(NSInteger, accountMode, setAccountMode)
  ZP_PROPERTY(Ref<NSString>, userID, setUserID)
  ZP_PROPERTY(Ref<NSString>, password, setPassword)
  ZP_PROPERTY(Ref<NSBundle>, bundle, setBundle)

 protected:
  // The set of the dialog at hand; none for the base, which then checks and changes nothing.
  virtual const AccountSet* accountSet() const { return nullptr; }

 private:
  Ref<NSString> localized(const char* key) const;
  Ref<NSString> modelText(const char* property) const;
  void closePanel();

  // Outlets.
  Ref<NSPanel> detailedSettingPanel;
  Ref<BasicPdeView> detailedSettingView;
  Ref<HgModel> hgModel;
  Ref<NSTextField> groupIDTextField;
  Ref<NSTextField> userIDTextField;
  Ref<NSTextField> passwordTextField;

  ppd_file_t* ppd = nullptr;  // not owned
  Ref<NSString> localizedFileName;
  Ref<InputStringChecker> groupNameFormatter;
  Ref<InputStringChecker> userNameFormatter;
  Ref<InputStringChecker> passwordFormatter;
  uint64_t minPwdLength = 4;
  uint64_t maxPwdLength = 12;
};

// The administrator set.
class AdminSettingController : public DetailedSettingController {
  ZP_CLASS(AdminSettingController, DetailedSettingController)

 protected:
  const AccountSet* accountSet() const override;
};

// The user set.
class UserSettingController : public DetailedSettingController {
  ZP_CLASS(UserSettingController, DetailedSettingController)

 protected:
  const AccountSet* accountSet() const override;
};

}  // namespace ZT_PDE_PREFIX
