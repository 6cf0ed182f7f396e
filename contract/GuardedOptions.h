// The job options that carry a secret or ask for a hold or for accounting: the standard job
// attributes, our PPD options and the panels' keys. The filter refuses a job that spells one of them
// in another case of letters (CUPS takes that for another option, the filter's lookups would not),
// and the cupsd policy for our queues keeps every one of them private (JobPrivateValues).
#pragma once

#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"

namespace zt::guarded {

// Standard job attributes (PWG 5100.11 and RFC 8011), as cupsd passes them to the filter.
inline constexpr char kJobPassword[] = "job-password";
inline constexpr char kJobPasswordEncryption[] = "job-password-encryption";
inline constexpr char kJobAccountId[] = "job-account-id";
inline constexpr char kJobAccountingUserId[] = "job-accounting-user-id";

inline constexpr const char* kGuardedOptionNames[] = {
    kJobPassword,
    kJobPasswordEncryption,
    kJobAccountId,
    kJobAccountingUserId,
    ppdkw::kZTJobType,
    ppdkw::kZTHoldKey,
    ppdkw::kZTHoldUserName,
    ppdkw::kZTHoldDocName,
    ppdkw::kZTAccounting,
    ppdkw::kZTAccountGroup,
    ppdkw::kZTAccountPassword,
    key::kSecureVersion,
    key::kPrintType,
    key::kPrintTypeUserName,
    key::kPrintTypePassword,
    key::kDocumentNameType,
    key::kDocumentName,
    key::kJBAVersion,
    key::kJBAManageTypeListTicketKey,
    key::kJBAUserIDListCtrlTicket,
    key::kJBAUserIDTextEditTicket,
    key::kJBAUserPasswordTextEditTicket,
    key::kJBAGroupIDTextEditTicket,
    key::kJBAAdminUserIDListCtrlTicket,
    key::kJBAAdminUserIDTextEditTicket,
    key::kJBAAdminUserPasswordTextEditTicket,
    key::kJBAAdminGroupIDTextEditTicket,
};

}  // namespace zt::guarded
