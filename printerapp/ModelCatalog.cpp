/*
 * Reads PPD files into Model records that describe each printer in IPP terms. LoadModels goes
 * through a folder and calls LoadModel per file, which copies the identity, media, margins and job
 * attributes, then lets ReadOption classify each remaining option as text, secret, boolean,
 * integer or keyword. Every choice is stored beside its original PPD spelling, so that a job's IPP
 * value can be turned back into what the filters expect. Pointers taken from the PPD are valid
 * only until ppdClose.
 */
#include "ModelCatalog.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "PPDKeywords.h"

namespace zpa {
namespace {

constexpr char kVendorPrefix[] = "ZT";
constexpr char kCustomChoice[] = "Custom";
constexpr char kInstallableGroup[] = "InstallableOptions";

// Options that the standard attributes stand for (media), so no attribute of ours repeats them.
constexpr const char* kStandardOptions[] = {"PageSize", "PageRegion"};

// Texts that name an account: a job's own value is private like job-account-id.
constexpr const char* kAccountOptions[] = {zt::ppdkw::kZTAccountGroup};

bool IsStandard(const char* keyword) {
  for (const char* name : kStandardOptions) {
    if (strcmp(name, keyword) == 0) return true;
  }
  return false;
}

// Splits a CamelCase name into lower-case words joined by '-': a word starts at a capital that
// follows a small letter or digit, or at the last capital of a run that a small letter follows.
std::string Hyphenate(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!isalnum(c)) {
      // A run of other characters becomes one '-', and none is written at the start.
      if (!out.empty() && out.back() != '-') out += '-';
      continue;
    }
    if (isupper(c) && i > 0 && !out.empty() && out.back() != '-') {
      // The neighbours are read from text, not out, since out is already lower case. "PDFFile"
      // gives "pdf-file": the second F follows a capital and precedes a small letter.
      // "Duplex2Sided" gives "duplex2-sided".
      const unsigned char prev = static_cast<unsigned char>(text[i - 1]);
      const bool nextLower = i + 1 < text.size() && islower(static_cast<unsigned char>(text[i + 1]));
      if (islower(prev) || isdigit(prev) || (isupper(prev) && nextLower)) out += '-';
    }
    out += static_cast<char>(tolower(c));
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// Accepts a whole decimal number that fits an int; on failure value keeps what it had. errno is
// cleared first because strtol sets it on overflow but does not reset it on success.
bool ParseInteger(const char* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long v = strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// True when the choices other than Custom are exactly True and False, in either order and with
// this spelling.
bool IsBooleanPair(ppd_option_t* option) {
  int fixed = 0;
  bool t = false, f = false;
  for (int i = 0; i < option->num_choices; ++i) {
    const char* c = option->choices[i].choice;
    if (strcmp(c, kCustomChoice) == 0) continue;
    ++fixed;
    t = t || strcmp(c, "True") == 0;
    f = f || strcmp(c, "False") == 0;
  }
  return fixed == 2 && t && f;
}

// Classifies one option by its fixed choices, those other than Custom. Returns false when it has
// none, and the caller then skips it.
bool ReadOption(ppd_file_t* ppd, ppd_option_t* option, VendorOption& out) {
  out.ppdKeyword = option->keyword;
  out.ippName = IppNameForKeyword(option->keyword);
  std::vector<const ppd_choice_t*> fixed;
  for (int i = 0; i < option->num_choices; ++i) {
    if (strcmp(option->choices[i].choice, kCustomChoice) != 0) fixed.push_back(&option->choices[i]);
  }
  const char* def = option->defchoice;
  ppd_coption_t* custom = ppdFindCustomOption(ppd, option->keyword);
  ppd_cparam_t* param = custom != nullptr ? ppdFirstCustomParam(custom) : nullptr;
  // A custom parameter beside a single fixed choice makes a free text, and that choice stands for
  // the empty text. With two or more fixed choices the custom one is ignored and the option is
  // classified by the fixed ones.
  if (param != nullptr && fixed.size() == 1) {
    const bool secret = param->type == PPD_CUSTOM_PASSCODE || param->type == PPD_CUSTOM_PASSWORD;
    out.kind = secret ? ValueKind::kSecret : ValueKind::kText;
    out.choices.push_back({"", fixed[0]->choice});
    // maximum is a union, so its text member is read only for string, passcode and password
    // parameters; other types get 0.
    out.maxText = param->type == PPD_CUSTOM_STRING || secret ? static_cast<size_t>(param->maximum.custom_string) : 0;
    out.defaultValue = "";
    return true;
  }
  if (fixed.empty()) return false;
  if (IsBooleanPair(option)) {
    out.kind = ValueKind::kBoolean;
    out.choices = {{"true", "True"}, {"false", "False"}};
    out.defaultValue = strcmp(def, "True") == 0 ? "true" : "false";
    return true;
  }
  // One choice that is not a number makes the whole option a keyword: "1" and "2" are integers,
  // but "1" and "Auto" become "v-1" and "auto".
  bool integers = true;
  int value = 0;
  for (const ppd_choice_t* c : fixed) integers = integers && ParseInteger(c->choice, value);
  out.kind = integers ? ValueKind::kInteger : ValueKind::kKeyword;
  for (const ppd_choice_t* c : fixed) {
    std::string keyword = IppKeywordForChoice(c->choice);
    if (integers) {
      ParseInteger(c->choice, value);
      // Rewritten in plain decimal, so "007" is offered as "7" while the stored PPD choice stays
      // "007".
      keyword = std::to_string(value);
    }
    out.choices.push_back({keyword, c->choice});
    if (strcmp(c->choice, def) == 0) out.defaultValue = keyword;
  }
  // The PPD's default may be missing from the fixed choices, for example when it is Custom; the
  // first one then stands in.
  if (out.defaultValue.empty()) out.defaultValue = out.choices.front().keyword;
  return true;
}

// The text belongs to the PPD, so callers must copy or use it before ppdClose. Null covers both a
// missing attribute and one without a value.
const char* AttrValue(ppd_file_t* ppd, const char* name) {
  ppd_attr_t* attr = ppdFindAttr(ppd, name, nullptr);
  return attr != nullptr && attr->value != nullptr ? attr->value : nullptr;
}

int HundredthsMm(float points) { return static_cast<int>(points * 2540.0f / 72.0f + 0.5f); }

}  // namespace

// Drops the two-letter prefix before hyphenating, so "ZTAccountGroup" gives "zt-account-group" and
// "Duplex" gives "zt-duplex". The 2 must match the length of kVendorPrefix.
std::string IppNameForKeyword(const std::string& keyword) {
  if (keyword.rfind(kVendorPrefix, 0) == 0 && keyword.size() > 2) {
    return "zt-" + Hyphenate(keyword.substr(2));
  }
  return "zt-" + Hyphenate(keyword);
}

// Makes sure the keyword starts with a letter: "600dpi" becomes "v-600dpi".
std::string IppKeywordForChoice(const std::string& choice) {
  std::string keyword = Hyphenate(choice);
  if (keyword.empty() || !islower(static_cast<unsigned char>(keyword[0]))) keyword = "v-" + keyword;
  return keyword;
}

bool LoadModel(const std::string& ppdPath, Model& model, std::string& error) {
  ppd_file_t* ppd = ppdOpenFile(ppdPath.c_str());
  if (ppd == nullptr) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    error = ppdPath + ": " + ppdErrorString(status) + " on line " + std::to_string(line);
    return false;
  }
  // Needed before ppdPageSize(ppd, nullptr) below, which returns the size that is marked.
  ppdMarkDefaults(ppd);
  model = Model();
  std::string base = ppdPath.substr(ppdPath.find_last_of('/') + 1);
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".ppd") == 0) base.resize(base.size() - 4);
  model.driverName = base;
  model.ppdPath = ppdPath;
  model.makeAndModel = ppd->nickname != nullptr ? ppd->nickname : (ppd->modelname != nullptr ? ppd->modelname : base);
  if (const char* id = AttrValue(ppd, "1284DeviceID")) model.deviceId = id;
  // atoi gives 0 for text without a leading number; max raises that to 1.
  if (const char* throughput = AttrValue(ppd, "Throughput")) model.pagesPerMinute = std::max(1, atoi(throughput));
  model.color = ppd->color_device != 0;
  // atoi stops at the first character that is not a digit, so "600x1200dpi" gives 600.
  if (const char* res = AttrValue(ppd, "DefaultResolution")) model.resolution = std::max(1, atoi(res));
  if (const char* password = AttrValue(ppd, "cupsJobPassword"))
    model.jobPasswordLength = static_cast<int>(strlen(password));
  if (const char* v = AttrValue(ppd, "cupsJobAccountId")) model.jobAccountId = strcasecmp(v, "true") == 0;
  if (const char* v = AttrValue(ppd, "cupsJobAccountingUserId")) model.jobAccountingUserId = strcasecmp(v, "true") == 0;

  if (ppd_option_t* sizes = ppdFindOption(ppd, "PageSize")) {
    for (int i = 0; i < sizes->num_choices; ++i) {
      pwg_media_t* pwg = pwgMediaForPPD(sizes->choices[i].choice);
      // Sizes without a PWG name are skipped in both lists, which keeps media and mediaChoices
      // matched index by index.
      if (pwg == nullptr) continue;
      model.media.push_back(pwg->pwg);
      model.mediaChoices.push_back(sizes->choices[i].choice);
      if (strcmp(sizes->choices[i].choice, sizes->defchoice) == 0) model.defaultMedia = pwg->pwg;
    }
  }
  if (model.media.empty()) {
    error = ppdPath + ": no page size that IPP names";
    ppdClose(ppd);
    return false;
  }
  if (model.defaultMedia.empty()) model.defaultMedia = model.media.front();
  // PPD edges are measured from the lower left corner, so the right margin is width minus right.
  // The larger of two opposite margins serves for both: width 612, left 18 and right 588 give 24
  // points, stored as 847.
  if (ppd_size_t* size = ppdPageSize(ppd, nullptr)) {
    model.marginLeftRight = HundredthsMm(std::max(size->left, size->width - size->right));
    model.marginBottomTop = HundredthsMm(std::max(size->bottom, size->length - size->top));
  }

  for (ppd_option_t* option = ppdFirstOption(ppd); option != nullptr; option = ppdNextOption(ppd)) {
    if (IsStandard(option->keyword)) continue;
    bool installable = false;
    for (int g = 0; g < ppd->num_groups; ++g) {
      ppd_group_t* group = ppd->groups + g;
      if (strcmp(group->name, kInstallableGroup) != 0) continue;
      // Compares addresses, not keywords: the iterator returns pointers to the same option records
      // that the groups hold.
      for (int o = 0; o < group->num_options; ++o) installable = installable || group->options + o == option;
    }
    if (installable) continue;
    VendorOption vendor;
    if (!ReadOption(ppd, option, vendor)) continue;
    vendor.isPrivate = vendor.kind == ValueKind::kSecret;
    // An account text keeps its kText kind but is private, so ComposeJobOptions leaves it out of
    // the converters' options.
    for (const char* name : kAccountOptions) vendor.isPrivate = vendor.isPrivate || vendor.ppdKeyword == name;
    model.options.push_back(vendor);
  }
  ppdClose(ppd);
  return true;
}

// A PPD that fails to load adds its reason to errors and the others still load; a folder that
// cannot be opened gives an empty list and one error.
std::vector<Model> LoadModels(const std::string& folder, std::vector<std::string>& errors) {
  std::vector<Model> models;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    errors.push_back(folder + ": " + strerror(errno));
    return models;
  }
  while (struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".ppd") != 0) continue;
    Model model;
    std::string error;
    if (LoadModel(folder + "/" + name, model, error)) {
      models.push_back(std::move(model));
    } else {
      errors.push_back(error);
    }
  }
  closedir(dir);
  // readdir promises no order, so sorting makes the list the same on every run.
  std::sort(models.begin(), models.end(), [](const Model& a, const Model& b) { return a.driverName < b.driverName; });
  return models;
}

// The pointer refers into model.options, so it holds only while the model lives and that list is
// unchanged; null when no option has the name.
const VendorOption* FindOption(const Model& model, const std::string& ippName) {
  for (const VendorOption& option : model.options) {
    if (option.ippName == ippName) return &option;
  }
  return nullptr;
}

}  // namespace zpa
