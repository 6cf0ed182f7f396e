// Refusing a held job that would lose its hold.
#include "HoldRefusal.h"

#include <cups/cups.h>

#include <cstdio>
#include <cstring>

#include "CommandTables.h"
#include "FilterState.h"
#include "JobTicket.h"
#include "PrintSettingsKeys.h"
#include "TicketRecords.h"
#include "TicketTables.h"

namespace {

using namespace zt::choice;

constexpr unsigned TypeBit(int printType) { return 1u << printType; }

// A field that a held type cannot do without.
struct HoldFieldRule {
  const char* key;     // the ticket key, named in the error line
  const char* what;    // the field in words
  const char* field;   // the record's field
  size_t size;
  unsigned types;      // TypeBit of each PrintType the rule holds for
  bool onlyWhenGiven;  // refused only when the option carried a non-empty value
};

constexpr HoldFieldRule kHoldFieldRules[] = {
    // Without a user name no hold line is written at all.
    {zt::key::kPrintTypeUserName, "user name", xpjlOptionSecure.PrintTypeUserName,
     sizeof xpjlOptionSecure.PrintTypeUserName,
     TypeBit(OptionPrivateMailBoxPrint) | TypeBit(OptionSamplePrint) | TypeBit(OptionPublicMailBoxPrint) |
         TypeBit(OptionSecuredPrint),
     false},
    // An empty password is allowed (the printer may accept jobs without one), a lost one is not.
    {zt::key::kPrintTypePassword, "password", xpjlOptionSecure.PrintTypePassword,
     sizeof xpjlOptionSecure.PrintTypePassword, TypeBit(OptionPrivateMailBoxPrint) | TypeBit(OptionSecuredPrint),
     true},
};

// The field as the header would send it: without the bytes the header removes.
bool SentEmpty(const HoldFieldRule& rule) {
  char sent[kTicketTextSize];
  memcpy(sent, rule.field, sizeof sent);
  sent[sizeof sent - 1] = '\0';
  RemoveUnsafeTextBytes(sent, sizeof sent);
  return sent[0] == '\0';
}

}  // namespace

bool RefuseUnsafeHoldTicket(char* argv[]) {
  const int type = xpjlOptionSecure.PrintType;
  if (type < 0 || type > 31) return false;
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(argv[5], 0, &options);
  const HoldFieldRule* refused = nullptr;
  for (const HoldFieldRule& rule : kHoldFieldRules) {
    if ((rule.types & TypeBit(type)) == 0) continue;
    const char* given = cupsGetOption(rule.key, count, options);
    if (rule.onlyWhenGiven && (given == nullptr || *given == '\0')) continue;
    if (SentEmpty(rule)) {
      refused = &rule;
      break;
    }
  }
  cupsFreeOptions(count, options);
  if (refused == nullptr) return false;
  fprintf(gStatusOut,
          "ERROR: Held job not printed: its %s (%s) cannot be sent to the printer (missing, or empty once "
          "decoded, converted to the printer's character set and cut to its length limit)\n",
          refused->what, refused->key);
  ErrLine("ERR: held job refused: %s is empty", refused->key);
  return true;
}
