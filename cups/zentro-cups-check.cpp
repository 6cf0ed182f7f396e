// zentro-cups-check: tells an administrator what a running cupsd still leaves open to other users
// of the held and accounted jobs on our queues (see the README's section on secrecy).
#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FindRow.h"
#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"

#ifndef ZT_POLICY_FILE
// The path is printed in the closing messages as the file to compare or apply; nothing here opens
// it. A build that installs the policy elsewhere defines the macro itself.
#define ZT_POLICY_FILE "/usr/share/zentro/cupsd-zentro.conf"
#endif

namespace {

namespace kw = zt::ppdkw;

// Job options that hold a secret or an account: a policy that lists names instead of "all" must
// list every one (and still leaves other spellings of them open).
constexpr const char* kPrivateNames[] = {
    "job-password",
    "job-password-encryption",
    "job-account-id",
    "job-accounting-user-id",
    kw::kZTHoldKey,
    kw::kZTHoldUserName,
    kw::kZTHoldDocName,
    kw::kZTAccounting,
    kw::kZTAccountGroup,
    kw::kZTAccountPassword,
    zt::key::kJBAUserIDTextEditTicket,
    zt::key::kJBAUserPasswordTextEditTicket,
    zt::key::kJBAGroupIDTextEditTicket,
    zt::key::kJBALoginTextEditTicket,
    zt::key::kJBAAdminUserIDTextEditTicket,
    zt::key::kJBAAdminUserPasswordTextEditTicket,
    zt::key::kJBAAdminGroupIDTextEditTicket,
    zt::key::kJBAAdminLoginTextEditTicket,
    zt::key::kPrintTypeUserName,
    zt::key::kPrintTypePassword,
    zt::key::kDocumentName,
};

// Options whose value releases a held job or opens an account: never a queue default.
struct SecretOption {
  const char* name;
  bool ppdOption;  // "None" or "Custom.VALUE"
};
// The flag decides two things: IsSecretValue demands the "Custom." form for a true row, and
// CheckQueueDefaults looks a true row up in the PPD as well as among the server defaults. A false
// row counts as set with any non-empty value.
constexpr SecretOption kSecretOptions[] = {
    {"job-password", false},
    {kw::kZTHoldKey, true},
    {kw::kZTAccountPassword, true},
    {zt::key::kPrintTypePassword, false},
    {zt::key::kJBAUserPasswordTextEditTicket, false},
    {zt::key::kJBAAdminUserPasswordTextEditTicket, false},
};

// Operations on a job that only its authenticated owner or an administrator may do.
constexpr const char* kOwnerOperations[] = {
    "Get-Job-Attributes",    "Set-Job-Attributes", "Hold-Job",      "Release-Job",
    "Restart-Job",           "Reprocess-Job",      "Cancel-Job",    "Resume-Job",
    "Cancel-My-Jobs",        "Purge-Jobs",         "CUPS-Move-Job", "CUPS-Get-Document",
    "CUPS-Authenticate-Job",
};
// Kept apart from kOwnerOperations because listing jobs needs an authenticated user but not the
// job's owner, so CheckPolicy applies Authenticates to it without OwnerOrAdministrator.
constexpr char kListOperation[] = "Get-Jobs";

// One <Limit> block. A block may name several operations, and its AuthType and Require then apply
// to each of them. A repeated AuthType or Require line replaces the earlier one.
struct Limit {
  std::set<std::string> operations;  // upper case
  std::string authType;              // empty: none given
  std::string require;               // the Require line's value
};

// The two word lists grow over repeated directives, so "JobPrivateValues a" followed by
// "JobPrivateValues b" leaves both words. Their spelling is kept as written, because CheckPolicy
// compares the value names exactly.
struct Policy {
  std::vector<std::string> jobAccess;
  std::vector<std::string> jobValues;
  std::vector<Limit> limits;
};

// Filled once by ReadConfig and then read by the checks. ReadConfig holds pointers into policies
// while it parses, which works because a std::map does not move its elements when others are
// added.
struct Config {
  std::map<std::string, std::string> settings;  // top-level directives, names in lower case
  std::map<std::string, Policy> policies;
};

std::string Upper(std::string text) {
  // The cast to unsigned char is needed: toupper is undefined for negative values other than EOF,
  // which a plain char above 0x7F can be.
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits at runs of blanks and tabs, so no empty word results, and an empty or blank text gives an
// empty vector. For the last word end is npos; substr then takes the rest, and the next search
// from npos ends the loop.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
    const size_t end = text.find_first_of(" \t", at);
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// cupsd.conf as cupsd reads it: directives, <Policy NAME> blocks and their <Limit ...> blocks.
bool ReadConfig(const char* path, Config& config) {
  cups_file_t* file = cupsFileOpen(path, "r");
  if (file == nullptr) return false;
  char line[32768];
  char* value = nullptr;
  int number = 0;
  Policy* policy = nullptr;
  Limit* limit = nullptr;
  int otherBlocks = 0;  // <Location> and the like, whose directives are not the server's
  // libcups skips comments and blank lines and splits each line into a name, left in line, and a
  // value, which is null when the line has none. A block's opening line therefore arrives as
  // "<Policy" with the block's name as its value.
  while (cupsFileGetConf(file, line, sizeof line, &value, &number) != nullptr) {
    const std::string name = Lower(line);
    const std::string text = value != nullptr ? value : "";
    if (name == "<policy") {
      // A '>' is cut off if it is still there; without one, find gives npos and substr keeps the
      // whole text. A second block of the same name adds to the first one's entry.
      policy = &config.policies[text.substr(0, text.find('>'))];
    } else if (name == "</policy>") {
      policy = nullptr;
    } else if (policy != nullptr && name == "<limit") {
      // Growing the vector may move the earlier limits, so the pointer is taken afresh from back()
      // after each addition. The previous pointer must not be used past this point.
      policy->limits.emplace_back();
      limit = &policy->limits.back();
      // Operation names are stored in upper case because LimitOf looks them up that way:
      // "Get-Jobs" is kept as "GET-JOBS".
      for (const std::string& op : Words(text.substr(0, text.find('>')))) limit->operations.insert(Upper(op));
    } else if (name == "</limit>") {
      limit = nullptr;
    } else if (limit != nullptr) {
      if (name == "authtype") limit->authType = text;
      if (name == "require") limit->require = text;
    } else if (policy != nullptr) {
      std::vector<std::string> words = Words(text);
      if (name == "jobprivateaccess") policy->jobAccess.insert(policy->jobAccess.end(), words.begin(), words.end());
      if (name == "jobprivatevalues") policy->jobValues.insert(policy->jobValues.end(), words.begin(), words.end());
    } else if (name[0] == '<') {
      otherBlocks += name[1] == '/' ? -1 : 1;
    } else if (otherBlocks == 0) {
      // A repeated directive overwrites the earlier value. The key is already in lower case, which
      // Setting relies on.
      config.settings[name] = text;
    }
  }
  cupsFileClose(file);
  return true;
}

// Collects the findings: open() gives the program its exit status, and CheckPolicy compares two
// readings of it to see whether a policy added any. Quiet mode silences Ok alone, so the count
// does not depend on it.
class Report {
 public:
  explicit Report(bool quiet) : quiet_(quiet) {}
  void Open(const std::string& what) {
    printf("OPEN: %s\n", what.c_str());
    ++open_;
  }
  void Ok(const std::string& what) {
    if (!quiet_) printf("ok: %s\n", what.c_str());
  }
  int open() const { return open_; }

 private:
  bool quiet_;
  int open_ = 0;
};

// The fallback stands for a directive that is absent from the file; one that is present without a
// value gives an empty string instead.
std::string Setting(const Config& config, const char* name, const char* fallback) {
  auto it = config.settings.find(Lower(name));
  return it != config.settings.end() ? it->second : fallback;
}

// The limit that decides an operation: its own, else the one of "All".
const Limit* LimitOf(const Policy& policy, const char* operation) {
  // Two passes, so that an operation's own limit wins wherever it stands: with <Limit All> first
  // and <Limit Get-Jobs> after it, Get-Jobs still gets its own. Within a pass the first match in
  // file order is taken. Null means that no limit covers the operation.
  for (const Limit& limit : policy.limits) {
    if (limit.operations.count(Upper(operation))) return &limit;
  }
  for (const Limit& limit : policy.limits) {
    if (limit.operations.count("ALL")) return &limit;
  }
  return nullptr;
}

// A limit needs both an AuthType and a Require line to count. "Default" is resolved through the
// server's DefaultAuthType, so AuthType Default under "DefaultAuthType None" gives false, while
// with no such directive it becomes Basic and gives true. A null limit is accepted and gives
// false.
bool Authenticates(const Config& config, const Limit* limit) {
  if (limit == nullptr || limit->authType.empty() || limit->require.empty()) return false;
  std::string type = Lower(limit->authType);
  if (type == "default") type = Lower(Setting(config, "DefaultAuthType", "Basic"));
  return type != "none";
}

// Judges by the first word: "user @OWNER @SYSTEM" passes, "valid-user" and "group staff" do not.
// The limit must not be null; CheckPolicy ensures that by calling Authenticates first in the same
// condition.
bool OwnerOrAdministrator(const Limit* limit) {
  const std::vector<std::string> words = Words(limit->require);
  return !words.empty() && Lower(words[0]) == "user";
}

void CheckPolicy(const Config& config, const std::string& name, const std::string& what, Report& report) {
  auto it = config.policies.find(name);
  if (it == config.policies.end()) {
    report.Open(what + ": its policy \"" + name + "\" is not in cupsd.conf");
    return;
  }
  const Policy& policy = it->second;
  // Taken before the checks, so that the ok line at the end depends on this policy alone and not
  // on what earlier queues or the server check reported.
  const size_t before = static_cast<size_t>(report.open());
  std::string unauthenticated;
  for (const char* operation : kOwnerOperations) {
    const Limit* limit = LimitOf(policy, operation);
    if (!Authenticates(config, limit) || !OwnerOrAdministrator(limit)) {
      // Failing operations are gathered into one text, so a policy gives one finding for them all
      // instead of one per operation.
      unauthenticated += std::string(unauthenticated.empty() ? "" : " ") + operation;
    }
  }
  if (!unauthenticated.empty()) {
    report.Open(what + ": policy \"" + name + "\" lets a claimed user name do " + unauthenticated +
                " (AuthType Default, Require user @OWNER @SYSTEM)");
  }
  if (!Authenticates(config, LimitOf(policy, kListOperation))) {
    report.Open(what + ": policy \"" + name +
                "\" answers Get-Jobs unauthenticated, so a claimed name reads the owner's values "
                "(AuthType Default, Require valid-user)");
  }
  for (const std::string& access : policy.jobAccess) {
    if (Lower(access) == "all") report.Open(what + ": policy \"" + name + "\" has JobPrivateAccess all");
  }
  bool all = false;
  // A policy without JobPrivateValues is treated as if it said "none". If "all" appears among the
  // words it outweighs "none", because both branches below require that it is absent.
  bool none = policy.jobValues.empty();
  std::set<std::string> values;
  for (const std::string& value : policy.jobValues) {
    if (Lower(value) == "all") all = true;
    if (Lower(value) == "none") none = true;
    values.insert(value);
  }
  if (none && !all) {
    report.Open(what + ": policy \"" + name + "\" keeps no job value private (JobPrivateValues all)");
  } else if (!all) {
    std::string missing;
    for (const char* value : kPrivateNames) {
      if (!values.count(value)) missing += std::string(" ") + value;
    }
    if (!missing.empty()) {
      report.Open(what + ": policy \"" + name + "\" lets other users read" + missing);
    } else {
      // Even a complete list of names is reported as open. With JobPrivateValues, "all" is the one
      // setting that passes this check.
      report.Open(what + ": policy \"" + name +
                  "\" lists the private values by name; cupsd matches them exactly, so the same options "
                  "in another case stay readable (JobPrivateValues all)");
    }
  }
  if (static_cast<size_t>(report.open()) == before) report.Ok(what + ": policy \"" + name + "\"");
}

// For a PPD option "Custom.1234" counts, while "None" and a bare "Custom." do not. Null is
// accepted, so the result of cupsGetOption can be passed in directly.
bool IsSecretValue(const SecretOption& option, const char* value) {
  if (value == nullptr || *value == '\0') return false;
  return !option.ppdOption || (strncmp(value, "Custom.", 7) == 0 && value[7] != '\0');
}

// True when the queue's PPD runs our filter.
bool RunsJobfilter(const char* ppdPath) {
  cups_file_t* file = cupsFileOpen(ppdPath, "r");
  if (file == nullptr) return false;
  char line[4096];
  bool ours = false;
  // Stops at the first match. The prefix test also takes "*cupsFilter2" lines, and the filter's
  // name may stand anywhere in the line, with or without a path. A file that cannot be opened
  // gives false, and main then leaves the queue out.
  while (!ours && cupsFileGets(file, line, sizeof line) != nullptr) {
    ours = strncmp(line, "*cupsFilter", 11) == 0 && strstr(line, "jobfilter") != nullptr;
  }
  cupsFileClose(file);
  return ours;
}

// One queue of the server, as CUPS-Get-Printers lists it.
struct Queue {
  std::string name;
  std::string policy;
  int type = 0;
  std::vector<std::pair<std::string, std::string>> defaults;  // NAME-default attributes
};

// Looks in two places, since a default can be stored in either: the server's NAME-default
// attributes, such as "job-password-default", and the default choice in the PPD. The PPD file must
// still exist here, so main deletes it after this call.
void CheckQueueDefaults(const Queue& queue, const char* ppdPath, Report& report) {
  const std::string what = "queue " + queue.name;
  bool open = false;
  for (const auto& [name, value] : queue.defaults) {
    for (const SecretOption& option : kSecretOptions) {
      if (name != std::string(option.name) + "-default" || !IsSecretValue(option, value.c_str())) continue;
      report.Open(what + ": every user reads its server default " + name + " (lpadmin -p " + queue.name + " -R " +
                  name + ")");
      open = true;
    }
  }
  if (ppd_file_t* ppd = ppdOpenFile(ppdPath)) {
    for (const SecretOption& option : kSecretOptions) {
      const ppd_option_t* ppdOption = option.ppdOption ? ppdFindOption(ppd, option.name) : nullptr;
      if (ppdOption != nullptr && IsSecretValue(option, ppdOption->defchoice)) {
        report.Open(what + ": every user reads its PPD's default of " + option.name + " (lpadmin -p " + queue.name +
                    " -o " + option.name + "=None)");
        open = true;
      }
    }
    ppdClose(ppd);
  }
  if (!open) report.Ok(what + ": no password or passcode as a default");
}

// Reads the saved defaults, lines of the form "Dest NAME/INSTANCE option=value ...". A file that
// cannot be opened adds no finding. The names in queues must be in lower case, as main stores
// them.
void CheckLpoptions(const std::string& path, const std::set<std::string>& queues, Report& report) {
  cups_file_t* file = cupsFileOpen(path.c_str(), "r");
  if (file == nullptr) return;
  char line[8192];
  while (cupsFileGets(file, line, sizeof line) != nullptr) {
    std::vector<std::string> words = Words(line);
    // With fewer than three words the line names a destination but carries no options.
    if (words.size() < 3 || (Lower(words[0]) != "dest" && Lower(words[0]) != "default")) continue;
    // An instance belongs to its queue: "Office/draft" is looked up as "office", while the finding
    // still prints the full name.
    const std::string queue = words[1].substr(0, words[1].find('/'));
    if (!queues.count(Lower(queue))) continue;
    cups_option_t* options = nullptr;
    // Steps over the first two words, the keyword and the destination, so that cupsParseOptions
    // sees nothing but the options.
    const char* rest = strchr(strchr(line, ' ') + 1, ' ');
    const int count = cupsParseOptions(rest, 0, &options);
    for (const SecretOption& option : kSecretOptions) {
      if (IsSecretValue(option, cupsGetOption(option.name, count, options))) {
        report.Open(path + ": every user reads " + option.name + " of " + words[1]);
      }
    }
    // cupsParseOptions allocates a new array for each line, so it is released inside the loop.
    cupsFreeOptions(count, options);
  }
  cupsFileClose(file);
}

// Checks what holds for the whole server, whichever queue a job goes to. The fallbacks passed to
// Setting decide the verdict when a directive is absent: no LogDebugHistory means 200, which is
// reported as open, and no LogLevel means warn, which is not.
void CheckServer(const Config& config, Report& report) {
  const std::string history = Setting(config, "LogDebugHistory", "200");
  if (atoi(history.c_str()) > 0) {
    report.Open("LogDebugHistory " + history + ": a failed job's options (PINs included) go into error_log");
  } else {
    report.Ok("LogDebugHistory " + history);
  }
  const std::string level = Lower(Setting(config, "LogLevel", "warn"));
  if (level == "debug" || level == "debug2") {
    report.Open("LogLevel " + level + ": every job's options (PINs included) go into error_log");
  } else {
    report.Ok("LogLevel " + level);
  }
  const std::string format = Lower(Setting(config, "PageLogFormat", ""));
  for (const char* name : kPrivateNames) {
    // Both sides are in lower case, so "%{Job-Password}" in the format is found too. The braces
    // make it a match of the whole name: "%{job-password-encryption}" does not count as
    // job-password.
    if (format.find("%{" + Lower(name) + "}") != std::string::npos) {
      report.Open(std::string("PageLogFormat writes ") + name + " into page_log");
    }
  }
  const std::string defaultPolicy = Setting(config, "DefaultPolicy", "default");
  auto it = config.policies.find(defaultPolicy);
  // The end() test must come first, as it->second is invalid for a policy that was not found; a
  // missing policy is reported like an unauthenticated one.
  if (it == config.policies.end() || !Authenticates(config, LimitOf(it->second, kListOperation))) {
    report.Open("DefaultPolicy " + defaultPolicy +
                " answers Get-Jobs on the server (ipp://host/) unauthenticated: a claimed name reads the jobs' "
                "values (DefaultPolicy zentro)");
  } else {
    report.Ok("DefaultPolicy " + defaultPolicy);
  }
}

void Usage(FILE* out) {
  fputs(
      "Usage: zentro-cups-check [-h SERVER] [-c CUPSD.CONF] [-q]\n"
      "Tells what the running cupsd leaves open to other users of our queues' jobs.\n"
      "  -h SERVER      the scheduler (default: libcups' own, the local socket)\n"
      "  -c CUPSD.CONF  read the configuration from this file, not from the server\n"
      "  -q             only what is open\n"
      "Exit status: 0 nothing open, 1 something open, 2 the check could not be made.\n",
      out);
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* configPath = nullptr;
  bool quiet = false;
  int opt;
  while ((opt = getopt(argc, argv, "h:c:q")) != -1) {
    switch (opt) {
      case 'h':
        // Takes effect because the options are read before httpConnect2 asks cupsServer() for the
        // name.
        cupsSetServer(optarg);
        break;
      case 'c':
        configPath = optarg;
        break;
      case 'q':
        quiet = true;
        break;
      default:
        Usage(stderr);
        return 2;
    }
  }
  if (optind != argc) {
    Usage(stderr);
    return 2;
  }

  // A blocking connection with a limit of 30000 milliseconds for connecting. It serves for the
  // configuration, the queue list and the PPDs, and is closed after the last PPD.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
  if (http == nullptr) {
    fprintf(stderr, "zentro-cups-check: cannot reach the scheduler at %s: %s\n", cupsServer(), cupsLastErrorString());
    return 2;
  }
  Config config;
  std::string fetched;
  if (configPath == nullptr) {
    // The file the server runs with, as cupsctl reads it (an administrator's request).
    char temp[1024];
    // Creates the file and writes its name into temp. The descriptor is closed after the download,
    // and ReadConfig opens the file again by name.
    const int fd = cupsTempFd(temp, sizeof temp);
    if (fd >= 0) {
      fetched = temp;
      const http_status_t status = cupsGetFd(http, "/admin/conf/cupsd.conf", fd);
      close(fd);
      if (status != HTTP_STATUS_OK) fetched.clear();
    }
    // An empty name means that the download failed, and ReadConfig is then not called.
    if (fetched.empty() || !ReadConfig(fetched.c_str(), config)) {
      if (!fetched.empty()) unlink(fetched.c_str());
      fprintf(stderr, "zentro-cups-check: cannot read the server's cupsd.conf (run it as root, or give -c FILE): %s\n",
              cupsLastErrorString());
      httpClose(http);
      return 2;
    }
    // The configuration is in memory by now, so the downloaded copy can go.
    unlink(fetched.c_str());
  } else if (!ReadConfig(configPath, config)) {
    fprintf(stderr, "zentro-cups-check: cannot read %s\n", configPath);
    httpClose(http);
    return 2;
  }

  Report report(quiet);
  CheckServer(config, report);

  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  // cupsDoRequest frees the request itself, so there is no ippDelete for it; the response remains
  // ours to delete.
  ipp_t* response = cupsDoRequest(http, request, "/");
  if (response == nullptr || ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    // "Not found" is the scheduler's answer when it has no queues, so it goes on with an empty
    // list instead of ending with status 2.
    if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
      fprintf(stderr, "zentro-cups-check: cannot list the queues: %s\n", cupsLastErrorString());
      ippDelete(response);
      httpClose(http);
      return 2;
    }
  }
  std::vector<Queue> queues;
  char value[1024];
  for (ipp_attribute_t* attr = response != nullptr ? ippFirstAttribute(response) : nullptr; attr != nullptr;
       attr = ippNextAttribute(response)) {
    if (ippGetGroupTag(attr) != IPP_TAG_PRINTER || ippGetName(attr) == nullptr) {
      // A new entry is added only if the last one already has a name, so the operation attributes
      // at the head of the response and the separator after them share one blank entry, which the
      // first printer then fills. An entry left blank is skipped by the loop over the queues.
      if (queues.empty() || !queues.back().name.empty()) queues.emplace_back();  // a separator: the next queue
      continue;
    }
    if (queues.empty()) queues.emplace_back();
    Queue& queue = queues.back();
    const std::string name = ippGetName(attr);
    if (name == "printer-name") queue.name = ippGetString(attr, 0, nullptr);
    if (name == "printer-op-policy") queue.policy = ippGetString(attr, 0, nullptr);
    if (name == "printer-type") queue.type = ippGetInteger(attr, 0);
    // The size test leaves out a bare "-default", which names no option. For
    // "job-password-default", 20 characters, the comparison starts at position 12.
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-default") == 0) {
      ippAttributeString(attr, value, sizeof value);
      queue.defaults.emplace_back(name, value);
    }
  }
  ippDelete(response);

  std::set<std::string> ours;
  for (const Queue& queue : queues) {
    // Remote queues belong to another server, whose policies are not in the configuration read
    // here.
    if (queue.name.empty() || (queue.type & CUPS_PRINTER_REMOTE) != 0) continue;
    char ppdPath[1024] = "";
    time_t modified = 0;
    // With an empty path buffer libcups chooses a temporary file and writes its name there, so
    // both variables are set anew for each queue. A queue whose PPD cannot be had is passed over.
    if (cupsGetPPD3(http, queue.name.c_str(), &modified, ppdPath, sizeof ppdPath) != HTTP_STATUS_OK) continue;
    if (RunsJobfilter(ppdPath)) {
      ours.insert(Lower(queue.name));
      CheckPolicy(config, queue.policy, "queue " + queue.name, report);
      CheckQueueDefaults(queue, ppdPath, report);
    }
    unlink(ppdPath);
  }
  httpClose(http);

  std::string root = configPath != nullptr ? std::string(configPath) : "";
  // The lpoptions file is sought beside the given configuration: "/srv/cups/cupsd.conf" gives
  // "/srv/cups". Without -c, or with a bare file name, CUPS_SERVERROOT decides, and failing that
  // /etc/cups.
  root = root.find('/') != std::string::npos ? root.substr(0, root.rfind('/'))
         : getenv("CUPS_SERVERROOT")         ? getenv("CUPS_SERVERROOT")
                                             : "/etc/cups";
  CheckLpoptions(root + "/lpoptions", ours, report);

  // Printed in quiet mode too and without effect on the exit status, which depends on the count of
  // findings; the server-wide checks may have found something even with no such queue.
  if (ours.empty()) printf("no queue runs jobfilter\n");
  if (report.open() == 0) {
    printf("nothing open (compare: %s)\n", ZT_POLICY_FILE);
    return 0;
  }
  printf("%d thing%s open; the policy to apply: %s\n", report.open(), report.open() == 1 ? "" : "s", ZT_POLICY_FILE);
  return 1;
}
