// Refusing a held job that would lose its hold, and an accounted job that would lose its accounting.
#include "HoldRefusal.h"
#include "CupsStatus.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommandTables.h"
#include "FilterState.h"
#include "JobSources.h"
#include "JobTicket.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"
#include "PrinterEncoding.h"
#include "TicketRecords.h"
#include "TicketTables.h"

namespace {

namespace kw = zt::ppdkw;
using namespace zt::choice;

// printType must be 0 to 31, as a shift by more is undefined; RefuseUnsafeHoldTicket tests that
// first. Type 2 gives 4.
constexpr unsigned TypeBit(int printType) { return 1u << printType; }

// A field that a held type cannot do without.
struct HoldFieldRule {
  const char* key;             // the ticket key, named in the error line
  const char* what;            // the field in words
  const char* panelSetting;    // where the user sets it in the panels
  const char* derivedSetting;  // ... with our options or the job attributes
  // An offset rather than a pointer, so one constant table serves whichever JobRecords is passed
  // in.
  size_t field;                // the hold record's field: its offset in JobRecords
  size_t size;
  unsigned types;            // TypeBit of each PrintType the rule holds for
  bool onlyWhenGiven;        // refused only when the option carried a non-empty value...
  bool unlessPPDAllowsNull;  // ...or, with this, when the PPD requires a value
};

// The user name stands first, so a job that lacks both fields is reported for its user name. With
// both flags false an empty field is refused at once; with both true it is refused if a given
// value was lost or if the PPD demands one. Sample and public mailbox jobs have no password rule.
constexpr HoldFieldRule kHoldFieldRules[] = {
    // Without a user name no hold line is written at all.
    {zt::key::kPrintTypeUserName, "user name", "the job-type panel's User Name",
     "Hold User Name (ZTHoldUserName), at its default the CUPS user name",
     offsetof(JobRecords, hold.PrintTypeUserName), sizeof XpjlOptionSecure::PrintTypeUserName,
     TypeBit(OptionPrivateMailBoxPrint) | TypeBit(OptionSamplePrint) | TypeBit(OptionPublicMailBoxPrint) |
         TypeBit(OptionSecuredPrint),
     false, false},
    // An empty password is allowed where the PPD lets the printer take jobs without one; a lost one never.
    {zt::key::kPrintTypePassword, "password", "the job-type panel's Password",
     "Passcode (ZTHoldKey) or job-password", offsetof(JobRecords, hold.PrintTypePassword),
     sizeof XpjlOptionSecure::PrintTypePassword,
     TypeBit(OptionPrivateMailBoxPrint) | TypeBit(OptionSecuredPrint), true, true},
};

// The field as the header would send it: without the bytes the header removes.
bool SentEmpty(const char* field, size_t size) {
  char sent[kTicketTextSize];
  // The copy leaves the record unchanged and is limited to the smaller size. field must have that
  // many readable bytes, since memcpy does not stop at a terminator.
  const size_t n = size < sizeof sent ? size : sizeof sent;
  memcpy(sent, field, n);
  // Ends the text even if the field fills its array, before RemoveUnsafeTextBytes goes through it.
  sent[n - 1] = '\0';
  RemoveUnsafeTextBytes(sent, sizeof sent);
  return sent[0] == '\0';
}

bool Given(const JobOptions& options, const char* key) {
  const char* value = options.Get(key);
  // A key that is absent and one with an empty value count alike as not given.
  return value != nullptr && *value != '\0';
}

// *ZTPTAllowNullPassword present with any value but "True", as the job-type panel reads it.
bool PPDRequiresHoldPassword(ppd_file_t* ppd) {
  const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPTAllowNullPassword);
  // Without the attribute nothing is required. With it, a null value or any spelling other than
  // "True", such as "true", makes a password necessary.
  return attr != nullptr && (attr->value == nullptr || strcmp(attr->value, "True") != 0);
}

bool Refuse(const FilterStreams& streams, const std::string& message) {
  ReportError(streams, message);
  return true;
}

// The plain length of a Base64 text.
size_t PlainLength(const char* base64) {
  const size_t length = strlen(base64);
  size_t padding = 0;
  while (padding < 2 && padding < length && base64[length - 1 - padding] == '=') ++padding;
  // Four characters carry three bytes, less one for each closing "=": 8 characters ending in "=="
  // give 6 - 2 = 4. Unpadded text counts its remainder instead: 6 characters give 3 + 1 = 4, and 7
  // give 3 + 2 = 5.
  return length / 4 * 3 - (length % 4 == 0 ? padding : 0) + (length % 4 > 1 ? length % 4 - 1 : 0);
}

// One accounting mode's keys and fields.
struct AccountingMode {
  // id, password and group point into the job's records and are valid while those live. User and
  // administrator accounting fill the same members, so the checks are written once for both.
  const char* idTypeKey;
  int32_t idType;
  int loginType;
  int enteredType;
  const char* idKey;
  const char* id;
  const char* passwordKey;
  const char* password;
  const char* groupKey;
  const char* group;
};

// Where an entered user ID for accounting is set.
std::string EnteredIDSetting(ppd_file_t* ppd, bool panels) {
  if (panels) return "the accounting panel's User ID";
  return SettingName(ppd, zt::ppdkw::kZTAccounting) + " or " + kJobAccountingUserId;
}

// "its user name (KEY), set as SETTING,": the field, its key and where the user set it.
std::string HoldField(const HoldFieldRule& rule, const TicketSources& sources) {
  // Names the key and the place where it was set but not the value, which may be a password. The
  // closing comma lets the caller's sentence go on.
  return std::string("its ") + rule.what + " (" + rule.key + "), set as " +
         (sources.holdFromPanels ? rule.panelSetting : rule.derivedSetting) + ",";
}

}  // namespace

bool RefuseUnsafeHoldTicket(const FilterStreams& streams, const JobRecords& records,
                            const JobOptions& options, ppd_file_t* ppd, const TicketSources& sources) {
  const int type = records.hold.PrintType;
  // TypeBit has no bit for such a type and must not be called with it, so no rule could apply.
  if (type < 0 || type > 31) return false;
  for (const HoldFieldRule& rule : kHoldFieldRules) {
    if ((rule.types & TypeBit(type)) == 0 ||
        !SentEmpty(reinterpret_cast<const char*>(&records) + rule.field, rule.size))
      continue;
    // An empty user name always ends here. An empty password does so when the option had a value,
    // which means that it was lost on the way; printing then would drop a protection the user
    // asked for.
    if (Given(options, rule.key) || !rule.onlyWhenGiven) {
      ErrLine(streams, "ERR: held job refused: %s is empty", rule.key);
      return Refuse(
          streams,
          "Held job not printed: " + HoldField(rule, sources) +
              " cannot be sent to the printer (missing, or empty once decoded, converted to the printer's "
              "character set and cut to its length limit)");
    }
    // Reached when no password was given. For a secured job the PPD value "False" leads to
    // refusal, while "True" or no attribute lets it go on.
    if (rule.unlessPPDAllowsNull && PPDRequiresHoldPassword(ppd)) {
      ErrLine(streams, "ERR: held job refused: %s is empty", rule.key);
      return Refuse(streams, "Held job not printed: " + HoldField(rule, sources) +
                                 " is empty, and this printer holds no such job without one (*" +
                                 zt::ppdkw::kZTPTAllowNullPassword + ")");
    }
  }
  return false;
}

bool RefuseUnsentAccounting(const FilterStreams& streams, const JobRecords& records,
                            const JobOptions& options, ppd_file_t* ppd, const TicketSources& sources) {
  const bool panels = sources.accountingFromPanels;
  const XpjlOptionJBA& jba = records.jba;
  const AccountingMode user = {zt::key::kJBAUserIDListCtrlTicket,
                               jba.JBAUserIDListCtrlTicket,
                               OptionComInUserTypeUseLogin,
                               OptionComInUserTypeEnterName,
                               zt::key::kJBAUserIDTextEditTicket,
                               jba.JBAUserIDTextEditTicket,
                               zt::key::kJBAUserPasswordTextEditTicket,
                               jba.JBAUserPasswordTextEditTicket,
                               zt::key::kJBAGroupIDTextEditTicket,
                               jba.JBAGroupIDTextEditTicket};
  const AccountingMode admin = {zt::key::kJBAAdminUserIDListCtrlTicket,
                                jba.JBAAdminUserIDListCtrlTicket,
                                OptionComInUserTypeUseLoginAdmin,
                                OptionComInUserTypeEnterNameAdmin,
                                zt::key::kJBAAdminUserIDTextEditTicket,
                                jba.JBAAdminUserIDTextEditTicket,
                                zt::key::kJBAAdminUserPasswordTextEditTicket,
                                jba.JBAAdminUserPasswordTextEditTicket,
                                zt::key::kJBAAdminGroupIDTextEditTicket,
                                jba.JBAAdminGroupIDTextEditTicket};
  const std::string notAccounted = "; the job is not accounted, so it is not printed";
  const int managed = jba.JBAManageTypeListTicketKey;
  // Must come before the choice of mode below, which would take any other value for administrator
  // accounting.
  if (managed != JBAModeListUser && managed != JBAModeListAdmin) {
    return Refuse(streams,
                  std::string("Accounted job not printed: its accounting mode (") +
                      zt::key::kJBAManageTypeListTicketKey +
                      "), set in the accounting panel, is neither user nor administrator accounting" +
                      notAccounted);
  }
  const AccountingMode& mode = managed == JBAModeListUser ? user : admin;
  // In this mode the user ID is the CUPS user name kept in JBAAutoRetrieveUserName, so that field
  // is tested and an entered ID plays no part.
  if (mode.idType == mode.loginType) {
    if (SentEmpty(records.JBAAutoRetrieveUserName, sizeof records.JBAAutoRetrieveUserName)) {
      return Refuse(
          streams,
          std::string("Accounted job not printed: its user ID (") + mode.idTypeKey + "), the CUPS user name" +
              (panels ? std::string(", as the accounting panel chose,")
                      : " (no user ID entered with " + EnteredIDSetting(ppd, false) + "),") +
              " cannot be sent: it is empty or has characters that the printer's character set lacks" +
              notAccounted);
    }
  } else if (mode.idType == mode.enteredType) {
    // id must point to an array of at least kTicketTextSize bytes, since the pointer no longer
    // carries the array's size.
    if (SentEmpty(mode.id, kTicketTextSize)) {
      return Refuse(streams, std::string("Accounted job not printed: its user ID (") + mode.idKey +
                                 "), set as " + EnteredIDSetting(ppd, panels) +
                                 ", cannot be sent (missing, or empty once converted to the printer's "
                                 "character set and cut to its "
                                 "length limit)" +
                                 notAccounted);
    }
    // Tested for an entered ID alone, as the login mode already uses the CUPS user name. The match
    // is exact, so a difference in case is enough to refuse the job.
    if (AccountingPolicyOf(ppd) == AccountingPolicy::UserIsLogin &&
        strcmp(mode.id, records.JBAAutoRetrieveUserName) != 0) {
      return Refuse(
          streams, std::string("Accounted job not printed: this queue accounts every job under its CUPS user "
                               "name, and the job enters another user ID (") +
                       mode.idKey + "), set as " + EnteredIDSetting(ppd, panels));
    }
  } else {
    return Refuse(streams, std::string("Accounted job not printed: its way of naming the user (") +
                               mode.idTypeKey +
                               "), set in the accounting panel, is neither the login name nor an entered ID" +
                               notAccounted);
  }
  // A group ID is optional: with none given the job passes, but a given one that comes out empty
  // refuses it, as it would otherwise be charged without its group.
  if (Given(options, mode.groupKey) && SentEmpty(mode.group, kTicketTextSize)) {
    return Refuse(streams,
                  std::string("Accounted job not printed: its group ID (") + mode.groupKey + "), set as " +
                      (panels ? std::string("the accounting panel's Group ID")
                              : SettingName(ppd, kw::kZTAccountGroup) + " or " + kJobAccountId) +
                      ", cannot be sent (longer than the printer takes or characters that the printer's "
                      "character set lacks)" +
                      notAccounted);
  }
  if (Given(options, mode.passwordKey)) {
    int lower = 0;
    int upper = 0;
    const bool bounded = GetPPDLimitRange(mode.passwordKey, ppd, &lower, &upper);
    // Measured on the option's own Base64 text, so that a change made to the record's field on its
    // way cannot hide a wrong length.
    const size_t plain = PlainLength(options.Get(mode.passwordKey));
    // Both limits are inclusive: with 4 to 8, lengths 4 and 8 pass while 3 and 9 do not. Without a
    // range no length is refused here. The casts need limits of zero or more.
    const bool outside =
        bounded && (plain < static_cast<size_t>(lower) || plain > static_cast<size_t>(upper));
    // The second test also catches a password of allowed length that has nothing left to send once
    // the unsafe bytes are removed.
    if (outside || SentEmpty(mode.password, kTicketTextSize)) {
      return Refuse(streams,
                    std::string("Accounted job not printed: its password (") + mode.passwordKey +
                        "), set as " +
                        (panels ? std::string("the accounting panel's Password")
                                : SettingName(ppd, kw::kZTAccountPassword)) +
                        ", " +
                        (bounded ? "is not " + std::to_string(lower) + " to " + std::to_string(upper) +
                                       " bytes long, as the printer takes it (*ZTJAPasswdLimit)"
                                 : std::string("cannot be sent")) +
                        notAccounted);
    }
  }
  // Reached when the mode, the user ID and any given group ID and password have passed. Each
  // failure above returns at once, so a job is reported for the first one found.
  return false;
}
