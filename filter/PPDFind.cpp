/*
 * Finds a PPD attribute by a linear prefix scan, returning the PPD's own entry, not a copy.
 */
#include "PPDFind.h"

#include <cstring>

ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name) {
  if (ppd == nullptr || name == nullptr || ppd->attrs == nullptr) return nullptr;
  const size_t len = strlen(name);
  for (int i = 0; i < ppd->num_attrs; ++i) {
    ppd_attr_t* attr = ppd->attrs[i];
    // An empty name gives len 0, so the first non-null entry matches.
    if (attr != nullptr && strncmp(attr->name, name, len) == 0) return attr;
  }
  return nullptr;
}
