// Accounting and held printing for jobs that do not come from the panels: the standard job
// attributes (job-password, job-account-id, job-accounting-user-id) and our PPD options, read for
// a section whose panel keys are all absent and added to the job's parsed options as the panels
// would have written them, so that the ticket readers, the header rows and the refusals treat them
// alike; and the queue's accounting policy, which holds whatever the job asks.
#pragma once

#include <cups/ppd.h>

#include <string>

#include "GuardedOptions.h"
#include "JobOptions.h"

using zt::guarded::kJobAccountId;
using zt::guarded::kJobAccountingUserId;
using zt::guarded::kJobPassword;
using zt::guarded::kJobPasswordEncryption;

// Where the job's accounting and hold sections came from: the panels' keys, or the standard job
// attributes and our PPD options (then the refusals name those).
struct TicketSources {
  bool accountingFromPanels = true;
  bool holdFromPanels = true;
};

// The queue's *ZTAccountingPolicy.
enum class AccountingPolicy { Optional, Required, UserIsLogin };
AccountingPolicy AccountingPolicyOf(ppd_file_t* ppd);

// Adds to the job's options the panel keys that these sources give, and under a policy that
// requires accounting the accounting keys of a job that asks for none (its own panel keys, when
// they choose no user, replaced). title is the job's title (for ZTHoldDocName=Auto). False, after
// one "ERROR:" line that names the setting as the user set it (never its value), when a value
// cannot be sent, or when the job carries a passcode that its panel keys would print unheld.
bool ComposeTicketOptions(const FilterStreams& streams, JobOptions& options, const char* cupsUser,
                          const char* title, ppd_file_t* ppd, TicketSources* sources = nullptr);

// The same on an options text, written out again as a text (for the fuzz model of the job flow).
bool ComposeTicketOptions(const FilterStreams& streams, const char* jobOptions, const char* cupsUser,
                          ppd_file_t* ppd, std::string& options);

// How a refusal names a PPD option of ours: its label in the PPD and its keyword ("Passcode
// (ZTHoldKey)"), the keyword alone without a PPD or a label.
std::string SettingName(ppd_file_t* ppd, const char* keyword);
