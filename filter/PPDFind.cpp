/*
 * Forwards to the shared prefix lookup and adds no checks.
 */
#include "PPDFind.h"

#include "PPDLookup.h"

ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name) { return zt::FindPPDAttrByPrefix(ppd, name); }
