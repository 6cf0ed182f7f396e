/*
 * Turns a job's attribute values into two option strings: one for the converters, without the
 * private options, and one for jobfilter, which adds those and the password and accounting values.
 * ComposeJobOptions walks the model's options, finds a value for each, maps it back to the PPD's
 * choice and lets AppendOption quote it. Private texts are overwritten through Wipe when a
 * PrivateValues is cleared.
 */
#include "JobOptions.h"

#include <cstring>

#include "PPDKeywords.h"

namespace zpa {
namespace {

// The standard job attributes, named as cupsd passes them to the filters.
constexpr char kJobPassword[] = "job-password";
constexpr char kJobPasswordEncryption[] = "job-password-encryption";
constexpr char kJobAccountId[] = "job-account-id";
constexpr char kJobAccountingUserId[] = "job-accounting-user-id";

// The volatile pointer keeps the compiler from dropping writes to memory that is not read again.
// The loop runs to size(), so it has to come before clear().
void Wipe(std::string& text) {
  volatile char* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = '\0';
  text.clear();
}

bool NeedsQuotes(const std::string& value) {
  if (value.empty()) return true;
  for (char c : value) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '\\' || c == ',') return true;
  }
  return false;
}

}  // namespace

bool PrivateValues::Empty() const {
  return !hasJobPassword && jobPasswordEncryption.empty() && jobAccountId.empty() && jobAccountingUserId.empty() &&
         secrets.empty();
}

void PrivateValues::Clear() {
  Wipe(jobPassword);
  Wipe(jobPasswordEncryption);
  Wipe(jobAccountId);
  Wipe(jobAccountingUserId);
  // The values are overwritten while the map still owns them; clear() then frees the entries.
  for (auto& entry : secrets) Wipe(entry.second);
  secrets.clear();
  hasJobPassword = false;
}

// Pairs are separated by one space. Inside quotes, a quote or backslash gets a backslash: the
// value a "b" is written as "a \"b\"".
void AppendOption(std::string& options, const std::string& name, const std::string& value) {
  if (!options.empty()) options += ' ';
  options += name;
  options += '=';
  if (!NeedsQuotes(value)) {
    options += value;
    return;
  }
  options += '"';
  for (char c : value) {
    if (c == '"' || c == '\\') options += '\\';
    options += c;
  }
  options += '"';
}

bool ComposeJobOptions(const Model& model, const std::map<std::string, std::string>& values,
                       const PrivateValues& privateValues, const std::string& pageSize, JobOptionSet& out,
                       std::string& error) {
  // Reset here and filled after the loop, so a refused value leaves out empty instead of half
  // composed.
  out = JobOptionSet();
  std::string common;
  if (!pageSize.empty()) AppendOption(common, "PageSize", pageSize);
  std::string secrets;
  for (const VendorOption& option : model.options) {
    // The job's own private value, else the value (the job's or the printer's default).
    std::string value;
    // Tells a missing value from an empty one: a missing value leaves the option out, an empty
    // text still writes a choice.
    bool given = false;
    auto own = privateValues.secrets.find(option.ippName);
    // A secret is looked up in privateValues alone; a private text that the job did not set falls
    // back to values.
    if (option.isPrivate && own != privateValues.secrets.end()) {
      given = true;
      value = own->second;
    } else if (option.kind != ValueKind::kSecret) {
      auto it = values.find(option.ippName);
      given = it != values.end();
      if (given) value = it->second;
    }
    if (!given) continue;
    std::string choice;
    switch (option.kind) {
      case ValueKind::kText:
      case ValueKind::kSecret:
        // ReadOption stores one fixed choice for these kinds, and it stands for the empty text.
        choice = value.empty() ? option.choices.front().choice : std::string(zt::ppdkw::kChoiceCustom) + "." + value;
        break;
      default:
        for (const OptionChoice& row : option.choices) {
          if (row.keyword == value) choice = row.choice;
        }
        if (choice.empty()) {
          error = option.ippName + " '" + value + "' is not supported by this printer";
          return false;
        }
        break;
    }
    AppendOption(option.isPrivate ? secrets : common, option.ppdKeyword, choice);
  }
  out.prefilter = common;
  out.filter = common;
  if (!secrets.empty()) out.filter += (out.filter.empty() ? "" : " ") + secrets;
  // The flag, not the text, decides, so an empty password is still passed on, as job-password="".
  if (privateValues.hasJobPassword) AppendOption(out.filter, kJobPassword, privateValues.jobPassword);
  if (!privateValues.jobPasswordEncryption.empty()) {
    AppendOption(out.filter, kJobPasswordEncryption, privateValues.jobPasswordEncryption);
  }
  if (!privateValues.jobAccountId.empty()) AppendOption(out.filter, kJobAccountId, privateValues.jobAccountId);
  if (!privateValues.jobAccountingUserId.empty()) {
    AppendOption(out.filter, kJobAccountingUserId, privateValues.jobAccountingUserId);
  }
  Wipe(secrets);
  return true;
}

}  // namespace zpa
