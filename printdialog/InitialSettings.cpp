// The panel keys that our PPD options and the standard job attributes stand for, as the filter
// reads them for a job without the panels' keys.
#include "InitialSettings.h"

#include <strings.h>

#include <cstring>

#include "FindRow.h"
#include "GuardedOptions.h"
#include "JobTypes.h"
#include "PPDKeywords.h"
#include "PPDLookup.h"
#include "PrintSettingsKeys.h"
#include "SlashDecimal.h"
#include "xspenclib.h"

namespace printdialog {

namespace {

namespace kw = zt::ppdkw;
using namespace zt::choice;
using zt::JobTypeRow;
using zt::kJobTypes;
using zt::MarkedChoice;

using zt::guarded::kJobAccountId;
using zt::guarded::kJobAccountingUserId;
using zt::guarded::kJobPassword;

// The panel keys of each section begin with one of these; an option that does means the section
// was set as the panels set it, and the section is left alone.
constexpr const char* kAccountingKeyStarts[] = {ZT_PRINT_SETTINGS_PREFIX "JBA"};
constexpr const char* kHoldKeyStarts[] = {zt::key::kSecureVersion, zt::key::kPrintType, zt::key::kDocumentName};

template <size_t N>
bool AnyKeyStarting(const Settings& options, const char* const (&starts)[N]) {
  for (const auto& option : options) {
    for (const char* start : starts) {
      if (option.first.compare(0, strlen(start), start) == 0) return true;
    }
  }
  return false;
}

const char* Value(const Settings& options, const char* name) {
  const char* found = nullptr;
  for (const auto& option : options) {
    if (strcasecmp(option.first.c_str(), name) == 0) found = option.second.c_str();  // the last one set
  }
  return found;
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

bool IsPasscode(const char* text) {
  const size_t length = strlen(text);
  return length >= 1 && length <= 12 && strspn(text, "0123456789") == length;
}

bool IsAscii(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  }
  return true;
}

// A text as the panels store it: as it is, or slash-decimal when it begins with "/" (the panels
// would read it as slash-decimal otherwise), in which only its ASCII form is the same in every
// character set of theirs. False for a text the panels cannot start from.
bool PanelText(const char* text, std::string& out) {
  if (text[0] != '/') {
    out = text;
    return true;
  }
  if (!IsAscii(text)) return false;
  out = zt::slashdecimal::Encode(text, 1023);
  return true;
}

// The scrambled Base64 form in which the panels keep a password; ASCII only, the same bytes in
// every character set of theirs.
bool Scrambled(const char* plain, std::string& out) {
  const size_t length = strlen(plain);
  char text[4 * ((XSP_MAX_SCRAMBLE_BYTES + 2) / 3) + 1];
  if (length == 0 || length > XSP_MAX_SCRAMBLE_BYTES || !IsAscii(plain) ||
      XspScrambleToB64(reinterpret_cast<const unsigned char*>(plain), static_cast<int>(length), text, sizeof text) !=
          XSP_SUCCESS) {
    return false;
  }
  out = text;
  return true;
}

void Problem(std::vector<std::string>* problems, const std::string& text) {
  if (problems) problems->push_back(text);
}

void AddText(Settings& out, const char* key, const char* text, const char* source, std::vector<std::string>* problems) {
  std::string stored;
  if (PanelText(text, stored)) {
    out.emplace_back(key, stored);
  } else {
    Problem(problems, std::string(source) + " cannot start the panel: a text that begins with / must be ASCII");
  }
}

void AddHold(const Settings& options, ppd_file_t* ppd, const std::string& loginName, Settings& out,
             std::vector<std::string>* problems) {
  const char* passcode = nullptr;
  const char* source = kw::kZTHoldKey;
  const char* keyChoice = MarkedChoice(ppd, kw::kZTHoldKey);
  if (keyChoice != nullptr && strcmp(keyChoice, kw::kChoiceCustom) == 0) {
    passcode = zt::MarkedCustomValue(ppd, kw::kZTHoldKey);
  } else if (const char* password = Value(options, kJobPassword)) {
    passcode = password;
    source = kJobPassword;
  }
  int printType = OptionSecurePrintNone;
  if (const JobTypeRow* row = zt::FindRow(kJobTypes, &JobTypeRow::choice, MarkedChoice(ppd, kw::kZTJobType))) {
    printType = row->printType;
  }
  if (printType == OptionSecurePrintNone && passcode != nullptr) printType = OptionSecuredPrint;
  if (printType == OptionSecurePrintNone) return;

  out.emplace_back(zt::key::kPrintType, std::to_string(printType));
  const char* userName = zt::MarkedCustomValue(ppd, kw::kZTHoldUserName);
  if (!IsSet(userName)) userName = loginName.c_str();  // Login, as the filter takes the job's user
  if (IsSet(userName)) AddText(out, zt::key::kPrintTypeUserName, userName, kw::kZTHoldUserName, problems);
  std::string scrambled;
  if (passcode != nullptr && IsPasscode(passcode) && Scrambled(passcode, scrambled)) {
    out.emplace_back(zt::key::kPrintTypePassword, scrambled);
  } else if (passcode != nullptr) {
    Problem(problems, std::string(source) + " is not 1 to 12 digits: the job type panel starts without it");
  }
  const char* documentName = zt::MarkedCustomValue(ppd, kw::kZTHoldDocName);
  out.emplace_back(zt::key::kDocumentNameType,
                   std::to_string(IsSet(documentName) ? OptionDocumentNameEnterName : OptionDocumentNameAutoRetrieve));
  if (IsSet(documentName)) AddText(out, zt::key::kDocumentName, documentName, kw::kZTHoldDocName, problems);
}

void AddAccounting(const Settings& options, ppd_file_t* ppd, Settings& out, std::vector<std::string>* problems) {
  const char* mode = MarkedChoice(ppd, kw::kZTAccounting);
  const char* ippUser = Value(options, kJobAccountingUserId);
  const char* ippGroup = Value(options, kJobAccountId);
  const bool on = (mode != nullptr && strcmp(mode, kw::kChoiceNone) != 0) || IsSet(ippUser) || IsSet(ippGroup);
  if (!on) return;
  const char* user = zt::MarkedCustomValue(ppd, kw::kZTAccounting);
  if (!IsSet(user)) user = ippUser;
  const char* group = zt::MarkedCustomValue(ppd, kw::kZTAccountGroup);
  if (!IsSet(group)) group = ippGroup;

  out.emplace_back(zt::key::kJBAManageTypeListTicketKey, std::to_string(JBAModeListUser));
  out.emplace_back(zt::key::kJBAUserIDListCtrlTicket,
                   std::to_string(IsSet(user) ? OptionComInUserTypeEnterName : OptionComInUserTypeUseLogin));
  if (IsSet(user)) AddText(out, zt::key::kJBAUserIDTextEditTicket, user, kw::kZTAccounting, problems);
  if (const char* password = zt::MarkedCustomValue(ppd, kw::kZTAccountPassword); IsSet(password)) {
    std::string scrambled;
    if (Scrambled(password, scrambled)) {
      out.emplace_back(zt::key::kJBAUserPasswordTextEditTicket, scrambled);
    } else {
      Problem(problems, std::string(kw::kZTAccountPassword) + " is not ASCII: the accounting panel starts without it");
    }
  }
  if (IsSet(group)) AddText(out, zt::key::kJBAGroupIDTextEditTicket, group, kw::kZTAccountGroup, problems);
}

}  // namespace

Settings PanelSettingsFromOptions(const Settings& options, ppd_file_t* ppd, const std::string& loginName,
                                  std::vector<std::string>* problems) {
  Settings out;
  if (!AnyKeyStarting(options, kAccountingKeyStarts)) AddAccounting(options, ppd, out, problems);
  if (!AnyKeyStarting(options, kHoldKeyStarts)) AddHold(options, ppd, loginName, out, problems);
  return out;
}

}  // namespace printdialog
