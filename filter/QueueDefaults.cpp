// Secrets that the queue's defaults make public.
#include "QueueDefaults.h"
#include "CupsStatus.h"

#include <cstdlib>
#include <cstring>

#include "FilterState.h"
#include "FindRow.h"
#include "JobSources.h"
#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"
#include "TicketTables.h"

namespace {

namespace kw = zt::ppdkw;

// Which section decides whether an option is used at all.
enum class Section { kPanels, kHold, kAccounting };

// The section picks which panel keys can switch the option off. The ppdOption flag decides both
// how a value is judged secret and whether the PPD's own default is looked at.
struct SecretRow {
  const char* name;
  Section section;
  bool ppdOption;  // a PPD option of ours, "None" or "Custom.VALUE"
  // Refuse puts this at the start of its error message, so it has to read as the subject of a
  // sentence.
  const char* label;
};

// Every option whose value releases a held job or opens an account.
constexpr SecretRow kSecretOptions[] = {
    {kJobPassword, Section::kHold, false, "the PIN (job-password)"},
    {kw::kZTHoldKey, Section::kHold, true, "the passcode (ZTHoldKey)"},
    {kw::kZTAccountPassword, Section::kAccounting, true, "the accounting password (ZTAccountPassword)"},
    {zt::key::kPrintTypePassword, Section::kPanels, false, "the held job's password (PrintTypePassword)"},
    {zt::key::kJBAUserPasswordTextEditTicket, Section::kPanels, false,
     "the accounting password (JBAUserPasswordTextEditTicket)"},
    {zt::key::kJBAAdminUserPasswordTextEditTicket, Section::kPanels, false,
     "the accounting password (JBAAdminUserPasswordTextEditTicket)"},
};

constexpr char kCustomPrefix[] = "Custom.";
// The array's size counts its NUL, so one is taken off: 8 - 1 = 7 characters to compare.
constexpr size_t kCustomPrefixLength = sizeof kCustomPrefix - 1;
constexpr char kDefaultSuffix[] = "-default";
// In seconds, as httpSetTimeout takes it, while the connect limit below is in milliseconds; both
// come to ten seconds.
constexpr double kSchedulerTimeout = 10.0;
constexpr int kConnectTimeoutMs = 10000;

// Only the presence of a key counts, so one given with an empty value still makes this true.
// Taking the array by reference lets tables of different lengths share the code.
template <size_t N>
bool AnyKey(const TicketDataRow (&rows)[N], const char* versionKey, int count, cups_option_t* options) {
  if (cupsGetOption(versionKey, count, options) != nullptr) return true;
  for (const TicketDataRow& row : rows) {
    if (cupsGetOption(row.key, count, options) != nullptr) return true;
  }
  return false;
}

// False for an option that the job's panel keys make unused.
bool InUse(const SecretRow& row, int count, cups_option_t* options) {
  switch (row.section) {
    case Section::kHold:
      // One key of the secure ticket is enough to drop both hold options from the checks. The
      // password that comes with the panel keys has its own kPanels row, which stays checked.
      return !AnyKey(secureTicketData, zt::key::kSecureVersion, count, options);
    case Section::kAccounting:
      return !AnyKey(JBAticketData, zt::key::kJBAVersion, count, options);
    case Section::kPanels:
      return true;
  }
  return true;
}

// A value that carries a secret: for our PPD options a custom choice with text.
bool IsSecretValue(const SecretRow& row, const char* value) {
  if (value == nullptr || *value == '\0') return false;
  if (!row.ppdOption) return true;
  // "Custom.1234" is a secret; "None" and a bare "Custom." are not.
  return strncmp(value, kCustomPrefix, kCustomPrefixLength) == 0 && value[kCustomPrefixLength] != '\0';
}

// The PPD's own default of an option of ours when it is a secret, else null.
const char* PPDDefaultSecret(const SecretRow& row, ppd_file_t* ppd) {
  if (!row.ppdOption || ppd == nullptr) return nullptr;
  const ppd_option_t* option = ppdFindOption(ppd, row.name);
  // The result points into the PPD's own option record, so it must not be used after the PPD is
  // closed.
  return option != nullptr && IsSecretValue(row, option->defchoice) ? option->defchoice : nullptr;
}

// Returns the first row, in table order, whose effective value is public, or null. A value is
// public when it equals the PPD's default or a pair gathered in known.
const SecretRow* FindPublic(int count, cups_option_t* options, ppd_file_t* ppd,
                            const PublicQueueValues& known) {
  for (const SecretRow& row : kSecretOptions) {
    if (!InUse(row, count, options)) continue;
    const char* value = cupsGetOption(row.name, count, options);
    const char* ppdDefault = PPDDefaultSecret(row, ppd);
    if (value == nullptr) {
      if (ppdDefault != nullptr) return &row;  // the PPD's default is what the job would send
      continue;
    }
    if (!IsSecretValue(row, value)) continue;
    // The comparison is by value, so a job that sets the very text the queue publishes is reported
    // just like one that inherited it.
    if ((ppdDefault != nullptr && strcmp(value, ppdDefault) == 0) || known.Holds(row.name, value))
      return &row;
  }
  return nullptr;
}

// Drops options outside the table and values that are no secret, so callers can pass in whatever
// they read. The name must come without the "-default" suffix.
void AddValue(PublicQueueValues& known, const char* name, const char* value) {
  for (const SecretRow& row : kSecretOptions) {
    if (strcmp(row.name, name) == 0 && IsSecretValue(row, value)) known.values.emplace_back(name, value);
  }
}

// The job is not held up by a scheduler that does not answer.
int GiveUp(http_t*, void*) { return 0; }
// Nobody types a password for a filter.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// True also guarantees that PRINTER is set and not empty; CheckQueueDefaults relies on this when
// it hands the name on as a string.
bool UnderCupsd() {
  const char* software = getenv("SOFTWARE");
  const char* printer = getenv("PRINTER");
  return printer != nullptr && *printer != '\0' && software != nullptr && strncmp(software, "CUPS/", 5) == 0;
}

bool Refuse(const FilterStreams& streams, const SecretRow& row, const char* why) {
  const std::string what = std::string(row.label) + " " + why;
  ReportError(streams, what + "; set it in the job, not as a queue default", what.c_str());
  return false;
}

}  // namespace

bool PublicQueueValues::Holds(const char* name, const char* value) const {
  for (const auto& [knownName, knownValue] : values) {
    if (knownName == name && knownValue == value) return true;
  }
  return false;
}

const char* FindPublicSecret(int count, cups_option_t* options, ppd_file_t* ppd,
                             const PublicQueueValues& known) {
  const SecretRow* row = FindPublic(count, options, ppd, known);
  return row != nullptr ? row->name : nullptr;
}

// Looks only at the job and the PPD, without contacting the scheduler. A PPD default counts even
// when the job sets its own value, so this can be true where FindPublic then finds nothing.
bool CarriesSecret(int count, cups_option_t* options, ppd_file_t* ppd) {
  for (const SecretRow& row : kSecretOptions) {
    if (!InUse(row, count, options)) continue;
    if (IsSecretValue(row, cupsGetOption(row.name, count, options)) ||
        PPDDefaultSecret(row, ppd) != nullptr) {
      return true;
    }
  }
  return false;
}

// Adds to known the secrets set for the queue in an lpoptions file. A file that cannot be opened
// adds nothing and is not reported.
void ReadLpoptionsValues(const char* path, const char* queue, PublicQueueValues& known) {
  cups_file_t* file = cupsFileOpen(path, "r");
  if (file == nullptr) return;
  char line[8192];
  // A prefix match alone would take "lab2" for the queue "lab", so the byte after the name must
  // also be a slash or a space. Case is ignored.
  const size_t queueLength = strlen(queue);
  while (cupsFileGets(file, line, sizeof line) != nullptr) {
    char* name = line;
    if (strncasecmp(name, "Dest ", 5) == 0) {
      name += 5;
    } else if (strncasecmp(name, "Default ", 8) == 0) {
      name += 8;
    } else {
      continue;
    }
    // "QUEUE" or "QUEUE/INSTANCE", then the options.
    if (strncasecmp(name, queue, queueLength) != 0 || (name[queueLength] != '/' && name[queueLength] != ' '))
      continue;
    const char* rest = strchr(name, ' ');
    if (rest == nullptr) continue;
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(rest, 0, &options);
    // Values of each instance of the queue are added alike, whichever instance the job was sent
    // to.
    for (int i = 0; i < count; ++i) AddValue(known, options[i].name, options[i].value);
    cupsFreeOptions(count, options);
  }
  cupsFileClose(file);
}

bool ReadServerDefaults(const char* resource, const char* queue, PublicQueueValues& known) {
  // Has to be set before the request: with no password returned, an authentication demand ends the
  // request instead of prompting.
  cupsSetPasswordCB2(NoPassword, nullptr);
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr);
  if (http == nullptr) return false;
  httpSetTimeout(http, kSchedulerTimeout, GiveUp, nullptr);

  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/%s/%s",
                   resource, queue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  std::vector<std::string> names;
  for (const SecretRow& row : kSecretOptions) names.push_back(std::string(row.name) + kDefaultSuffix);
  // Pointers are taken only once names is complete, since a growing vector moves its strings and
  // would leave earlier pointers dangling.
  std::vector<const char*> pointers;
  for (const std::string& name : names) pointers.push_back(name.c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(pointers.size()), nullptr, pointers.data());

  // cupsDoRequest frees the request itself, so only the response is deleted below.
  ipp_t* response = cupsDoRequest(http, request, "/");
  // The range of success codes is accepted, so a reply that merely ignored some requested
  // attributes still counts as an answer.
  const bool ok = response != nullptr && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (ok) {
    char value[1024];
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr != nullptr;
         attr = ippNextAttribute(response)) {
      const char* name = ippGetName(attr);
      // Separators between attribute groups have no name; length 0 makes them fail the test below
      // before the name is used.
      const size_t length = name != nullptr ? strlen(name) : 0;
      if (ippGetGroupTag(attr) != IPP_TAG_PRINTER || length <= sizeof kDefaultSuffix - 1 ||
          strcmp(name + length - (sizeof kDefaultSuffix - 1), kDefaultSuffix) != 0) {
        continue;
      }
      // Texts as they are (ippAttributeString would escape them), numbers as text.
      const char* text = ippGetString(attr, 0, nullptr);
      if (text == nullptr) text = ippAttributeString(attr, value, sizeof value) > 0 ? value : "";
      // Cuts the suffix off to get the option's name: "job-password-default" has 20 characters,
      // less 8 leaves "job-password".
      AddValue(known, std::string(name, length - (sizeof kDefaultSuffix - 1)).c_str(), text);
    }
  }
  ippDelete(response);
  httpClose(http);
  return ok;
}

// Returns false, with the error already reported, when the job must not go on. A job that carries
// no secret passes without any connection being made.
bool CheckQueueDefaults(const FilterStreams& streams, const JobOptions& jobOptions, ppd_file_t* ppd) {
  const int count = jobOptions.count();
  cups_option_t* options = jobOptions.options();
  bool ok = true;
  if (CarriesSecret(count, options, ppd)) {
    PublicQueueValues known;
    const char* printer = getenv("PRINTER");
    const char* className = getenv("CLASS");
    // Outside cupsd nothing is asked and known stays empty, so only the PPD's defaults can match.
    // For a job sent through a class, both the printer and the class must answer.
    const bool asked =
        !UnderCupsd() || (ReadServerDefaults("printers", printer, known) &&
                          (className == nullptr || ReadServerDefaults("classes", className, known)));
    if (UnderCupsd()) {
      const char* root = getenv("CUPS_SERVERROOT");
      const std::string path = std::string(root != nullptr ? root : "/etc/cups") + "/lpoptions";
      ReadLpoptionsValues(path.c_str(), printer, known);
    }
    const SecretRow* row = FindPublic(count, options, ppd, known);
    // Tested before the row: with an incomplete set of known values, finding no match would prove
    // nothing, so the job is refused either way.
    if (!asked) {
      ReportError(streams,
                  "the job carries a PIN or password, and the scheduler cannot be asked whether the queue "
                  "publishes it as a default",
                  "the scheduler cannot be asked for the queue's defaults");
      ok = false;
    } else if (row != nullptr) {
      ok = Refuse(streams, *row, "is a default of the queue, which every user can read");
    }
  }
  return ok;
}
