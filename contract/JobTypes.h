// The choices of our PPD option ZTJobType and the panels' stored PrintType number each stands for:
// the filter turns the option into hold keys, the dialog starts its panel from it.
#pragma once

#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"

namespace zt {

struct JobTypeRow {
  const char* choice;
  int printType;
};

inline constexpr JobTypeRow kJobTypes[] = {
    {ppdkw::kJobTypeNormal, choice::OptionSecurePrintNone},
    {ppdkw::kJobTypeSecure, choice::OptionSecuredPrint},
    {ppdkw::kJobTypeProof, choice::OptionSamplePrint},
    {ppdkw::kJobTypePrivateMailbox, choice::OptionPrivateMailBoxPrint},
    {ppdkw::kJobTypePublicMailbox, choice::OptionPublicMailBoxPrint},
};
static_assert(kJobTypes[0].printType == choice::OptionSecurePrintNone, "the first row is the default");

}  // namespace zt
