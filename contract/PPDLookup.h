// The prefix lookup of PPD attributes that the filter and the panels share.
#pragma once

#include <cups/ppd.h>

#include <cstring>

namespace zt {

// The first attribute, in the PPD's own order, whose keyword begins with name ("ZTHardDisk" also
// finds "ZTHardDiskX"), unlike ppdFindAttr's exact match; null for a null PPD or an empty name.
inline ppd_attr_t* FindPPDAttrByPrefix(ppd_file_t* ppd, const char* name) {
  if (ppd == nullptr || ppd->attrs == nullptr || name == nullptr || *name == '\0') return nullptr;
  const size_t length = std::strlen(name);
  for (int i = 0; i < ppd->num_attrs; ++i) {
    ppd_attr_t* attr = ppd->attrs[i];
    if (attr != nullptr && std::strncmp(attr->name, name, length) == 0) return attr;
  }
  return nullptr;
}

}  // namespace zt
