/*
 * Runs the administrator and user account dialogs over one model. An opening goes through setPPD,
 * which adapts the password rules, then createPanelWithBundle, which copies four model values into
 * the controller's own properties and stays in a modal loop until closePanel. Edits go to the
 * model, so those copies are the undo state: saving checks the model and closes, cancelling writes
 * the copies back. The two subclasses differ only in the AccountSet they return, whose property
 * names steer the key-value access to the model.
 */
#include "DetailedSettingController.h"

#include <algorithm>
#include <vector>

#include "AccountingHelp.h"
#include "AccountingSettings.h"
#include "PPDKeywords.h"
#include "PlatformUtilities.h"
#include "ZTVMTRLocalization.h"

namespace ZT_PDE_PREFIX {

// The subclasses inherit the outlets, properties and actions.
ZP_IMPLEMENT_CLASS(DetailedSettingController, ZT_PDE_CLASS_NAME("DetailedSettingController")) {
  b.outlet("detailedSettingPanel", &DetailedSettingController::detailedSettingPanel);
  b.outlet("detailedSettingView", &DetailedSettingController::detailedSettingView);
  b.outlet("hgModel", &DetailedSettingController::hgModel);
  b.outlet("groupIDTextField", &DetailedSettingController::groupIDTextField);
  b.outlet("userIDTextField", &DetailedSettingController::userIDTextField);
  b.outlet("passwordTextField", &DetailedSettingController::passwordTextField);
  b.property("groupID", &DetailedSettingController::groupID, &DetailedSettingController::setGroupID);
  b.property("accountMode", &DetailedSettingController::accountMode, &DetailedSettingController::setAccountMode);
  b.property("userID", &DetailedSettingController::userID, &DetailedSettingController::setUserID);
  b.property("password", &DetailedSettingController::password, &DetailedSettingController::setPassword);
  b.property("bundle", &DetailedSettingController::bundle, &DetailedSettingController::setBundle);
  b.readonlyProperty("minPwdLength", &DetailedSettingController::minPasswordLength);
  b.readonlyProperty("maxPwdLength", &DetailedSettingController::maxPasswordLength);
  b.action("saveSettings:", &DetailedSettingController::saveSettings);
  b.action("cancelSettings:", &DetailedSettingController::cancelSettings);
  b.action("restoreDefaults:", &DetailedSettingController::restoreDefaults);
  b.action("showHelpBook:", &DetailedSettingController::showHelpBook);
}
ZP_IMPLEMENT_CLASS(AdminSettingController, ZT_PDE_CLASS_NAME("AdminSettingController")) {}
ZP_IMPLEMENT_CLASS(UserSettingController, ZT_PDE_CLASS_NAME("UserSettingController")) {}

namespace {

// Code-unit ranges (low, high) accepted in the group and password fields, ended by 0; user names
// take the framework's kUserNameAcceptableRange.
constexpr uint16_t kGroupNameAcceptableRange[] = {0x0020, 0x007E, 0x00A0, 0x00FF, 0};
// Narrower than the group range: "é" (0x00E9) is accepted in a group name but not in a password.
constexpr uint16_t kPasswordAcceptableRange[] = {0x0020, 0x007E, 0};

constexpr uint64_t kNameMaxLength = 32;
constexpr uint64_t kDefaultMinPasswordLength = 4;
constexpr uint64_t kDefaultMaxPasswordLength = 12;

// The names are looked up by key-value coding at run time, so they must match the model's property
// names exactly; the compiler does not notice a misspelling. The login name is not part of a set,
// so the dialog neither saves nor restores it.
constexpr AccountSet kAdminSet = {"adminGroupID", "adminAccountMode", "adminInputUserID", "adminPassword",
                                  "AdminModeDialog.html"};
constexpr AccountSet kUserSet = {"userGroupID", "userAccountMode", "userInputUserID", "userPassword",
                                 "UserModeDialog.html"};

// The comma-separated items of a PPD attribute's value, as decimal numbers; false when an item is
// negative (no length or code unit is).
bool DecimalItems(NSString* value, std::vector<long long>& items) {
  // Items are appended as they are read, so a false result can leave some behind: "6,-1" leaves 6.
  // Callers may use the list only after true.
  Ref<NSArray> parts = value->componentsSeparatedByString(NSSTR(","));
  for (NSObject* part : *parts) {
    const long long number = ns_cast<NSString>(part)->longLongValue();
    if (number < 0) return false;
    items.push_back(number);
  }
  return true;
}

// True for an empty text as well, so the caller tests the length first. Only U+0020 counts as a
// space; a no-break space, which the group field accepts, counts as content.
bool IsOnlySpaces(NSString* text) {
  for (char16_t unit : text->u16()) {
    if (unit != u' ') return false;
  }
  return true;
}

}  // namespace

const AccountSet* AdminSettingController::accountSet() const { return &kAdminSet; }
const AccountSet* UserSettingController::accountSet() const { return &kUserSet; }

DetailedSettingController::~DetailedSettingController() {
  groupNameFormatter = nullptr;
  userNameFormatter = nullptr;
  passwordFormatter = nullptr;
  setGroupID(nullptr);
  setUserID(nullptr);
  setPassword(nullptr);
  setBundle(nullptr);
  localizedFileName = nullptr;
}

// Has to run before setPPD: it creates the password checker that setPPD adjusts, and it resets the
// PPD, the string table name and the length limits.
void DetailedSettingController::awakeFromNib() {
  minPwdLength = kDefaultMinPasswordLength;
  maxPwdLength = kDefaultMaxPasswordLength;
  groupNameFormatter = InputStringChecker::checkerWithLimits(kNameMaxLength, kGroupNameAcceptableRange);
  userNameFormatter = InputStringChecker::checkerWithLimits(kNameMaxLength, kUserNameAcceptableRange);
  passwordFormatter = InputStringChecker::checkerWithLimits(maxPwdLength, kPasswordAcceptableRange);
  if (groupIDTextField != nullptr) groupIDTextField->setFormatter(groupNameFormatter);
  if (userIDTextField != nullptr) userIDTextField->setFormatter(userNameFormatter);
  if (passwordTextField != nullptr) passwordTextField->setFormatter(passwordFormatter);
  ppd = nullptr;
  localizedFileName = nullptr;
}

// An attribute that is absent or has no reading leaves the current rule as it stands, so the
// built-in limits hold until a PPD replaces them.
void DetailedSettingController::setPPD(ppd_file_t* newPPD) {
  if (newPPD == nullptr) return;
  ppd = newPPD;

  if (Ref<NSString> index = CopyPPDAttribute(ppd, zt::ppdkw::kZTLocalizableFileIndex)) {
    localizedFileName = NSString::stringWithFormat("Localizable%@", index.get());
  }
  // The presence of the keyword is enough; its value is not read. Support is only switched on
  // here, starting from the false that the model sets when it wakes.
  if (ppdFindAttr_ALT(ppd, zt::ppdkw::kZTJAUsePassword, nullptr) != nullptr && hgModel != nullptr) {
    hgModel->setIsSupportPassword(NSNumber::numberWithBool(true));
  }

  // "min,max" or "type,min,max": the last two items. A value with fewer items has no reading.
  if (Ref<NSString> limit = CopyPPDAttribute(ppd, zt::ppdkw::kZTJAPasswdLimit)) {
    std::vector<long long> items;
    if (DecimalItems(limit, items) && items.size() >= 2) {
      // Counting from the end serves both forms: "4,12" and "1,4,12" each give a minimum of 4 and
      // a maximum of 12.
      minPwdLength = static_cast<uint64_t>(items[items.size() - 2]);
      maxPwdLength = static_cast<uint64_t>(items[items.size() - 1]);
      if (maxPwdLength != 0 && passwordFormatter != nullptr) {
        passwordFormatter->setMaxLength(maxPwdLength);
        if (passwordTextField != nullptr) passwordTextField->setFormatter(passwordFormatter);
      }
    } else {
      NSLog("DetailedSettingController - ZTJAPasswdLimit \"%@\" ignored.", limit.get());
    }
  }

  // Pairs of lowest and highest accepted code, replacing the built-in set. An odd count, or a code
  // beyond the UTF-16 code units (which would wrap round to another character), has no reading.
  if (Ref<NSString> scope = CopyPPDAttribute(ppd, zt::ppdkw::kZTJAPasswdScope)) {
    std::vector<long long> items;
    // "48,57,65,90" becomes {48, 57, 65, 90, 0}, the digits and the capital letters. "48,57,65" is
    // ignored for its unpaired 65, and 65601 is refused because a cast to 16 bits would turn it
    // into 65, the letter A.
    if (DecimalItems(scope, items) && !items.empty() && items.size() % 2 == 0 &&
        std::all_of(items.begin(), items.end(), [](long long item) { return item <= 0xFFFF; })) {
      std::vector<uint16_t> ranges;
      ranges.reserve(items.size() + 1);
      for (long long item : items) ranges.push_back(static_cast<uint16_t>(item));
      // The built-in tables end in 0 too; the pointer handed over below carries no length, so the
      // end has to be marked in the data.
      ranges.push_back(0);
      if (passwordFormatter != nullptr) {
        passwordFormatter->setAcceptableCodeRange(ranges.data());
        if (passwordTextField != nullptr) passwordTextField->setFormatter(passwordFormatter);
      }
    } else {
      NSLog("DetailedSettingController - ZTJAPasswdScope \"%@\" ignored.", scope.get());
    }
  }

  if (detailedSettingView != nullptr) detailedSettingView->setPPD(ppd);
}

Ref<NSString> DetailedSettingController::localized(const char* key) const {
  return ztvmtrLocalizedStringForKey_value_table(bundle(), NSString::stringWithUTF8String(key), nullptr,
                                                 localizedFileName);
}

// A missing model or value gives an empty string instead of null, so callers can ask for the
// length without a test.
Ref<NSString> DetailedSettingController::modelText(const char* property) const {
  Ref<NSString> text = hgModel != nullptr ? StoredText(hgModel->valueForKey(property)) : nullptr;
  return text != nullptr ? text : NSString::string();
}

// The copies must be taken before the modal loop starts, since by the time it returns the model
// already holds the user's edits. The bundle is also set first, because localized() reads it for
// an alert raised while the dialog is open.
void DetailedSettingController::createPanelWithBundle(NSBundle* newBundle) {
  if (const AccountSet* set = accountSet(); set != nullptr && hgModel != nullptr) {
    setGroupID(modelText(set->groupID));
    setAccountMode(static_cast<NSInteger>(zplat::unboxInteger(hgModel->valueForKey(set->accountMode))));
    setUserID(modelText(set->inputUserID));
    setPassword(modelText(set->password));
  }
  setBundle(newBundle);
  if (detailedSettingView != nullptr) {
    detailedSettingView->setBundle(newBundle);
    detailedSettingView->localizeAllControls();
    detailedSettingView->setNeedsDisplay(true);
  }
  if (detailedSettingPanel != nullptr) NSApp->runModalForWindow(detailedSettingPanel);
}

// Checks the model, where the edits are, not the copies of the opening. With limits of 4 and 12,
// the password "abc" gives Warning33 and an empty one passes. If user ID mode is also chosen with
// no ID entered, Warning32 is shown instead.
bool DetailedSettingController::validateInputValues() {
  const AccountSet* set = accountSet();
  if (set == nullptr || hgModel == nullptr) return true;

  // A later check replaces the message of an earlier one: the alert names one problem at most.
  const char* message = nullptr;
  Ref<NSString> group = modelText(set->groupID);
  if (group->length() > 0 && IsOnlySpaces(group)) message = "Warning35";

  Ref<NSString> secret = modelText(set->password);
  const uint64_t length = secret->length();
  if (length > 0 && (length < minPwdLength || length > maxPwdLength)) message = "Warning33";

  const NSInteger mode = static_cast<NSInteger>(zplat::unboxInteger(hgModel->valueForKey(set->accountMode)));
  // Mode 0 takes the login name, so an empty user ID matters only in mode 1.
  if (mode == 1 && modelText(set->inputUserID)->length() == 0) message = "Warning32";

  if (message == nullptr) return true;
  Ref<NSString> text = localized(message);
  // A translation without placeholders is shown as it is; only this message takes the two limits.
  if (std::string(message) == "Warning33" && text->containsString(NSSTR("%d"))) {
    text = NSString::stringWithFormat(text.get(), minPwdLength, maxPwdLength);
  }
  Ref<NSAlert> alert = NSAlert::alertWithMessageText_defaultButton_alternateButton_otherButton(
      text, localized("OK"), nullptr, nullptr);
  alert->setInformativeText(NSString::string());
  alert->runModal();
  return false;
}

// Hiding the panel does not end the modal loop. stopModal does, and so lets createPanelWithBundle
// return to its caller.
void DetailedSettingController::closePanel() {
  if (detailedSettingPanel != nullptr) detailedSettingPanel->orderOut(this);
  NSApp->stopModal();
}

// After a failed check the dialog stays open with the entries untouched, so the user can correct
// them once the alert is dismissed.
void DetailedSettingController::saveSettings(NSObject*) {
  if (validateInputValues()) closePanel();
}

// Writes back what createPanelWithBundle copied, without any check, as these are the values the
// model held before. The writes also undo a restoreDefaults made in the same opening.
void DetailedSettingController::cancelSettings(NSObject*) {
  if (const AccountSet* set = accountSet(); set != nullptr && hgModel != nullptr) {
    hgModel->setValue_forKey(groupID(), set->groupID);
    hgModel->setValue_forKey(NSNumber::numberWithInteger(accountMode()), set->accountMode);
    hgModel->setValue_forKey(userID(), set->inputUserID);
    hgModel->setValue_forKey(password(), set->password);
  }
  closePanel();
}

// Changes the model only and leaves the dialog open; the copies of the opening stay, so Cancel can
// still bring them back. The four values equal the initial ones of both sets in
// kAccountingSettings and must change together with them. The mode that chooses between the sets
// is not touched.
void DetailedSettingController::restoreDefaults(NSObject*) {
  const AccountSet* set = accountSet();
  if (set == nullptr || hgModel == nullptr) return;
  hgModel->setValue_forKey(NSString::string(), set->groupID);
  hgModel->setValue_forKey(NSNumber::numberWithInteger(0), set->accountMode);
  hgModel->setValue_forKey(NSSTR(kUnknownUser), set->inputUserID);
  hgModel->setValue_forKey(NSString::string(), set->password);
}

void DetailedSettingController::showHelpBook(NSObject*) {
  if (const AccountSet* set = accountSet()) {
    ShowAccountingHelpPage(ppd, bundle(), NSString::stringWithUTF8String(set->helpPage));
  }
}

}  // namespace ZT_PDE_PREFIX
