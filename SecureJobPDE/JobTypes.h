// The job types of the panel: the choice 0 to 4 that the pop-up offers, its summary text and
// whether the printer wants a password for it. The print settings carry the choice plus one.
#pragma once

#include "FindRow.h"
#include "PdePrefix.h"
#include "PrintSettingsKeys.h"

namespace ZT_PDE_PREFIX {

// The job types as the pop-up counts them, named after the contract's stored numbers (the
// filter reads those), so that the two cannot drift apart.
enum JobType : int {
  kJobTypeNone = zt::choice::OptionSecurePrintNone - 1,         // no hold
  kJobTypePrivate = zt::choice::OptionPrivateMailBoxPrint - 1,  // private mailbox
  kJobTypeSample = zt::choice::OptionSamplePrint - 1,           // proof print
  kJobTypePublic = zt::choice::OptionPublicMailBoxPrint - 1,    // public mailbox
  kJobTypeSecure = zt::choice::OptionSecuredPrint - 1,          // secured print
};

struct JobTypeRow {
  int printType;
  const char* summaryKey;  // string-table key of the summary text
  bool needsPassword;
};

inline constexpr JobTypeRow kJobTypeRows[] = {
    {kJobTypeNone, "Job Type None", false},
    {kJobTypePrivate, "Job Type Private", true},  // offered as secure print by "SecurePrint"
    {kJobTypeSample, "Job Type Sample", false},
    {kJobTypePublic, "Job Type Public", false},
    {kJobTypeSecure, "Job Type Secure", true},
};

// The row of a job type, or null for a value outside the table.
inline const JobTypeRow* FindJobType(int printType) {
  return zt::FindRow(kJobTypeRows, &JobTypeRow::printType, printType);
}

inline bool JobTypeNeedsPassword(int printType) {
  const JobTypeRow* row = FindJobType(printType);
  return row != nullptr && row->needsPassword;
}

}  // namespace ZT_PDE_PREFIX
