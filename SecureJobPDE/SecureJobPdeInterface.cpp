/*
 * Keeps the hold settings of a job and moves them between the print settings and the controller.
 * The list ZT_HOLD_SETTINGS is expanded several times here, into property registrations, table
 * rows, initial values and the copies to and from the controller, so a new entry reaches all of
 * these places. A restore reads the print settings into the properties and pushes them to the
 * controller. A save pulls the controller's values back, checks them and only then writes. The
 * password stays scrambled in the properties and is unscrambled here only to count its characters
 * for the summary.
 */
#include "SecureJobPdeInterface.h"

#include <cstring>

#include "JobTypes.h"
#include "PPDKeywords.h"
#include "PlatformUtilities.h"
#include "PrintSettingsKeys.h"
#include "StoredValues.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(SecureJobPdeInterface, ZT_PDE_CLASS_NAME("SecureJobPdeInterface")) {
  b.outlet("vmbController", &SecureJobPdeInterface::vmbController);
// The property is registered under its own C++ name, the same text that ZT_HOLD_ROW stores in the
// row, so valueForKey and setValue_forKey can find it from the table.
#define ZT_HOLD_REGISTRATION(Type, name, Setter, ...) \
  b.property(#name, &SecureJobPdeInterface::name, &SecureJobPdeInterface::Setter);
  ZT_HOLD_SETTINGS(ZT_HOLD_REGISTRATION)
#undef ZT_HOLD_REGISTRATION
}

ZP_IMPLEMENT_CLASS(SecureJobPdePlugin, ZT_PDE_CLASS_NAME("SecureJobPdePlugin")) {}

namespace {

constexpr const char kDefaultNibName[] = "SecurePrint";

// How a hold key's value is written and read.
enum class TicketForm {
  Version,      // the ticket version, written only
  Choice,       // a choice counted from 0, stored as decimal text counted from 1
  EncodedText,  // text in the printer's encoding, slash-decimal when it needs to be
  Scrambled,    // the scrambled password, taken as it is
};

// The hold keys, in the order they are written. `property` names the panel's property;
// `absentChoice` is what a missing choice restores; `nilAsEmpty` writes an empty text for a text
// the panel does not have (else nothing is written for it).
struct HoldTicketRow {
  const char* key;
  TicketForm form;
  const char* property;
  int absentChoice;
  bool nilAsEmpty;
};

// The printType entry, for example, becomes {zt::key::kPrintType, TicketForm::Choice, "printType",
// 0, false}.
#define ZT_HOLD_ROW(Type, name, Setter, key, form, absentChoice, nilAsEmpty) \
  {key, TicketForm::form, #name, absentChoice, nilAsEmpty},
constexpr HoldTicketRow kHoldTicketRows[] = {
    {zt::key::kSecureVersion, TicketForm::Version, nullptr, 0, false},
    ZT_HOLD_SETTINGS(ZT_HOLD_ROW)
};
#undef ZT_HOLD_ROW

// What a new panel starts with: a choice row's absent choice, an empty text.
Ref<NSNumber> InitialHoldValue(const Ref<NSNumber>*, int absentChoice) { return NSNumber::numberWithInt(absentChoice); }
// The pointer only selects the overload by the property's type. It is null at the call and must
// not be read.
Ref<NSString> InitialHoldValue(const Ref<NSString>*, int) { return NSString::string(); }

int IntValue(NSNumber* number) { return number != nullptr ? number->intValue() : 0; }

bool IsEmpty(NSString* text) { return text == nullptr || text->length() == 0; }

// Empty, or only spaces and horizontal tabs.
bool IsBlank(NSString* text) {
  if (text == nullptr) return true;
  // Any other character counts as content, even a line break or a no-break space.
  for (char16_t c : text->u16()) {
    if (c != u' ' && c != u'\t') return false;
  }
  return true;
}

}  // namespace

SecureJobPdeInterface::~SecureJobPdeInterface() {
#define ZT_HOLD_CLEAR(Type, name, Setter, ...) Setter(nullptr);
  ZT_HOLD_SETTINGS(ZT_HOLD_CLEAR)
#undef ZT_HOLD_CLEAR
  // The interface file's objects go before the controller outlet.
  topLevelObjs = nullptr;
}

BasicPdeInterface* SecureJobPdeInterface::initWithCallback_andBundle(NSObject* callback, NSBundle* bundle) {
  if (BasicPdeInterface::initWithCallback_andBundle(callback, bundle) == nullptr) return nullptr;
#define ZT_HOLD_INITIAL(Type, name, Setter, key, form, absentChoice, ...) \
  Setter(InitialHoldValue(static_cast<const Type*>(nullptr), absentChoice));
  ZT_HOLD_SETTINGS(ZT_HOLD_INITIAL)
#undef ZT_HOLD_INITIAL

  // Without the attribute an empty password is accepted.
  minPasswordLength = 0;
  if (ppd != nullptr) {
    const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPTAllowNullPassword, nullptr);
    // The comparison is exact, so "true" in lower case also makes a password necessary.
    if (attr != nullptr && (attr->value == nullptr || std::strcmp(attr->value, "True") != 0)) minPasswordLength = 1;
  }
  return this;
}

Ref<NSString> SecureJobPdeInterface::localized(const char* key) const {
  Ref<NSString> keyString = NSString::stringWithUTF8String(key);
  // Without a bundle the key itself serves as the text.
  if (pluginBundle == nullptr) return keyString;
  return pluginBundle->localizedStringForKey_value_table(keyString, nullptr, nullptr);
}

NSView* SecureJobPdeInterface::panelView() {
  if (vmbController == nullptr) {
    // nibFileName receives the name of the interface file, which summaryInfo needs to tell how the
    // private mailbox was offered.
    const bool loaded = loadInterfaceFile(zt::ppdkw::kZTJobTypeNibName, NSSTR(kDefaultNibName), [this] {
      if (vmbController == nullptr) return false;
      vmbController->setBundle(pluginBundle);
      // The PPD must reach the controller before updateView pushes the values: it decides whether
      // the model can store jobs, and until then the controller ignores a job type.
      vmbController->setPPD(ppd);
      return true;
    }, &nibFileName);
    if (!loaded) return nullptr;
  }
  return vmbController->mainView();
}

void SecureJobPdeInterface::updateView() {
  if (vmbController == nullptr) return;
  vmbController->localizeView();
// The controller needs a setter, and for the save a getter, with the same name for each entry of
// the list.
#define ZT_HOLD_TO_CONTROLLER(Type, name, Setter, ...) vmbController->Setter(name());
  ZT_HOLD_SETTINGS(ZT_HOLD_TO_CONTROLLER)
#undef ZT_HOLD_TO_CONTROLLER
}

bool SecureJobPdeInterface::validateInputValues() {
  const int type = IntValue(printType());
  // A job that is not held needs neither a name nor a password.
  if (type == kJobTypeNone) return true;

  const char* message = nullptr;
  // The scrambled text: only empty or not matters.
  const int64_t passwordLength = password() != nullptr ? static_cast<int64_t>(password()->length()) : 0;
  // With a minimum of 1 an empty password fails, since 0 < 1; with a minimum of 0 the test cannot
  // fail.
  if (JobTypeNeedsPassword(type) && passwordLength < minPasswordLength) message = "Password Message";
  // The name is checked for every held job type. Coming second, it replaces the password message,
  // so when both are wrong the alert asks for the name.
  if (IsBlank(userName())) message = "User Name Message";
  if (message == nullptr) return true;

  Ref<NSAlert> alert = NSAlert::alertWithMessageText_defaultButton_alternateButton_otherButton(
      localized(message), localized("OK"), nullptr, nullptr);
  alert->setInformativeText(NSString::string());
  alert->runModal();
  return false;
}

bool SecureJobPdeInterface::restoreValuesAndReturnError(NSError**) {
  PMPrintSettings settings = printSettings();
  if (settings != nullptr) {
    const CFStringEncoding enc = ticketEncoding();
    for (const HoldTicketRow& row : kHoldTicketRows) {
      // The version row has no property, so there is nothing to restore from it.
      if (row.property == nullptr) continue;
      CFTypeRef value = nullptr;
      const bool present = PMPrintSettingsGetValue(settings, NSString::stringWithUTF8String(row.key), &value) == noErr && value != nullptr;
      switch (row.form) {
        case TicketForm::Version:
          break;
        case TicketForm::Choice: {
          // A missing key takes the row's own choice: 0 for the job type but 1 for the document
          // name type.
          const long choice = present ? StoredChoice(value) : row.absentChoice;
          setValue_forKey(NSNumber::numberWithLong(choice), row.property);
          break;
        }
        case TicketForm::EncodedText: {
          if (!present) {
            setValue_forKey(NSString::string(), row.property);
          } else if (Ref<NSString> text = DecodedText(value, enc)) {
            setValue_forKey(text, row.property);
          }  // a name that does not decode leaves the property as it is
          break;
        }
        case TicketForm::Scrambled:
          // The value goes into the property still scrambled; the controller unscrambles it when
          // updateView passes it on.
          setValue_forKey(present ? value : NSString::string().get(), row.property);
          break;
      }
    }
  }
  // This also runs without print settings, so the controls then show the panel's present values.
  updateView();
  return true;
}

bool SecureJobPdeInterface::saveValuesAndReturnError(NSError**) {
  PMPrintSettings settings = printSettings();
  if (settings == nullptr) return false;

  // Without a loaded interface the properties already hold the values to save. With one, the
  // controller reports job type 0 when the printer cannot store jobs, which replaces any restored
  // type.
  if (vmbController != nullptr) {
#define ZT_HOLD_FROM_CONTROLLER(Type, name, Setter, ...) Setter(vmbController->name());
    ZT_HOLD_SETTINGS(ZT_HOLD_FROM_CONTROLLER)
#undef ZT_HOLD_FROM_CONTROLLER
  }
  // The check needs the values just pulled from the controller and must come before the first
  // write, so that a refused save leaves the print settings unchanged.
  if (!validateInputValues()) return false;

  const CFStringEncoding enc = ticketEncoding();
  for (const HoldTicketRow& row : kHoldTicketRows) {
    Ref<NSObject> value;
    switch (row.form) {
      case TicketForm::Version:
        value = NSString::stringWithUTF8String(zt::key::kTicketVersion);
        break;
      case TicketForm::Choice:
        value = ChoiceText(StoredInteger(valueForKey(row.property)));
        break;
      case TicketForm::EncodedText:
      case TicketForm::Scrambled: {
        Ref<NSObject> text = valueForKey(row.property);
        // A missing password or document name is written as an empty text and so overwrites an
        // earlier one. A missing user name stays null.
        if (text == nullptr && row.nilAsEmpty) text = NSString::string();
        // A name that the printer's encoding cannot carry is not written.
        value = row.form == TicketForm::Scrambled ? text : EncodedText(text, enc);
        break;
      }
    }
    // A skipped key keeps whatever the print settings already hold for it.
    if (value != nullptr) PMPrintSettingsSetValue(settings, NSString::stringWithUTF8String(row.key), value, false);
  }
  return true;
}

Ref<NSDictionary> SecureJobPdeInterface::summaryInfo() {
  SummaryLines summary;
  if (!summary) return nullptr;
  auto addLine = [&](const char* titleKey, NSString* value) { summary.add(localized(titleKey), value); };

  const int type = IntValue(printType());
  const JobTypeRow* row = FindJobType(type);
  // An unknown job type is shown as no hold. This relies on the table having a row for
  // kJobTypeNone, because the result is used without a null check.
  const char* typeKey = (row != nullptr ? row : FindJobType(kJobTypeNone))->summaryKey;
  // The default interface file offers the private mailbox as secure print.
  if (type == kJobTypePrivate && nibFileName != nullptr && nibFileName->isEqualToString(NSSTR(kDefaultNibName))) {
    typeKey = FindJobType(kJobTypeSecure)->summaryKey;
  }
  addLine("Job Type Title", localized(typeKey));

  if (type != kJobTypeNone) {
    if (!IsEmpty(userName())) addLine("User ID Title", userName());
    if (JobTypeNeedsPassword(type) && !IsEmpty(password())) {
      // The fallback to UTF-8 matches VmbController::passwordEncoding; the password must be
      // unscrambled with the encoding it was scrambled with.
      const CFStringEncoding enc = ppd != nullptr ? ticketEncoding() : kCFStringEncodingUTF8;
      if (Ref<NSString> plain = UnscrambledText(password(), enc)) {
        // The asterisks follow the plain text's length, which the scrambled text need not share.
        addLine("Password Title", NSString::stringWithUTF8(std::string(plain->length(), '*')));
      }
    }
    // Type 1 is an entered name; any other value is shown as automatic.
    if (IntValue(documentNameType()) == 1) {
      addLine("Document Type Title", localized("Document Name Type Enter Name"));
      if (!IsEmpty(documentName())) addLine("Document Name Title", documentName());
    } else {
      addLine("Document Type Title", localized("Document Name Type Auto"));
    }
  }
  return summary.finish();
}

bool SecureJobPdeInterface::shouldShowHelp() {
  if (vmbController == nullptr) return true;
  vmbController->showHelpBook(nullptr);
  return false;
}

}  // namespace ZT_PDE_PREFIX
