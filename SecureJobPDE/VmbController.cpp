/*
 * Stands between the panel and the model of the interface file: it passes values through,
 * scrambles the password on the way out and unscrambles it on the way in. The model's canStore
 * flag governs the job type, which reads as 0 and cannot be set while the flag is off. setPPD
 * turns that flag on, so it has to run before a job type is handed over. From awakeFromNib on, the
 * controller observes the job type and the document name type and derives the model's flags and
 * label colours from them.
 */
#include "VmbController.h"

#include <cstdint>
#include <cstring>

#include "HelpBook.h"

#include "JobTypes.h"
#include "PPDKeywords.h"
#include "PlatformUtilities.h"
#include "StoredValues.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(VmbController, ZT_PDE_CLASS_NAME("VmbController")) {
  b.outlet("vmbView", &VmbController::vmbView);
  b.outlet("vmbModel", &VmbController::vmbModel);
  b.outlet("userNameTextField", &VmbController::userNameTextField);
  b.outlet("passwordTextField", &VmbController::passwordTextField);
  b.outlet("docNameTextField", &VmbController::docNameTextField);
  b.property("bundle", &VmbController::bundle, &VmbController::setBundle);
  b.property("printType", &VmbController::printType, &VmbController::setPrintType);
  b.property("userName", &VmbController::userName, &VmbController::setUserName);
  b.property("password", &VmbController::password, &VmbController::setPassword);
  b.property("documentNameType", &VmbController::documentNameType, &VmbController::setDocumentNameType);
  b.property("documentName", &VmbController::documentName, &VmbController::setDocumentName);
  b.action("clickDefaults:", &VmbController::clickDefaults);
  b.action("showHelpBook:", &VmbController::showHelpBook);
}

namespace {

// Accepted code units of the password and document-name fields: pairs of lowest and highest code,
// ended by a 0 pair; user names take the framework's kUserNameAcceptableRange.
const uint16_t kPasswordAcceptableRange[] = {0x30, 0x39, 0, 0};
// Two pairs: 0x20 to 0x7E and 0xA0 to 0xFF. The control codes from 0x7F to 0x9F lie outside both.
const uint16_t kDocNameAcceptableRange[] = {0x20, 0x7E, 0xA0, 0xFF, 0, 0};

constexpr uint64_t kUserNameMaxLength = 8;
constexpr uint64_t kPasswordMaxLength = 12;
constexpr uint64_t kDocNameMaxLength = 12;

// Registration and removal both walk this list, which keeps them paired.
constexpr const char* kObservedKeys[] = {"printType", "documentNameType"};

constexpr const char kHelpPage[] = "SecureJobType.html";
constexpr const char kHelpFolder[] = "ZentroSecurePrintHelp";

// A marked choice that holds jobs: any keyword but "False" and "None".
bool ChoiceStores(const ppd_choice_t* choice) {
  return choice != nullptr && std::strcmp(choice->choice, "False") != 0 && std::strcmp(choice->choice, "None") != 0;
}

bool IsTrue(NSNumber* flag) { return flag != nullptr && flag->boolValue(); }

NSColor* LabelColor(bool active) { return active ? NSColor::blackColor() : NSColor::lightGrayColor(); }

}  // namespace

VmbController::~VmbController() {
  // The observers must be removed while the model can still be reached through its outlet.
  stopObserving();
  userNameFormatter = nullptr;
  passwordFormatter = nullptr;
  docNameFormatter = nullptr;
  setBundle(nullptr);
}

void VmbController::stopObserving() {
  // Both finalize and the destructor come through here; the flag makes the second call do nothing.
  // It is set only after registering with a model that was not null.
  if (!observing_) return;
  observing_ = false;
  for (const char* key : kObservedKeys) vmbModel->removeObserver_forKeyPath(this, key);
}

void VmbController::finalize() { stopObserving(); }

void VmbController::restoreDefaults() {
  // This has no effect while canStore is off; the other four values are set whenever there is a
  // model.
  setPrintType(NSNumber::numberWithInt(0));
  setUserName(NSString::string());
  setPassword(NSString::string());
  setDocumentNameType(NSNumber::numberWithInt(1));
  setDocumentName(NSString::string());
}

void VmbController::awakeFromNib() {
  // The flag keeps a repeated call from registering twice, which a single removal in stopObserving
  // would not undo.
  if (vmbModel != nullptr && !observing_) {
    for (const char* key : kObservedKeys) {
      // NSKeyValueObservingOptionNew asks for no initial notification. The defaults at the end of
      // this method are set after the registration, so that their changes can be observed.
      vmbModel->addObserver_forKeyPath_options_context(this, key, NSKeyValueObservingOptionNew, nullptr);
    }
    observing_ = true;
  }
  userNameFormatter = InputStringChecker::checkerWithLimits(kUserNameMaxLength, kUserNameAcceptableRange);
  passwordFormatter = InputStringChecker::checkerWithLimits(kPasswordMaxLength, kPasswordAcceptableRange);
  docNameFormatter = InputStringChecker::checkerWithLimits(kDocNameMaxLength, kDocNameAcceptableRange);
  restoreDefaults();
}

NSView* VmbController::mainView() const { return vmbView; }

void VmbController::localizeView() {
  if (vmbView != nullptr) {
    vmbView->setBundle(bundle_);
    vmbView->localizeAllControls();
  }
  // The formatters come from awakeFromNib, so attaching them before it has run would leave the
  // fields without limits.
  if (userNameTextField != nullptr) userNameTextField->setFormatter(userNameFormatter);
  if (passwordTextField != nullptr) passwordTextField->setFormatter(passwordFormatter);
  if (docNameTextField != nullptr) docNameTextField->setFormatter(docNameFormatter);
}

void VmbController::setPPD(ppd_file_t* thePPD) {
  // A null PPD leaves the earlier one and the canStore flag in place.
  if (thePPD == nullptr) return;
  ppd = thePPD;

  // "Option2" decides alone when it has a marked choice.
  ppd_choice_t* choice = ppdFindMarkedChoice(ppd, zt::ppdkw::kOption2);
  // The hard-disk option is asked only when "Option2" has no marked choice at all. An "Option2"
  // marked "False" still counts as marked and keeps it from being read.
  if (choice == nullptr) choice = ppdFindMarkedChoice(ppd, zt::ppdkw::kZTHardDisk);
  if (ChoiceStores(choice) && vmbModel != nullptr) vmbModel->setCanStore(NSNumber::numberWithBool(true));

  // The PPD's default is a second way to turn storage on, tried only when the marked choices did
  // not. Any value other than exactly "True" changes nothing.
  if (vmbModel != nullptr && !IsTrue(vmbModel->canStore())) {
    const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPTSecurePrintDefault, nullptr);
    if (attr != nullptr && attr->value != nullptr && std::strcmp(attr->value, "True") == 0) {
      vmbModel->setCanStore(NSNumber::numberWithBool(true));
    }
  }
}

Ref<NSNumber> VmbController::printType() const {
  if (vmbModel == nullptr) return nullptr;
  // Without storage the answer is 0, whatever type the model holds, so a save records no hold.
  if (!IsTrue(vmbModel->canStore())) return NSNumber::numberWithInt(0);
  return vmbModel->printType();
}

void VmbController::setPrintType(NSNumber* printType) {
  if (vmbModel == nullptr || !IsTrue(vmbModel->canStore())) return;
  vmbModel->setPrintType(printType);
}

NSString* VmbController::userName() const { return vmbModel != nullptr ? vmbModel->userName() : nullptr; }

void VmbController::setUserName(NSString* userName) {
  if (vmbModel != nullptr) vmbModel->setUserName(userName);
}

CFStringEncoding VmbController::passwordEncoding() const {
  // password and setPassword share this encoding, so a text scrambled by one can be read by the
  // other. A change of PPD between the two calls could break that round trip.
  return ppd != nullptr ? GetEncodingInfoFromPPD(ppd) : kCFStringEncodingUTF8;
}

Ref<NSString> VmbController::password() const {
  if (vmbModel == nullptr) return nullptr;
  // The model holds the plain text, and callers get only the scrambled form. If scrambling gives
  // null, the panel's save writes an empty password.
  return ScrambledText(vmbModel->password(), passwordEncoding());
}

void VmbController::setPassword(NSString* scrambled) {
  if (vmbModel == nullptr) return;
  Ref<NSString> plain = UnscrambledText(scrambled, passwordEncoding());
  // A text that cannot be unscrambled empties the field, so that no earlier password stays behind
  // in the model.
  vmbModel->setPassword(plain != nullptr ? plain.get() : NSString::string().get());
}

NSNumber* VmbController::documentNameType() const {
  return vmbModel != nullptr ? vmbModel->documentNameType() : nullptr;
}

void VmbController::setDocumentNameType(NSNumber* documentNameType) {
  if (vmbModel != nullptr) vmbModel->setDocumentNameType(documentNameType);
}

NSString* VmbController::documentName() const { return vmbModel != nullptr ? vmbModel->documentName() : nullptr; }

void VmbController::setDocumentName(NSString* documentName) {
  if (vmbModel != nullptr) vmbModel->setDocumentName(documentName);
}

void VmbController::observeValueForKeyPath_ofObject_change_context(NSString*, NSObject*, NSDictionary*, void*) {
  if (vmbModel == nullptr) return;
  // The arguments are not looked at: whichever key changed, everything is worked out again from
  // the model.
  const bool canStore = IsTrue(vmbModel->canStore());
  if (!canStore) {
    // The labels keep their colours: they are grey from the start and stay so without storage.
    vmbModel->setIsStored(NSNumber::numberWithBool(false));
    vmbModel->setIsSecure(NSNumber::numberWithBool(false));
    vmbModel->setIsCustomDocName(NSNumber::numberWithBool(false));
    return;
  }
  const int type = vmbModel->printType() != nullptr ? vmbModel->printType()->intValue() : 0;
  const int nameType = vmbModel->documentNameType() != nullptr ? vmbModel->documentNameType()->intValue() : 0;
  const bool stored = type != kJobTypeNone;
  // A proof print with name type 1, for example, is stored and has a custom name but is not
  // secure, so the password label turns light grey while the other labels are black.
  const bool secure = stored && JobTypeNeedsPassword(type);
  const bool customName = stored && nameType != 0;
  // These flags are not among the observed keys, so setting them does not call this method again.
  vmbModel->setIsStored(NSNumber::numberWithBool(stored));
  vmbModel->setIsSecure(NSNumber::numberWithBool(secure));
  vmbModel->setIsCustomDocName(NSNumber::numberWithBool(customName));

  // canStore is true from here on, so this label turns black.
  vmbModel->setCanStoreColor(LabelColor(canStore));
  vmbModel->setIsStoredColor(LabelColor(stored));
  vmbModel->setIsSecureColor(LabelColor(secure));
  vmbModel->setIsCustomDocNameColor(LabelColor(customName));
}

void VmbController::clickDefaults(NSObject*) { restoreDefaults(); }

void VmbController::showHelpBook(NSObject*) {
  CFBundleRef bundle = bundle_ != nullptr ? CFBundleGetBundleWithIdentifier(bundle_->bundleIdentifier()) : nullptr;
  SInt32 version = 0;
  Gestalt_ALT(gestaltSystemVersion, &version);
  // Gestalt packs the version as hexadecimal digits: 10.5.8 is 0x1058 and 10.6.0 is 0x1060. The
  // limit 0x105F therefore takes in all of 10.5 and nothing of 10.6. If the version stays 0, the
  // 10.5 call is used.
  if (version <= 0x105F) {
    GotoHelpPage2_105(ppd, zt::ppdkw::kZTPTHelpBookName, bundle, CFSTR(kHelpPage), nullptr);
  } else {
    GotoHelpPage2_106(ppd, zt::ppdkw::kZTPTHelpFolderName, bundle, CFSTR(kHelpFolder), CFSTR(kHelpPage), nullptr);
  }
}

}  // namespace ZT_PDE_PREFIX
