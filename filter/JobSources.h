// Accounting and held printing for jobs that do not come from the panels: the standard job
// attributes (job-password, job-account-id, job-accounting-user-id) and our PPD options, read for
// a section whose panel keys are all absent and written as the panels would have written them, so
// that the ticket readers, the header rows and the refusals treat them alike.
#pragma once

#include <cups/ppd.h>

#include <string>

// Standard job attributes (PWG 5100.11 and RFC 8011), as cupsd passes them to the filter.
inline constexpr char kJobPassword[] = "job-password";
inline constexpr char kJobPasswordEncryption[] = "job-password-encryption";
inline constexpr char kJobAccountId[] = "job-account-id";
inline constexpr char kJobAccountingUserId[] = "job-accounting-user-id";

// The job options (argument 5) followed by the panel keys that these sources give. False, after
// one "ERROR:" line that names the setting (never its value), when a value cannot be sent.
bool ComposeTicketOptions(const char* jobOptions, const char* cupsUser, ppd_file_t* ppd, std::string& options);
