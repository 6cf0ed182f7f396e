// The PPD lookups that the filter and the dialog share: attributes by prefix, and the marked
// choice of an option with its custom value.
#pragma once

#include <cups/ppd.h>

#include <cstring>

#include "PPDKeywords.h"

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

// The marked choice of keyword, or null (also for a null PPD).
inline const char* MarkedChoice(ppd_file_t* ppd, const char* keyword) {
  const ppd_choice_t* choice = ppd != nullptr ? ppdFindMarkedChoice(ppd, keyword) : nullptr;
  return choice != nullptr ? choice->choice : nullptr;
}

// The value of keyword's marked custom choice (its one string, passcode or password parameter),
// else null.
inline const char* MarkedCustomValue(ppd_file_t* ppd, const char* keyword) {
  const char* choice = MarkedChoice(ppd, keyword);
  if (choice == nullptr || std::strcmp(choice, ppdkw::kChoiceCustom) != 0) return nullptr;
  ppd_coption_t* option = ppdFindCustomOption(ppd, keyword);
  const ppd_cparam_t* param = option != nullptr ? ppdFirstCustomParam(option) : nullptr;
  if (param == nullptr) return nullptr;
  switch (param->type) {
    case PPD_CUSTOM_STRING:
      return param->current.custom_string;
    case PPD_CUSTOM_PASSCODE:
      return param->current.custom_passcode;
    case PPD_CUSTOM_PASSWORD:
      return param->current.custom_password;
    default:
      return nullptr;
  }
}

}  // namespace zt
