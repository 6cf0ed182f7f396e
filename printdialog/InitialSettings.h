// The panels' initial state from the hold and accounting that a queue's saved options or -o ask
// for with our PPD options (ZTJobType, ZTHoldKey, ZTAccounting, ...) or the standard job
// attributes (job-password, job-account-id, job-accounting-user-id): the panel keys that the
// filter would make of them for the job, so that the panels start as the job would print.
#pragma once

#include <cups/ppd.h>

#include <string>
#include <utility>
#include <vector>

namespace printdialog {

using Settings = std::vector<std::pair<std::string, std::string>>;

// The panel keys for options (in the order set; the PPD, when there is one, marked with them),
// for each section (accounting; held job) of which options hold no panel key; loginName is the
// held job's user name for ZTHoldUserName=Login. A passcode that is
// not 1 to 12 digits, or a password that cannot be scrambled, is left out and named in problems
// (never its value).
Settings PanelSettingsFromOptions(const Settings& options, ppd_file_t* ppd, const std::string& loginName,
                                  std::vector<std::string>* problems);

}  // namespace printdialog
