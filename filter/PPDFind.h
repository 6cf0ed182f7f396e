// The contract's prefix lookup of PPD attributes under the name the filter's units use.
#pragma once

#include <cups/ppd.h>

// The first attribute, in the PPD's own attribute order, whose keyword begins with name
// ("ZTPSDecompMode" also finds "ZTPSDecompModeX"); null when there is none or ppd is null.
ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name);
