// The panel keys that the standard job attributes and our PPD options stand for.
#include "JobSources.h"

#include <cups/cups.h>

#include <cstring>

#include "FilterState.h"
#include "FindRow.h"
#include "JobTicket.h"
#include "PPDKeywords.h"
#include "PrinterEncoding.h"
#include "TicketTables.h"
#include "xspenclib.h"

namespace {

namespace kw = zt::ppdkw;
using namespace zt::choice;

// The one job-password-encryption that leaves the PIN as the printer takes it.
constexpr char kEncryptionNone[] = "none";

// A passcode that releases a held job at the printer's keypad.
constexpr size_t kMaxPasscodeDigits = 12;
// A password's plain length when the PPD gives no limit: what the rows' Base64 limit of 16 holds.
constexpr int kDefaultPasswordBytes = 12;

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

struct JobTypeRow {
  const char* choice;
  int printType;
};

// The normal choice carries the value AddHoldKeys starts from, so it acts like finding no row: a
// passcode still turns the job into a secured print.
constexpr JobTypeRow kJobTypes[] = {
    {kw::kJobTypeNormal, OptionSecurePrintNone},
    {kw::kJobTypeSecure, OptionSecuredPrint},
    {kw::kJobTypeProof, OptionSamplePrint},
    {kw::kJobTypePrivateMailbox, OptionPrivateMailBoxPrint},
    {kw::kJobTypePublicMailbox, OptionPublicMailBoxPrint},
};

// Types whose job is released with the passcode.
constexpr bool TakesPasscode(int printType) {
  return printType == OptionSecuredPrint || printType == OptionPrivateMailBoxPrint;
}

// Returns false so that a caller can report and give up in one statement. Callers put the
// setting's name in the message, not its value.
bool Fail(const char* message) {
  fprintf(gStatusOut, "ERROR: %s\n", message);
  ErrLine("ERR: %s", message);
  return false;
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// True when the job carries any key of the section, its version key included: then the panels
// wrote the section and it is theirs alone.
template <size_t N>
bool AnyPanelKey(const TicketDataRow (&rows)[N], const char* versionKey, int count, cups_option_t* options) {
  if (cupsGetOption(versionKey, count, options) != nullptr) return true;
  for (const TicketDataRow& row : rows) {
    if (cupsGetOption(row.key, count, options) != nullptr) return true;
  }
  return false;
}

// Null without a PPD or a marked choice. It reads the marks that ComposeTicketOptions sets, so it
// must run after them.
const char* MarkedChoice(ppd_file_t* ppd, const char* keyword) {
  const ppd_choice_t* choice = ppd != nullptr ? ppdFindMarkedChoice(ppd, keyword) : nullptr;
  return choice != nullptr ? choice->choice : nullptr;
}

// The value of a marked custom choice (its one parameter), else null.
const char* CustomValue(ppd_file_t* ppd, const char* keyword) {
  // The returned text belongs to the PPD and must not be freed or used after ppdClose. Parameter
  // types other than the three text ones give null, as does a marked choice that is not the custom
  // one.
  const char* choice = MarkedChoice(ppd, keyword);
  if (choice == nullptr || strcmp(choice, kw::kChoiceCustom) != 0) return nullptr;
  ppd_coption_t* option = ppdFindCustomOption(ppd, keyword);
  const ppd_cparam_t* param = option != nullptr ? ppdFirstCustomParam(option) : nullptr;
  if (param == nullptr) return nullptr;
  switch (param->type) {
    case PPD_CUSTOM_STRING: return param->current.custom_string;
    case PPD_CUSTOM_PASSCODE: return param->current.custom_passcode;
    case PPD_CUSTOM_PASSWORD: return param->current.custom_password;
    default: return nullptr;
  }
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

// The leading space separates the key from whatever precedes it. The value goes through
// AppendOptionValue because a raw space in it would start another option.
void Append(std::string& options, const char* key, const char* value) {
  options += ' ';
  options += key;
  options += '=';
  AppendOptionValue(options, value);
}

void Append(std::string& options, const char* key, int value) {
  Append(options, key, std::to_string(value).c_str());
}

// Settles the passcode, then the print type, then checks that the two fit, and only then appends
// keys. True with nothing appended means that no hold was asked for. After false, out may already
// hold some of the keys and must not be used.
bool AddHoldKeys(int count, cups_option_t* options, const char* cupsUser, ppd_file_t* ppd, std::string& out) {
  const char* passcode = nullptr;
  const char* source = nullptr;
  const char* keyChoice = MarkedChoice(ppd, kw::kZTHoldKey);
  // The PPD's custom passcode wins over job-password. One without a value becomes "" rather than
  // null, so the digit check below refuses the job instead of letting it pass as one that has no
  // passcode.
  if (keyChoice != nullptr && strcmp(keyChoice, kw::kChoiceCustom) == 0) {
    passcode = CustomValue(ppd, kw::kZTHoldKey);
    if (passcode == nullptr) passcode = "";
    source = kw::kZTHoldKey;
  } else if (const char* password = cupsGetOption(kJobPassword, count, options)) {
    // A missing encryption attribute counts as none. It is looked at only when job-password is the
    // source, so it does not affect a passcode from the PPD option.
    const char* encryption = cupsGetOption(kJobPasswordEncryption, count, options);
    if (encryption != nullptr && strcmp(encryption, kEncryptionNone) != 0) {
      return Fail("job-password-encryption must be none: a hashed job-password cannot release the job at "
                  "the printer");
    }
    passcode = password;
    source = kJobPassword;
  }

  int printType = OptionSecurePrintNone;
  if (const JobTypeRow* row = zt::FindRow(kJobTypes, &JobTypeRow::choice, MarkedChoice(ppd, kw::kZTJobType))) {
    printType = row->printType;
  }
  // A passcode alone asks for a hold: job-password=1234 without a job type gives
  // OptionSecuredPrint. Without this step such a job would print at once.
  if (printType == OptionSecurePrintNone && passcode != nullptr) printType = OptionSecuredPrint;
  if (printType == OptionSecurePrintNone) return true;

  char message[160];
  // Checked for every held type, including those that need no passcode, because a passcode that is
  // present is sent below in any case.
  if (passcode != nullptr && !IsPasscode(passcode)) {
    snprintf(message, sizeof message, "%s must be 1 to 12 digits", source);
    return Fail(message);
  }
  // MarkedChoice cannot be null in this message: with no passcode, a held type can only have come
  // from a row matched by that choice.
  if (passcode == nullptr && TakesPasscode(printType)) {
    snprintf(message, sizeof message, "%s %s needs a passcode (%s or %s)", kw::kZTJobType,
             MarkedChoice(ppd, kw::kZTJobType), kw::kZTHoldKey, kJobPassword);
    return Fail(message);
  }

  // Each name falls back on its own: the user name to the CUPS user, the document name to
  // automatic retrieval, in which case no name key is written.
  const char* userName = CustomValue(ppd, kw::kZTHoldUserName);
  const char* documentName = CustomValue(ppd, kw::kZTHoldDocName);
  Append(out, kPrintTypeKey, printType);
  Append(out, kHoldUserNameKey, IsSet(userName) ? userName : cupsUser);
  if (passcode != nullptr) {
    std::string scrambled;
    if (!Scramble(passcode, strlen(passcode), scrambled)) return Fail("the passcode cannot be scrambled");
    Append(out, kHoldPasswordKey, scrambled.c_str());
  }
  Append(out, kDocumentNameTypeKey,
         IsSet(documentName) ? OptionDocumentNameEnterName : OptionDocumentNameAutoRetrieve);
  if (IsSet(documentName)) Append(out, kDocumentNameKey, documentName);
  return true;
}

// The accounting password in the printer's character set, scrambled; false when it does not
// convert or is longer than the printer's limit.
bool ScrambledAccountPassword(const char* password, ppd_file_t* ppd, std::string& out) {
  char converted[kTicketWorkSize];
  // The limit counts bytes after conversion, which may differ from the option's own length. The
  // conversion gets the work buffer's size instead of this limit, so that a password that is too
  // long shows up as length > limit: with the default of 12, 13 converted bytes fail.
  const int limit = GetPPDLimitLength(kAccountPasswordKey, ppd, kDefaultPasswordBytes, false);
  // Converted as a secret (never logged) and never cut: a cut password would not match.
  const int length = ConvertToPrinterLanguageStr(kAccountPasswordKey, password, converted, sizeof converted,
                                                 kTicketWorkSize - 1, ppd, false, true);
  // The order of the tests matters: Scramble takes an unsigned size, so a zero or negative length
  // must be ruled out before the cast.
  const bool ok = length > 0 && length <= limit && Scramble(converted, static_cast<size_t>(length), out);
  memset(converted, 0, sizeof converted);
  return ok;
}

// Returns true with out unchanged when accounting is off. The password is checked before the first
// append, so a refusal leaves out unchanged as well.
bool AddAccountingKeys(int count, cups_option_t* options, ppd_file_t* ppd, std::string& out) {
  const char* mode = MarkedChoice(ppd, kw::kZTAccounting);
  const char* ippUser = cupsGetOption(kJobAccountingUserId, count, options);
  const char* ippGroup = cupsGetOption(kJobAccountId, count, options);
  // Either job attribute turns accounting on even when the PPD choice is none. A group or password
  // set only through the PPD options does not.
  const bool on = (mode != nullptr && strcmp(mode, kw::kChoiceNone) != 0) || IsSet(ippUser) || IsSet(ippGroup);
  if (!on) return true;

  // User and group are resolved separately, each PPD value ahead of its job attribute. CustomValue
  // gives null when accounting is switched on by a choice other than the custom one, so the user
  // then comes from the attribute or, failing that, from the login.
  const char* user = CustomValue(ppd, kw::kZTAccounting);
  if (!IsSet(user)) user = ippUser;
  const char* group = CustomValue(ppd, kw::kZTAccountGroup);
  if (!IsSet(group)) group = ippGroup;
  const char* password = CustomValue(ppd, kw::kZTAccountPassword);

  std::string scrambled;
  if (IsSet(password) && !ScrambledAccountPassword(password, ppd, scrambled)) {
    char message[200];
    snprintf(message, sizeof message,
             "%s cannot be sent: it is longer than the printer takes (%d bytes) or has characters that "
             "the printer's character set lacks",
             kw::kZTAccountPassword, GetPPDLimitLength(kAccountPasswordKey, ppd, kDefaultPasswordBytes, false));
    return Fail(message);
  }

  // The type keys are written in every case and say where the user ID comes from; the ID, password
  // and group keys follow only when they have a value. With no user found, the type is
  // OptionComInUserTypeUseLogin and no ID key is written.
  Append(out, kManageTypeKey, JBAModeListUser);
  Append(out, kUserIDTypeKey,
         IsSet(user) ? OptionComInUserTypeEnterName : OptionComInUserTypeUseLogin);
  Append(out, kAdminUserIDTypeKey, OptionComInUserTypeUseLoginAdmin);
  if (IsSet(user)) Append(out, kUserIDKey, user);
  if (!scrambled.empty()) Append(out, kAccountPasswordKey, scrambled.c_str());
  if (IsSet(group)) Append(out, kGroupIDKey, group);
  return true;
}

}  // namespace

// Starts from a copy of the job's options and lets each section append its keys at the end. The
// sections are judged separately: a job whose panel wrote only accounting keys can still get hold
// keys from the other sources. After false the text may be incomplete, and the caller must not
// print from it.
bool ComposeTicketOptions(const char* jobOptions, const char* cupsUser, ppd_file_t* ppd, std::string& options) {
  options = jobOptions != nullptr ? jobOptions : "";
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(jobOptions, 0, &parsed);
  if (ppd != nullptr) {
    // The job's choices over the PPD's defaults, which `lpadmin -o NAME=VALUE` sets for a queue.
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, count, parsed);
  }
  const std::string before = options;
  bool ok = true;
  // Accounting goes first, and its failure skips the hold section, so a refused job reports a
  // single ERROR: line.
  if (!AnyPanelKey(JBAticketData, zt::key::kJBAVersion, count, parsed)) ok = AddAccountingKeys(count, parsed, ppd, options);
  if (ok && !AnyPanelKey(secureTicketData, zt::key::kSecureVersion, count, parsed)) {
    ok = AddHoldKeys(count, parsed, cupsUser != nullptr ? cupsUser : "", ppd, options);
  }
  // Freed only after both sections are done, because they use job-password and the account IDs as
  // pointers into this array.
  cupsFreeOptions(count, parsed);
  // The sections only append, so a changed size means new keys and the text from the old length
  // onward is exactly those. It passes through OptionsTextForLog because it may include passwords.
  if (ok && options.size() != before.size()) {
    LogLine("LOG: ticket keys from the job attributes and PPD options:%s",
            OptionsTextForLog(options.c_str() + before.size()).c_str());
  }
  return ok;
}
