// The job types of the panel: the choice 0 to 4 that the pop-up offers, its summary text and
// whether the printer wants a password for it. The print settings carry the choice plus one.
#pragma once

#include "PdePrefix.h"
#include "PrintSettingsKeys.h"

namespace ZT_PDE_PREFIX {

struct JobTypeRow {
  int printType;
  const char* summaryKey;  // string-table key of the summary text
  bool needsPassword;
};

inline constexpr JobTypeRow kJobTypeRows[] = {
    {0, "Job Type None", false},     // no hold
    {1, "Job Type Private", true},   // private mailbox (offered as secure print by "SecurePrint")
    {2, "Job Type Sample", false},   // proof print
    {3, "Job Type Public", false},   // public mailbox
    {4, "Job Type Secure", true},    // secured print
};

// The row of a job type, or null for a value outside the table.
inline const JobTypeRow* FindJobType(int printType) {
  for (const JobTypeRow& row : kJobTypeRows) {
    if (row.printType == printType) return &row;
  }
  return nullptr;
}

// The filter reads the stored numbers of these choices.
static_assert(zt::choice::Stored(kJobTypeRows[0].printType) == zt::choice::OptionSecurePrintNone);
static_assert(zt::choice::Stored(kJobTypeRows[1].printType) == zt::choice::OptionPrivateMailBoxPrint);
static_assert(zt::choice::Stored(kJobTypeRows[2].printType) == zt::choice::OptionSamplePrint);
static_assert(zt::choice::Stored(kJobTypeRows[3].printType) == zt::choice::OptionPublicMailBoxPrint);
static_assert(zt::choice::Stored(kJobTypeRows[4].printType) == zt::choice::OptionSecuredPrint);

inline bool JobTypeNeedsPassword(int printType) {
  const JobTypeRow* row = FindJobType(printType);
  return row != nullptr && row->needsPassword;
}

}  // namespace ZT_PDE_PREFIX
