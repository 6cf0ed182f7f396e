// The panel keys that the standard job attributes and our PPD options stand for.
#include "JobSources.h"
#include "CupsStatus.h"

#include <cups/cups.h>

#include <cstring>
#include <string>

#include "FilterState.h"
#include "FindRow.h"
#include "JobTicket.h"
#include "JobTypes.h"
#include "PPDKeywords.h"
#include "PPDLookup.h"
#include "PrinterEncoding.h"
#include "TicketTables.h"
#include "xspenclib.h"

namespace {

namespace kw = zt::ppdkw;
using namespace zt::choice;
using zt::JobTypeRow;
using zt::kJobTypes;
using zt::MarkedChoice;

// The one job-password-encryption that leaves the PIN as the printer takes it.
constexpr char kEncryptionNone[] = "none";

// A passcode that releases a held job at the printer's keypad.
constexpr size_t kMaxPasscodeDigits = 12;
// A password's plain length when the PPD gives no limit: what the rows' Base64 limit of 16 holds.
constexpr int kDefaultPasswordBytes = 12;
// The rows' limits of the user and group IDs and of the held job's name.
constexpr int kDefaultIdBytes = 32;
constexpr int kDefaultDocumentNameBytes = 12;

// The panels' keys that these sources fill.
constexpr const char* kManageTypeKey = zt::key::kJBAManageTypeListTicketKey;
constexpr const char* kUserIDTypeKey = zt::key::kJBAUserIDListCtrlTicket;
constexpr const char* kAdminUserIDTypeKey = zt::key::kJBAAdminUserIDListCtrlTicket;
constexpr const char* kUserIDKey = zt::key::kJBAUserIDTextEditTicket;
constexpr const char* kAccountPasswordKey = zt::key::kJBAUserPasswordTextEditTicket;
constexpr const char* kGroupIDKey = zt::key::kJBAGroupIDTextEditTicket;
constexpr const char* kPrintTypeKey = zt::key::kPrintType;
constexpr const char* kHoldUserNameKey = zt::key::kPrintTypeUserName;
constexpr const char* kHoldPasswordKey = zt::key::kPrintTypePassword;
constexpr const char* kDocumentNameTypeKey = zt::key::kDocumentNameType;
constexpr const char* kDocumentNameKey = zt::key::kDocumentName;

// Types whose job is released with the passcode.
constexpr bool TakesPasscode(int printType) {
  return printType == OptionSecuredPrint || printType == OptionPrivateMailBoxPrint;
}

bool Fail(const FilterStreams& streams, const std::string& message) {
  ReportError(streams, message);
  return false;
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// True when the job carries any key of the section, its version key included: then the panels
// wrote the section and it is theirs alone.
template <size_t N>
bool AnyPanelKey(const TicketDataRow (&rows)[N], const char* versionKey, const JobOptions& options) {
  if (options.Get(versionKey) != nullptr) return true;
  for (const TicketDataRow& row : rows) {
    if (options.Get(row.key) != nullptr) return true;
  }
  return false;
}

template <size_t N>
void RemovePanelKeys(const TicketDataRow (&rows)[N], const char* versionKey, JobOptions& options) {
  options.Remove(versionKey);
  for (const TicketDataRow& row : rows) options.Remove(row.key);
}

bool ChoiceIs(const JobOptions& options, const char* key, int first, int last) {
  const char* value = options.Get(key);
  if (value == nullptr) return false;
  const int choice = LeadingInt(value);
  return choice >= first && choice <= last;
}

// The panels' accounting keys choose a mode and, for it, how the user is named.
bool PanelAccountingChoosesUser(const JobOptions& options) {
  if (!ChoiceIs(options, kManageTypeKey, JBAModeListAdmin, JBAModeListUser) ||
      options.Get(kUserIDTypeKey) == nullptr || options.Get(kAdminUserIDTypeKey) == nullptr) {
    return false;
  }
  return LeadingInt(options.Get(kManageTypeKey)) == JBAModeListUser
             ? ChoiceIs(options, kUserIDTypeKey, OptionComInUserTypeUseLogin, OptionComInUserTypeEnterName)
             : ChoiceIs(options, kAdminUserIDTypeKey, OptionComInUserTypeUseLoginAdmin,
                        OptionComInUserTypeEnterNameAdmin);
}

// The panels' hold keys hold the job under a password (a private mailbox or a secure job).
bool PanelHoldsUnderPassword(const JobOptions& options) {
  if (options.Get(zt::key::kDocumentNameType) == nullptr) return false;
  return ChoiceIs(options, kPrintTypeKey, OptionPrivateMailBoxPrint, OptionPrivateMailBoxPrint) ||
         ChoiceIs(options, kPrintTypeKey, OptionSecuredPrint, OptionSecuredPrint);
}

// The label of the marked choice, or its name.
std::string ChoiceLabel(ppd_file_t* ppd, const char* keyword) {
  const ppd_choice_t* choice = ppd != nullptr ? ppdFindMarkedChoice(ppd, keyword) : nullptr;
  if (choice == nullptr) return "";
  return std::string("\"") + (choice->text[0] != '\0' ? choice->text : choice->choice) + "\"";
}

// The digit run must span the whole text, so a sign, space or letter anywhere fails. "0042" passes
// and keeps its zeros, since the passcode stays text.
bool IsPasscode(const char* text) {
  const size_t length = strlen(text);
  return length >= 1 && length <= kMaxPasscodeDigits && strspn(text, "0123456789") == length;
}

// The scrambled Base64 form in which the printer takes a password, as the panels send it.
bool Scramble(const char* plain, size_t length, std::string& out) {
  // Base64 writes 4 characters for each 3 bytes begun, plus the terminator: 12 bytes would need 4
  // * ((12 + 2) / 3) + 1 = 17.
  char text[4 * ((XSP_MAX_SCRAMBLE_BYTES + 2) / 3) + 1];
  if (length == 0 || length > XSP_MAX_SCRAMBLE_BYTES ||
      XspScrambleToB64(reinterpret_cast<const unsigned char*>(plain), static_cast<int>(length), text,
                       sizeof text) != XSP_SUCCESS) {
    return false;
  }
  out = text;
  return true;
}

// The passcode the job carries outside the panels' keys, and where it comes from; null when none.
const char* JobPasscode(const JobOptions& options, ppd_file_t* ppd, std::string& source) {
  const char* keyChoice = MarkedChoice(ppd, kw::kZTHoldKey);
  if (keyChoice != nullptr && strcmp(keyChoice, kw::kChoiceCustom) == 0) {
    source = SettingName(ppd, kw::kZTHoldKey);
    const char* passcode = zt::MarkedCustomValue(ppd, kw::kZTHoldKey);
    return passcode != nullptr ? passcode : "";
  }
  if (const char* password = options.Get(kJobPassword)) {
    source = kJobPassword;
    return password;
  }
  return nullptr;
}

// The job title as the held job's name: what of it the printer takes, cut after a whole character.
std::string HeldJobTitle(const FilterStreams& streams, const char* title, ppd_file_t* ppd) {
  if (title == nullptr || strpbrk(title, "\r\n") != nullptr) return "";
  return PrinterFitPrefix(streams, kDocumentNameKey, title, kDefaultDocumentNameBytes, ppd);
}

bool AddHoldKeys(const FilterStreams& streams, JobOptions& options, const char* cupsUser, const char* title,
                 ppd_file_t* ppd) {
  std::string source;
  const char* passcode = JobPasscode(options, ppd, source);
  if (const char* password = options.Get(kJobPassword); password != nullptr && source == kJobPassword) {
    const char* encryption = options.Get(kJobPasswordEncryption);
    if (encryption != nullptr && strcmp(encryption, kEncryptionNone) != 0) {
      return Fail(streams,
                  "job-password-encryption must be none: a hashed job-password cannot release the job at "
                  "the printer");
    }
  }

  int printType = OptionSecurePrintNone;
  if (const JobTypeRow* row = zt::FindRow(kJobTypes, &JobTypeRow::choice, MarkedChoice(ppd, kw::kZTJobType))) {
    printType = row->printType;
  }
  if (printType == OptionSecurePrintNone && passcode != nullptr) printType = OptionSecuredPrint;
  if (printType == OptionSecurePrintNone) return true;

  if (passcode != nullptr && !IsPasscode(passcode)) return Fail(streams, source + " must be 1 to 12 digits");
  if (passcode == nullptr && TakesPasscode(printType)) {
    return Fail(streams, SettingName(ppd, kw::kZTJobType) + " " + ChoiceLabel(ppd, kw::kZTJobType) +
                             " needs a passcode (" + SettingName(ppd, kw::kZTHoldKey) + " or " +
                             kJobPassword + ")");
  }

  const char* userName = zt::MarkedCustomValue(ppd, kw::kZTHoldUserName);
  const char* documentName = zt::MarkedCustomValue(ppd, kw::kZTHoldDocName);
  options.Add(kPrintTypeKey, printType);
  options.Add(kHoldUserNameKey, IsSet(userName) ? userName : cupsUser);
  if (passcode != nullptr) {
    std::string scrambled;
    if (!Scramble(passcode, strlen(passcode), scrambled))
      return Fail(streams, "the passcode cannot be scrambled");
    options.Add(kHoldPasswordKey, scrambled.c_str());
  }
  // "Auto" names the job by as much of its title as the printer takes; the panels' own title
  // choice keeps its rule (a title too long gives an empty name).
  const std::string titleName = IsSet(documentName) ? "" : HeldJobTitle(streams, title, ppd);
  const char* name = IsSet(documentName) ? documentName : titleName.c_str();
  options.Add(kDocumentNameTypeKey,
              IsSet(name) ? OptionDocumentNameEnterName : OptionDocumentNameAutoRetrieve);
  if (IsSet(name)) options.Add(kDocumentNameKey, name);
  return true;
}

// The accounting password in the printer's character set, scrambled; false when it does not
// convert or its length is outside the printer's bounds.
bool ScrambledAccountPassword(const FilterStreams& streams, const char* password, ppd_file_t* ppd,
                              std::string& out) {
  char converted[kTicketWorkSize];
  int lower = 1;
  int upper = kDefaultPasswordBytes;
  if (!GetPPDLimitRange(kAccountPasswordKey, ppd, &lower, &upper)) lower = 1;
  // Converted as a secret (never logged) and never cut: a cut password would not match.
  const int length = ConvertToPrinterLanguageStr(streams, kAccountPasswordKey, password, converted,
                                                 sizeof converted, kTicketWorkSize - 1, ppd, false, true);
  const bool ok = length > 0 && length >= lower && length <= upper &&
                  Scramble(converted, static_cast<size_t>(length), out);
  memset(converted, 0, sizeof converted);
  return ok;
}

// An ID as the printer would get it: false when it is longer than the printer takes or has
// characters that the printer's set lacks (it would be cut to another ID, or lost).
bool IdentifierFits(const FilterStreams& streams, const char* key, const char* id, int defaultLimit,
                    ppd_file_t* ppd) {
  char converted[kTicketWorkSize];
  return ConvertToPrinterLanguageStr(streams, key, id, converted, sizeof converted, defaultLimit, ppd, false,
                                     false) > 0;
}

std::string CannotBeSent(const FilterStreams& streams, const std::string& what, const char* key,
                         int defaultLimit, ppd_file_t* ppd) {
  return what + " cannot be sent: it is longer than the printer takes (" +
         std::to_string(GetPPDLimitLength(streams, key, ppd, defaultLimit, false)) +
         " bytes) or has characters that the printer's character set lacks; the job is not accounted, so it "
         "is "
         "not printed";
}

bool AddAccountingKeys(const FilterStreams& streams, JobOptions& options, ppd_file_t* ppd, bool required) {
  const char* mode = MarkedChoice(ppd, kw::kZTAccounting);
  const char* ippUser = options.Get(kJobAccountingUserId);
  const char* ippGroup = options.Get(kJobAccountId);
  const bool on = required || (mode != nullptr && strcmp(mode, kw::kChoiceNone) != 0) || IsSet(ippUser) ||
                  IsSet(ippGroup);
  if (!on) return true;

  std::string userSource = SettingName(ppd, kw::kZTAccounting);
  const char* user = zt::MarkedCustomValue(ppd, kw::kZTAccounting);
  if (!IsSet(user)) {
    user = ippUser;
    userSource = kJobAccountingUserId;
  }
  std::string groupSource = SettingName(ppd, kw::kZTAccountGroup);
  const char* group = zt::MarkedCustomValue(ppd, kw::kZTAccountGroup);
  if (!IsSet(group)) {
    group = ippGroup;
    groupSource = kJobAccountId;
  }
  const char* password = zt::MarkedCustomValue(ppd, kw::kZTAccountPassword);

  if (IsSet(user) && !IdentifierFits(streams, kUserIDKey, user, kDefaultIdBytes, ppd)) {
    return Fail(streams, CannotBeSent(streams, userSource, kUserIDKey, kDefaultIdBytes, ppd));
  }
  if (IsSet(group) && !IdentifierFits(streams, kGroupIDKey, group, kDefaultIdBytes, ppd)) {
    return Fail(streams, CannotBeSent(streams, groupSource, kGroupIDKey, kDefaultIdBytes, ppd));
  }
  std::string scrambled;
  if (IsSet(password) && !ScrambledAccountPassword(streams, password, ppd, scrambled)) {
    int lower = 1;
    int upper = kDefaultPasswordBytes;
    if (!GetPPDLimitRange(kAccountPasswordKey, ppd, &lower, &upper)) lower = 1;
    return Fail(
        streams,
        SettingName(ppd, kw::kZTAccountPassword) + " cannot be sent: the printer takes " +
            std::to_string(lower) + " to " + std::to_string(upper) +
            " bytes in its character set, and it is shorter, longer or has characters that the set lacks");
  }

  options.Add(kManageTypeKey, JBAModeListUser);
  options.Add(kUserIDTypeKey, IsSet(user) ? OptionComInUserTypeEnterName : OptionComInUserTypeUseLogin);
  options.Add(kAdminUserIDTypeKey, OptionComInUserTypeUseLoginAdmin);
  if (IsSet(user)) options.Add(kUserIDKey, user);
  if (!scrambled.empty()) options.Add(kAccountPasswordKey, scrambled.c_str());
  if (IsSet(group)) options.Add(kGroupIDKey, group);
  return true;
}

// The job asks for accounting through a source other than the panels.
bool AccountingAskedOutsidePanels(const JobOptions& options, ppd_file_t* ppd) {
  const char* mode = MarkedChoice(ppd, kw::kZTAccounting);
  return (mode != nullptr && strcmp(mode, kw::kChoiceNone) != 0) ||
         IsSet(options.Get(kJobAccountingUserId)) || IsSet(options.Get(kJobAccountId)) ||
         IsSet(zt::MarkedCustomValue(ppd, kw::kZTAccountGroup)) ||
         IsSet(zt::MarkedCustomValue(ppd, kw::kZTAccountPassword));
}

struct PolicyRow {
  const char* value;
  AccountingPolicy policy;
};

constexpr PolicyRow kPolicies[] = {
    {kw::kAccountingRequired, AccountingPolicy::Required},
    {kw::kAccountingUserIsLogin, AccountingPolicy::UserIsLogin},
    {kw::kAccountingOptional, AccountingPolicy::Optional},
};

}  // namespace

AccountingPolicy AccountingPolicyOf(ppd_file_t* ppd) {
  const ppd_attr_t* attr = ppd != nullptr ? ppdFindAttr(ppd, kw::kZTAccountingPolicy, nullptr) : nullptr;
  const PolicyRow* row =
      attr != nullptr ? zt::FindRow(kPolicies, &PolicyRow::value, static_cast<const char*>(attr->value))
                      : nullptr;
  return row != nullptr ? row->policy : AccountingPolicy::Optional;
}

std::string SettingName(ppd_file_t* ppd, const char* keyword) {
  const ppd_option_t* option = ppd != nullptr ? ppdFindOption(ppd, keyword) : nullptr;
  if (option == nullptr || option->text[0] == '\0') return keyword;
  return std::string(option->text) + " (" + keyword + ")";
}

bool ComposeTicketOptions(const FilterStreams& streams, JobOptions& options, const char* cupsUser,
                          const char* title, ppd_file_t* ppd, TicketSources* sources) {
  TicketSources ignored;
  if (sources == nullptr) sources = &ignored;
  if (cupsUser == nullptr) cupsUser = "";
  if (ppd != nullptr) {
    // The job's choices over the PPD's defaults, which `lpadmin -o NAME=VALUE` sets for a queue.
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, options.count(), options.options());
  }
  const std::string before = options.Text();
  const bool required = AccountingPolicyOf(ppd) != AccountingPolicy::Optional;

  bool panelAccounting = AnyPanelKey(JBAticketData, zt::key::kJBAVersion, options);
  if (panelAccounting && !PanelAccountingChoosesUser(options)) {
    if (required) {
      LogLine(streams,
              "LOG: the queue requires accounting and the panels' accounting keys choose no user: replaced");
      RemovePanelKeys(JBAticketData, zt::key::kJBAVersion, options);
      panelAccounting = false;
    } else if (AccountingAskedOutsidePanels(options, ppd)) {
      return Fail(
          streams,
          "the job asks for accounting (job attributes or Job Accounting options), but its accounting "
          "settings from the print dialog choose no user; the job is not printed");
    }
  }
  sources->accountingFromPanels = panelAccounting;
  if (!panelAccounting && !AddAccountingKeys(streams, options, ppd, required)) return false;

  sources->holdFromPanels = AnyPanelKey(secureTicketData, zt::key::kSecureVersion, options);
  if (sources->holdFromPanels) {
    std::string source;
    if (JobPasscode(options, ppd, source) != nullptr && !PanelHoldsUnderPassword(options)) {
      return Fail(
          streams,
          "the job carries a passcode (" + source +
              ") but its held-printing settings from the print dialog hold it under no password (they print "
              "it at once, or hold it for anyone); it is neither printed so nor held under settings it did "
              "not choose");
    }
  } else if (!AddHoldKeys(streams, options, cupsUser, title, ppd)) {
    return false;
  }
  const std::string after = options.Text();
  if (after != before)
    LogLine(streams, "LOG: ticket keys with the job attributes and PPD options: %s",
            OptionsTextForLog(after.c_str()).c_str());
  return true;
}

bool ComposeTicketOptions(const FilterStreams& streams, const char* jobOptions, const char* cupsUser,
                          ppd_file_t* ppd, std::string& options) {
  JobOptions parsed;
  const bool ok =
      parsed.Parse(streams, jobOptions) && ComposeTicketOptions(streams, parsed, cupsUser, "", ppd);
  options = parsed.Text();
  return ok;
}
