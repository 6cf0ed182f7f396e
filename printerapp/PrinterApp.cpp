#include "PrinterApp.h"

#include <cups/raster.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

#include "FilterChain.h"
#include "FindRow.h"
#include "JobOptions.h"

#ifndef ZPA_VERSION
#define ZPA_VERSION "0"
#endif
#ifndef ZPA_PPD_DIR
#define ZPA_PPD_DIR "/usr/share/ppd/zentro"
#endif
#ifndef ZPA_CUPS_FILTER_DIR
#define ZPA_CUPS_FILTER_DIR "/usr/lib/cups/filter"
#endif
#ifndef ZPA_JOBFILTER
#define ZPA_JOBFILTER "/usr/lib/cups/filter/jobfilter"
#endif
#ifndef ZPA_CUPS_DATA_DIR
#define ZPA_CUPS_DATA_DIR "/usr/share/cups"
#endif

namespace zpa {
namespace {

constexpr char kAppName[] = "zentro-printer-app";
// What the printer takes "raw": PostScript, which goes through CUPS's pstops and jobfilter too.
constexpr char kDriverFormat[] = "application/postscript";
// What cupsd calls the output of jobfilter for our PPDs (*cupsFilter2).
constexpr char kFinalContentType[] = "application/vnd.zentro-pjl";
constexpr char kFooter[] = "Zentro Printer Application";
constexpr char kDefaultSpoolDir[] = "/var/spool/zentro-printer-app";
constexpr char kDefaultStateFile[] = "/var/lib/zentro-printer-app/zentro-printer-app.state";
// PDF (and so text) becomes PostScript whose pages end in their own showpage lines, which jobfilter
// counts and watermarks: the queue setting that the README gives for our CUPS queues.
constexpr char kRendererOption[] = "pdftops-renderer";
constexpr char kRenderer[] = "pdftops";
// Why a job made through the service's local socket is not printed.
constexpr char kUnscreenedMessage[] =
    "jobs sent through the service's local socket are not printed: PAPPL drops their job-password and "
    "account IDs unseen, so a held job would print in the open; send the job over IPP "
    "(ipp://localhost:8632/ipp/print/NAME) or with zentro-printer-app submit";

// clang-format off
constexpr FormatRoute kFormatRoutes[] = {
    {"application/postscript", {"pstops"},                             false},
    {"application/pdf",        {"pdftopdf", "pdftops"},                false},
    {"text/plain",             {"texttopdf", "pdftopdf", "pdftops"},   false},
    {"image/jpeg",             {"imagetopdf", "pdftops"},              false},
    {"image/png",              {"imagetopdf", "pdftops"},              false},
    {"image/pwg-raster",       {"rastertopdf", "pdftopdf", "pdftops"}, true},
};
// clang-format on

// The standard job attributes whose values no other user may read.
constexpr const char* kStandardPrivateNames[] = {"job-password", "job-password-encryption", "job-account-id",
                                                 "job-accounting-user-id"};

// Requests that make a job (or check one): their private values are taken out first.
constexpr ipp_op_t kJobCreationOps[] = {IPP_OP_PRINT_JOB, IPP_OP_CREATE_JOB, IPP_OP_VALIDATE_JOB, IPP_OP_PRINT_URI};
// Requests on a job that its owner may make.
constexpr ipp_op_t kOwnerJobOps[] = {IPP_OP_CANCEL_JOB, IPP_OP_CLOSE_JOB,         IPP_OP_GET_JOB_ATTRIBUTES,
                                     IPP_OP_HOLD_JOB,   IPP_OP_RELEASE_JOB,       IPP_OP_SEND_DOCUMENT,
                                     IPP_OP_SEND_URI,   IPP_OP_CANCEL_CURRENT_JOB};

template <size_t N>
bool OneOf(const ipp_op_t (&ops)[N], ipp_op_t op) {
  for (ipp_op_t o : ops) {
    if (o == op) return true;
  }
  return false;
}

const char* Option(int count, cups_option_t* options, const char* name, const char* fallback = nullptr) {
  const char* value = cupsGetOption(name, count, options);
  return value != nullptr ? value : fallback;
}

std::string Getenv(const char* name, const char* fallback) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// An attribute's value as our option values hold it: keywords and texts as they are, integers in
// decimal, booleans as true/false.
bool AttrValue(ipp_attribute_t* attr, std::string& value) {
  if (attr == nullptr || ippGetCount(attr) < 1) return false;
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM:
      value = std::to_string(ippGetInteger(attr, 0));
      return true;
    case IPP_TAG_BOOLEAN:
      value = ippGetBoolean(attr, 0) ? "true" : "false";
      return true;
    case IPP_TAG_TEXT:
    case IPP_TAG_NAME:
    case IPP_TAG_TEXTLANG:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_KEYWORD: {
      const char* text = ippGetString(attr, 0, nullptr);
      value = text != nullptr ? text : "";
      return true;
    }
    default:
      return false;
  }
}

void AddVendorAttributes(const Model& model, pappl_pr_driver_data_t* data, ipp_t* attrs) {
  for (const VendorOption& option : model.options) {
    const std::string supported = option.ippName + "-supported";
    const std::string def = option.ippName + "-default";
    if (option.kind == ValueKind::kSecret) {
      // Taken by jobs, never stored as a default: the longest text the printer takes.
      ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, supported.c_str(), static_cast<int>(option.maxText));
      continue;
    }
    if (data->num_vendor >= PAPPL_MAX_VENDOR) continue;
    data->vendor[data->num_vendor++] = option.ippName.c_str();
    switch (option.kind) {
      case ValueKind::kKeyword: {
        std::vector<const char*> keywords;
        for (const OptionChoice& c : option.choices) keywords.push_back(c.keyword.c_str());
        ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, supported.c_str(), static_cast<int>(keywords.size()),
                      nullptr, keywords.data());
        ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, def.c_str(), nullptr, option.defaultValue.c_str());
        break;
      }
      case ValueKind::kInteger: {
        int low = atoi(option.choices.front().keyword.c_str()), high = low;
        for (const OptionChoice& c : option.choices) {
          low = std::min(low, atoi(c.keyword.c_str()));
          high = std::max(high, atoi(c.keyword.c_str()));
        }
        ippAddRange(attrs, IPP_TAG_PRINTER, supported.c_str(), low, high);
        ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, def.c_str(), atoi(option.defaultValue.c_str()));
        break;
      }
      case ValueKind::kBoolean:
        ippAddBoolean(attrs, IPP_TAG_PRINTER, supported.c_str(), 1);
        ippAddBoolean(attrs, IPP_TAG_PRINTER, def.c_str(), option.defaultValue == "true");
        break;
      default:
        // PAPPL keeps a text default only for an attribute without -supported.
        ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_TEXT, def.c_str(), nullptr, "");
        break;
    }
  }
}

// Raster documents (PWG and Apple) are streamed by PAPPL to these callbacks, page by page in the
// client's own page header: they are written into a PWG raster file of the spool folder, which
// then goes the way cupsd sends PWG raster (rastertopdf, pdftopdf, pdftops) through jobfilter.
struct RasterSpool {
  std::string path;
  int fd = -1;
  cups_raster_t* raster = nullptr;
  int pages = 0;  // the pages written
};

PrinterApp::DriverContext* ContextOf(pappl_job_t* job) {
  pappl_pr_driver_data_t data;
  papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
  return static_cast<PrinterApp::DriverContext*>(data.extension);
}

void CloseRasterSpool(RasterSpool* spool) {
  if (spool == nullptr) return;
  if (spool->raster != nullptr) cupsRasterClose(spool->raster);
  if (spool->fd >= 0) close(spool->fd);
  if (!spool->path.empty()) unlink(spool->path.c_str());
  delete spool;
}

bool StartRasterJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  PrinterApp::DriverContext* context = ContextOf(job);
  if (context == nullptr) return false;
  if (context->app->Store().Unscreened(papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job))) {
    papplJobSetMessage(job, "%s", kUnscreenedMessage);
    return false;
  }
  auto* spool = new RasterSpool;
  spool->path = context->app->SpoolDirectory() + "/zt-raster" + std::to_string(papplJobGetID(job)) + "-XXXXXX";
  spool->fd = mkostemp(spool->path.data(), O_CLOEXEC);
  if (spool->fd < 0 || (spool->raster = cupsRasterOpen(spool->fd, CUPS_RASTER_WRITE_PWG)) == nullptr) {
    papplJobSetMessage(job, "cannot spool the raster document: %s", strerror(errno));
    if (spool->fd < 0) spool->path.clear();
    CloseRasterSpool(spool);
    return false;
  }
  papplJobSetData(job, spool);
  return true;
}

bool StartRasterPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
  auto* spool = static_cast<RasterSpool*>(papplJobGetData(job));
  if (spool == nullptr || !cupsRasterWriteHeader2(spool->raster, &options->header)) return false;
  ++spool->pages;
  return true;
}

bool WriteRasterLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned,
                     const unsigned char* line) {
  auto* spool = static_cast<RasterSpool*>(papplJobGetData(job));
  return spool != nullptr &&
         cupsRasterWritePixels(spool->raster, const_cast<unsigned char*>(line), options->header.cupsBytesPerLine) ==
             options->header.cupsBytesPerLine;
}

bool EndRasterPage(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned) { return true; }

bool EndRasterJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
  auto* spool = static_cast<RasterSpool*>(papplJobGetData(job));
  papplJobSetData(job, nullptr);
  if (spool == nullptr) return false;
  cupsRasterClose(spool->raster);
  spool->raster = nullptr;
  // The pages count once: as jobfilter reports them, not as PAPPL read them.
  papplJobSetImpressionsCompleted(job, -papplJobGetImpressionsCompleted(job));
  bool ok = false;
  PrinterApp::DriverContext* context = ContextOf(job);
  if (papplJobIsCanceled(job)) {
    ok = true;
  } else if (papplJobGetState(job) == IPP_JSTATE_ABORTED || spool->pages == 0) {
    // PAPPL refused the raster (or it held no page): nothing goes to the printer.
    ok = false;
  } else if (context != nullptr && lseek(spool->fd, 0, SEEK_SET) == 0) {
    ok = context->app->RunJob(job, device, "image/pwg-raster", spool->fd);
  }
  CloseRasterSpool(spool);
  return ok;
}

// Every format the printer takes has a filter of ours (PostScript included), so PAPPL's raw path,
// which would send the bytes without jobfilter, is never taken; refused should it ever be.
bool RefuseRawFile(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  papplJobSetMessage(job, "this printer prints nothing that has not gone through jobfilter");
  return false;
}

// Keeps the log level off debug, at which PAPPL writes every request's attributes, a job's
// password included, into the log.
bool GuardLogLevel(pappl_system_t* system, void*) {
  if (papplSystemGetLogLevel(system) == PAPPL_LOGLEVEL_DEBUG) {
    papplSystemSetLogLevel(system, PAPPL_LOGLEVEL_INFO);
    papplLog(system, PAPPL_LOGLEVEL_WARN,
             "Log level debug refused: it would write the jobs' passwords into the log; the level is info.");
  }
  return true;
}

// A private folder for one job's filters (their TMPDIR), owned by the filters' user.
bool MakeJobFolder(const std::string& spool, int jobId, uid_t uid, gid_t gid, std::string& folder) {
  std::string pattern = spool + "/zt-job" + std::to_string(jobId) + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;
  folder = pattern;
  if (geteuid() == 0 && uid != 0 && chown(folder.c_str(), uid, gid) != 0) {
    rmdir(folder.c_str());
    return false;
  }
  return true;
}

void RemoveFolder(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
      const std::string path = folder + "/" + entry->d_name;
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        RemoveFolder(path);
      } else {
        unlink(path.c_str());
      }
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
}

bool IsLocalClient(pappl_client_t* client) {
  http_t* http = papplClientGetHTTP(client);
  return http != nullptr && httpAddrLocalhost(httpGetAddress(http));
}

// The service's local socket, where PAPPL's sub-commands find it: a server of this user, else
// the system's.
std::string LocalSocketPath(bool ownServer) {
  if (ownServer && getuid() != 0) {
    return std::string(papplGetTempDir()) + "/" + kAppName + std::to_string(getuid()) + ".sock";
  }
  const char* snap = getenv("SNAP_COMMON");
  return std::string(snap != nullptr ? snap : "/run") + "/" + kAppName + ".sock";
}

// Beside the local socket, the service's TCP port, for `submit` (PAPPL tells a client of that
// socket no port).
std::string PortFilePath(bool ownServer) { return LocalSocketPath(ownServer) + ".port"; }

// The printer's IPP address on the loopback interface, from the service's port file and, for the
// default printer, its local socket; "" when there is none. name: the printer, "" for the default.
std::string LoopbackPrinterUri(std::string name) {
  for (bool own : {true, false}) {
    if (!own && getuid() == 0) break;
    FILE* file = fopen(PortFilePath(own).c_str(), "r");
    if (file == nullptr) continue;
    int port = 0;
    const bool read = fscanf(file, "%d", &port) == 1 && port > 0 && port < 65536;
    fclose(file);
    if (!read) continue;
    if (name.empty()) {
      http_t* http = httpConnect2(LocalSocketPath(own).c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                  30000, nullptr);
      if (http == nullptr) continue;
      ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
      ipp_t* response = cupsDoRequest(http, request, "/ipp/system");
      const char* value = ippGetString(ippFindAttribute(response, "printer-name", IPP_TAG_NAME), 0, nullptr);
      if (value != nullptr) name = value;
      ippDelete(response);
      httpClose(http);
      if (name.empty()) return "";
    }
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", port, "/ipp/print/%s",
                     name.c_str());
    return uri;
  }
  return "";
}

// The value of the one-letter option flag ("-o") at argv[i], given as "-o VALUE" (then i moves on
// to the value) or "-oVALUE"; null when argv[i] is not that flag.
const char* FlagValue(int argc, char* argv[], int& i, const char* flag) {
  const size_t length = strlen(flag);
  if (strcmp(argv[i], flag) == 0) return i + 1 < argc ? argv[++i] : nullptr;
  if (strncmp(argv[i], flag, length) == 0 && argv[i][length] != '\0') return argv[i] + length;
  return nullptr;
}

// The printer that a submit command line names (-d NAME or -o printer-name=NAME), "" for the
// default one; printerUri set when it names the printer's address itself.
std::string SubmitPrinter(int argc, char* argv[], bool& printerUri) {
  std::string name;
  printerUri = false;
  for (int i = 2; i < argc; ++i) {
    if (const char* printer = FlagValue(argc, argv, i, "-d")) {
      name = printer;
      continue;
    }
    const char* text = FlagValue(argc, argv, i, "-o");
    if (text == nullptr) continue;
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(text, 0, &options);
    if (const char* value = cupsGetOption("printer-name", count, options)) name = value;
    if (cupsGetOption("printer-uri", count, options) != nullptr) printerUri = true;
    cupsFreeOptions(count, options);
  }
  return name;
}

// The path of a file: device that does not exist, or "": PAPPL's file device writes into an
// existing folder, appends to an existing file or writes to a character device, and answers
// "Unsupported ... uri value" for anything else.
std::string MissingFileDevice(int argc, char* argv[]) {
  for (int i = 2; i < argc; ++i) {
    const char* uri = FlagValue(argc, argv, i, "-v");
    if (uri == nullptr || strncmp(uri, "file:", 5) != 0) continue;
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host, &port,
                        resource, sizeof resource) < HTTP_URI_STATUS_OK) {
      return uri;
    }
    if (char* query = strchr(resource, '?')) *query = '\0';
    struct stat st;
    if (stat(resource, &st) != 0) return resource;
  }
  return "";
}

}  // namespace

std::string RefusedSubmitOption(int argc, char* argv[], const std::set<std::string>& privateNames) {
  for (int i = 2; i < argc; ++i) {
    const char* text = FlagValue(argc, argv, i, "-o");
    if (text == nullptr) continue;
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(text, 0, &options);
    std::string refused;
    for (int o = 0; o < count && refused.empty(); ++o) {
      if (privateNames.count(options[o].name) != 0) refused = options[o].name;
      for (const char* name : kStandardPrivateNames) {
        if (strcmp(options[o].name, name) == 0) refused = name;
      }
    }
    cupsFreeOptions(count, options);
    if (!refused.empty()) return refused;
  }
  return "";
}

const FormatRoute* FindFormatRoute(const char* format) {
  return format != nullptr ? zt::FindRow(kFormatRoutes, &FormatRoute::format, format) : nullptr;
}

PrinterApp::PrinterApp(AppConfig config) : config_(std::move(config)) {
  std::vector<std::string> errors;
  models_ = LoadModels(config_.ppdDirectory, errors);
  for (const std::string& error : errors) fprintf(stderr, "%s: model left out: %s\n", kAppName, error.c_str());
  for (const Model& model : models_) {
    drivers_.push_back({model.driverName.c_str(), model.makeAndModel.c_str(),
                        model.deviceId.empty() ? nullptr : model.deviceId.c_str(), nullptr});
    for (const VendorOption& option : model.options) {
      if (option.isPrivate) privateNames_.insert(option.ippName);
    }
  }
  for (const Model& model : models_) contexts_.push_back({this, &model});
  footer_ = kFooter;
}

const Model* PrinterApp::FindModel(const std::string& driverName) const {
  for (const Model& model : models_) {
    if (model.driverName == driverName) return &model;
  }
  return nullptr;
}

int PrinterApp::Main(int argc, char* argv[]) {
  if (models_.empty()) {
    fprintf(stderr, "%s: no printer models in %s\n", kAppName, config_.ppdDirectory.c_str());
    return 1;
  }
  // A printer or client that goes away must fail its job, not end the service; the filters get
  // the default back before they start.
  signal(SIGPIPE, SIG_IGN);
  serving_ = argc > 1 && strcmp(argv[1], "server") == 0;
  if (argc > 1 && strcmp(argv[1], "submit") == 0) {
    const std::string refused = RefusedSubmitOption(argc, argv, privateNames_);
    if (!refused.empty()) {
      fprintf(stderr,
              "%s: %s cannot be given to submit, which would print the job without it: send the job over IPP "
              "(lp to a CUPS queue of the printer, or ipptool)\n",
              kAppName, refused.c_str());
      return 1;
    }
  }
  if (argc > 1 && strcmp(argv[1], "add") == 0) {
    const std::string missing = MissingFileDevice(argc, argv);
    if (!missing.empty()) {
      fprintf(stderr,
              "%s: %s does not exist: a file: device is an existing folder, into which each job is written as a "
              "file of its own (JOBNAME.prn), an existing file, to which each job is appended, or /dev/null\n",
              kAppName, missing.c_str());
      return 1;
    }
  }
  // PAPPL's submit would send the job through the service's local socket, whose jobs are not
  // printed: it goes to the printer's loopback IPP address instead.
  std::vector<char*> args(argv, argv + argc);
  std::string uriOption;
  if (argc > 1 && strcmp(argv[1], "submit") == 0) {
    bool haveUri = false;
    const std::string printer = SubmitPrinter(argc, argv, haveUri);
    const std::string uri = haveUri ? std::string() : LoopbackPrinterUri(printer);
    if (!uri.empty()) {
      uriOption = "printer-uri=" + uri;
      args.insert(args.begin() + 2, {const_cast<char*>("-o"), uriOption.data()});
    }
  }
  args.push_back(nullptr);
  return papplMainloop(static_cast<int>(args.size()) - 1, args.data(), ZPA_VERSION, footer_.c_str(),
                       static_cast<int>(drivers_.size()), drivers_.data(), nullptr, DriverCallback, nullptr, nullptr,
                       SystemCallback, nullptr, this);
}

bool PrinterApp::DriverCallback(pappl_system_t*, const char* driverName, const char*, const char*,
                                pappl_pr_driver_data_t* data, ipp_t** attrs, void* appData) {
  PrinterApp* app = static_cast<PrinterApp*>(appData);
  const Model* model = app->FindModel(driverName != nullptr ? driverName : "");
  if (model == nullptr) return false;

  DriverContext* context = nullptr;
  for (DriverContext& c : app->contexts_) {
    if (c.model == model) context = &c;
  }
  data->extension = context;
  data->printfile_cb = RefuseRawFile;
  data->rstartjob_cb = StartRasterJob;
  data->rendjob_cb = EndRasterJob;
  data->rstartpage_cb = StartRasterPage;
  data->rendpage_cb = EndRasterPage;
  data->rwriteline_cb = WriteRasterLine;
  data->format = kDriverFormat;
  snprintf(data->make_and_model, sizeof data->make_and_model, "%s", model->makeAndModel.c_str());
  data->ppm = model->pagesPerMinute;
  data->ppm_color = model->color ? model->pagesPerMinute : 0;
  data->kind = PAPPL_KIND_DOCUMENT;
  data->color_supported = model->color ? PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME
                                       : PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = model->color ? PAPPL_COLOR_MODE_AUTO : PAPPL_COLOR_MODE_MONOCHROME;
  data->raster_types =
      PAPPL_PWG_RASTER_TYPE_BLACK_1 | PAPPL_PWG_RASTER_TYPE_SGRAY_8 | (model->color ? PAPPL_PWG_RASTER_TYPE_SRGB_8 : 0);
  data->num_resolution = 1;
  data->x_resolution[0] = data->y_resolution[0] = model->resolution;
  data->x_default = data->y_default = model->resolution;
  data->left_right = model->marginLeftRight;
  data->bottom_top = model->marginBottomTop;
  data->orient_default = IPP_ORIENT_PORTRAIT;
  data->sides_supported = PAPPL_SIDES_ONE_SIDED;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  data->duplex = PAPPL_DUPLEX_NONE;
  data->num_media = 0;
  for (const std::string& media : model->media) {
    if (data->num_media < PAPPL_MAX_MEDIA) data->media[data->num_media++] = media.c_str();
  }
  data->num_source = 1;
  data->source[0] = "auto";
  pappl_media_col_t& def = data->media_default;
  memset(&def, 0, sizeof def);
  if (pwg_media_t* pwg = pwgMediaForPWG(model->defaultMedia.c_str())) {
    snprintf(def.size_name, sizeof def.size_name, "%s", pwg->pwg);
    def.size_width = pwg->width;
    def.size_length = pwg->length;
  }
  def.left_margin = def.right_margin = model->marginLeftRight;
  def.bottom_margin = def.top_margin = model->marginBottomTop;
  snprintf(def.source, sizeof def.source, "auto");
  snprintf(def.type, sizeof def.type, "stationery");
  data->num_type = 1;
  data->type[0] = "stationery";
  data->media_ready[0] = def;

  ipp_t* extra = ippNew();
  AddVendorAttributes(*model, data, extra);
  if (model->jobPasswordLength > 0) {
    ippAddInteger(extra, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "job-password-supported", model->jobPasswordLength);
    ippAddString(extra, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-encryption-supported", nullptr, "none");
    ippAddString(extra, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-repertoire-supported", nullptr,
                 "iana_us-ascii_digits");
    ippAddString(extra, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "job-password-repertoire-configured", nullptr,
                 "iana_us-ascii_digits");
  }
  // No default account: a job names its own, or none.
  if (model->jobAccountId) {
    ippAddBoolean(extra, IPP_TAG_PRINTER, "job-account-id-supported", 1);
    ippAddOutOfBand(extra, IPP_TAG_PRINTER, IPP_TAG_NOVALUE, "job-account-id-default");
  }
  if (model->jobAccountingUserId) {
    ippAddBoolean(extra, IPP_TAG_PRINTER, "job-accounting-user-id-supported", 1);
    ippAddOutOfBand(extra, IPP_TAG_PRINTER, IPP_TAG_NOVALUE, "job-accounting-user-id-default");
  }
  *attrs = extra;
  return true;
}

pappl_system_t* PrinterApp::SystemCallback(int count, cups_option_t* options, void* appData) {
  PrinterApp* app = static_cast<PrinterApp*>(appData);
  const bool root = geteuid() == 0;
  pappl_loglevel_t level = PAPPL_LOGLEVEL_INFO;
  const std::string levelName = Option(count, options, "log-level", "info");
  if (levelName == "error") level = PAPPL_LOGLEVEL_ERROR;
  if (levelName == "warn") level = PAPPL_LOGLEVEL_WARN;
  if (levelName == "fatal") level = PAPPL_LOGLEVEL_FATAL;
  if (levelName == "debug") {
    fprintf(stderr, "%s: log-level=debug refused (it would log the jobs' passwords); using info\n", kAppName);
  }
  int port = 0;
  if (const char* value = Option(count, options, "server-port")) {
    char* end = nullptr;
    port = static_cast<int>(strtol(value, &end, 10));
    if (end == value || *end != '\0' || port < 0 || port > 65535) {
      fprintf(stderr, "%s: bad server-port value \"%s\"\n", kAppName, value);
      return nullptr;
    }
  }
  const std::string tmp = Getenv("TMPDIR", "/tmp");
  app->spoolDirectory_ =
      Option(count, options, "spool-directory",
             root ? kDefaultSpoolDir : (tmp + "/" + kAppName + std::to_string(getuid()) + ".d").c_str());
  const char* home = getenv("HOME");
  app->stateFile_ = Option(
      count, options, "state-file",
      root ? kDefaultStateFile
           : (home != nullptr ? std::string(home) + "/.config/" + kAppName + ".state" : tmp + "/" + kAppName + ".state")
                 .c_str());
  // The filters run as their own user: they may pass through the spool folder to their job's
  // folder, and list and read nothing else in it.
  // `drivers` and other sub-commands make a system too, but only to read from it.
  if (app->serving_) mkdir(app->spoolDirectory_.c_str(), 0700);
  if (app->serving_ && root) chmod(app->spoolDirectory_.c_str(), 0711);

  pappl_system_t* system = papplSystemCreate(
      static_cast<pappl_soptions_t>(PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE), kAppName, port,
      "_print,_universal", app->spoolDirectory_.c_str(), Option(count, options, "log-file", "-"),
      app->serving_ ? level : PAPPL_LOGLEVEL_FATAL, nullptr, false);
  if (system == nullptr) return nullptr;
  papplSystemSetFooterHTML(system, app->footer_.c_str());
  if (const char* group = Option(count, options, "admin-group")) papplSystemSetAdminGroup(system, group);
  if (const char* host = Option(count, options, "server-hostname")) papplSystemSetHostName(system, host);
  // Loopback only unless told otherwise.
  if (app->serving_) {
    papplSystemAddListeners(system, Option(count, options, "listen-hostname", "localhost"));
    const std::string portFile = PortFilePath(true);
    if (FILE* file = fopen(portFile.c_str(), "w")) {
      // Every user's submit reads it, as every user may use the socket.
      fchmod(fileno(file), 0644);
      fprintf(file, "%d\n", papplSystemGetHostPort(system));
      fclose(file);
    }
  }

  for (const FormatRoute& route : kFormatRoutes) {
    if (!route.streamed) papplSystemAddMIMEFilter(system, route.format, kDriverFormat, PrintDocument, app);
  }
  papplSystemSetAuthCallback(system, "zentro", AuthCallback, app);
  papplSystemSetEventCallback(system, EventCallback, app);
  papplSystemAddTimerCallback(system, 0, 1, GuardLogLevel, nullptr);

  papplSystemSetPrinterDrivers(system, static_cast<int>(app->drivers_.size()), app->drivers_.data(), nullptr, nullptr,
                               DriverCallback, app);
  if (app->serving_) {
    app->store_.SetRestoring(true);
    papplSystemLoadState(system, app->stateFile_.c_str());
    app->store_.SetRestoring(false);
    papplSystemSetSaveCallback(system, reinterpret_cast<pappl_save_cb_t>(papplSystemSaveState),
                               const_cast<char*>(app->stateFile_.c_str()));
  }
  return system;
}

http_status_t PrinterApp::AuthCallback(pappl_client_t* client, const char*, gid_t, void* appData) {
  PrinterApp* app = static_cast<PrinterApp*>(appData);
  const ipp_op_t op = papplClientGetOperation(client);
  const bool creation = papplClientGetMethod(client) == HTTP_STATE_POST && OneOf(kJobCreationOps, op);
  if (creation) {
    ipp_t* request = papplClientGetRequest(client);
    // The job's user as PAPPL names it.
    const char* user = papplClientGetUsername(client);
    if (user == nullptr || *user == '\0') {
      user = ippGetString(ippFindAttribute(request, "requesting-user-name", IPP_TAG_NAME), 0, nullptr);
    }
    DropAutomaticAccountingUserId(request, user);
    PrivateValues values;
    TakePrivateValues(request, app->PrivateNames(), values);
    if (op == IPP_OP_VALIDATE_JOB) {
      values.Clear();
      app->store_.ClearPending();
    } else {
      app->store_.SetPending(std::move(values));
    }
  } else {
    app->store_.ClearPending();
  }
  // The access PAPPL grants without an authentication service: everything on the loopback
  // interface; from other hosts (always over TLS here) printing, and a job's own requests by its
  // owner.
  if (IsLocalClient(client)) return HTTP_STATUS_CONTINUE;
  if (creation || op == IPP_OP_GET_JOBS) return HTTP_STATUS_CONTINUE;
  if (OneOf(kOwnerJobOps, op)) {
    pappl_job_t* job = papplClientGetJob(client);
    const char* owner = job != nullptr ? papplJobGetUsername(job) : nullptr;
    const char* user = papplClientGetUsername(client);
    if (owner == nullptr || (user != nullptr && strcmp(owner, user) == 0)) return HTTP_STATUS_CONTINUE;
  }
  return HTTP_STATUS_FORBIDDEN;
}

void PrinterApp::EventCallback(pappl_system_t*, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event,
                               void* appData) {
  PrinterApp* app = static_cast<PrinterApp*>(appData);
  if (job == nullptr || printer == nullptr) return;
  if (event & PAPPL_EVENT_JOB_CREATED) app->store_.AdoptPending(papplPrinterGetID(printer), papplJobGetID(job));
  if (event & PAPPL_EVENT_JOB_COMPLETED) app->store_.Drop(papplPrinterGetID(printer), papplJobGetID(job));
}

bool PrinterApp::PrintDocument(pappl_job_t* job, pappl_device_t* device, void* appData) {
  PrinterApp* app = static_cast<PrinterApp*>(appData);
  const int input = open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    papplJobSetMessage(job, "cannot open the job's document: %s", strerror(errno));
    return false;
  }
  const bool ok = app->RunJob(job, device, papplJobGetFormat(job), input);
  close(input);
  return ok;
}

// The environment cupsd gives its filters, for the job's converters and jobfilter.
std::vector<std::string> FilterEnvironment(const AppConfig& config, const Model& model, const std::string& folder,
                                           const char* format, const char* printerName) {
  std::vector<std::string> environment = {
      "PATH=" + config.cupsFilterDir + ":/usr/bin:/bin",
      "PPD=" + model.ppdPath,
      "TMPDIR=" + folder,
      std::string("CONTENT_TYPE=") + format,
      std::string("FINAL_CONTENT_TYPE=") + kFinalContentType,
      std::string("PRINTER=") + printerName,
      "CUPS_DATADIR=" + config.cupsDataDir,
      "CUPS_SERVERBIN=" + config.cupsFilterDir.substr(0, config.cupsFilterDir.find_last_of('/')),
      "CHARSET=utf-8",
      "LANG=C",
      // Not "CUPS/...": jobfilter would ask a scheduler for queue defaults that this app does not have.
      "SOFTWARE=zentro-printer-app",
  };
  // An instrumented build's filters report and fail the same way here as under cupsd.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

bool PrinterApp::RunJob(pappl_job_t* job, pappl_device_t* device, const char* format, int input) {
  PrinterApp* app = this;
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const int printerId = papplPrinterGetID(printer);
  const int jobId = papplJobGetID(job);
  PrivateValues privateValues;
  const bool havePrivate = app->store_.Take(printerId, jobId, privateValues);
  auto fail = [&](const std::string& message) {
    privateValues.Clear();
    papplJobSetMessage(job, "%s", message.c_str());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    return false;
  };
  if (app->store_.Unscreened(printerId, jobId)) return fail(kUnscreenedMessage);

  const char* driver = papplPrinterGetDriverName(printer);
  const Model* model = app->FindModel(driver != nullptr ? driver : "");
  if (model == nullptr) return fail(std::string("no model ") + (driver != nullptr ? driver : "") + " for the printer");
  const FormatRoute* route = FindFormatRoute(format);
  if (route == nullptr) return fail(std::string("documents of type ") + format + " are not printed");

  // A job that had private values which this process does not hold (taken before a restart)
  // would print without them, perhaps in the open: it is not printed.
  if (papplJobGetAttribute(job, kPrivateValuesAttr) != nullptr && !havePrivate) {
    return fail("the job's passwords and account IDs were lost when the service restarted: send the job again");
  }
  // Private values that reached the job's attributes would be readable by every client: such a
  // job is not printed.
  for (const char* name : kStandardPrivateNames) {
    if (papplJobGetAttribute(job, name) != nullptr) {
      return fail(std::string(name) + " came as a job attribute, which other users can read: send it over IPP");
    }
  }
  for (const std::string& name : app->PrivateNames()) {
    if (papplJobGetAttribute(job, name.c_str()) != nullptr) {
      return fail(name + " came as a job attribute, which other users can read: send it over IPP");
    }
  }

  // Our attributes: the job's value, else the printer's default (PAPPL applies neither).
  std::map<std::string, std::string> values;
  ipp_t* driverAttrs = papplPrinterGetDriverAttributes(printer);
  for (const VendorOption& option : model->options) {
    if (option.kind == ValueKind::kSecret) continue;
    std::string value;
    if (AttrValue(papplJobGetAttribute(job, option.ippName.c_str()), value) ||
        AttrValue(ippFindAttribute(driverAttrs, (option.ippName + "-default").c_str(), IPP_TAG_ZERO), value)) {
      values[option.ippName] = value;
    }
  }
  ippDelete(driverAttrs);

  pappl_pr_options_t* printOptions = papplJobCreatePrintOptions(job, 0, model->color);
  std::string pageSize;
  int copies = 1;
  if (printOptions != nullptr) {
    for (size_t i = 0; i < model->media.size(); ++i) {
      if (model->media[i] == printOptions->media.size_name) pageSize = model->mediaChoices[i];
    }
    copies = printOptions->copies > 0 ? printOptions->copies : 1;
    papplJobDeletePrintOptions(printOptions);
  }

  JobOptionSet options;
  std::string error;
  if (!ComposeJobOptions(*model, values, privateValues, pageSize, options, error)) return fail(error);
  privateValues.Clear();
  AppendOption(options.prefilter, kRendererOption, kRenderer);

  uid_t uid = 0;
  gid_t gid = 0;
  if (geteuid() == 0) {
    if (struct passwd* pw = getpwnam(app->config_.filterUser.c_str())) {
      uid = pw->pw_uid;
      gid = pw->pw_gid;
    }
  }
  std::string folder;
  if (!MakeJobFolder(app->SpoolDirectory(), jobId, uid, gid, folder)) {
    return fail(std::string("cannot make the job's temporary folder: ") + strerror(errno));
  }
  ChainJob chain;
  for (const char* program : route->converters) {
    if (program != nullptr) chain.programs.push_back(app->config_.cupsFilterDir + "/" + program);
  }
  chain.programs.push_back(app->config_.jobfilter);
  chain.jobId = std::to_string(jobId);
  const char* user = papplJobGetUsername(job);
  chain.user = user != nullptr ? user : "guest";
  const char* name = papplJobGetName(job);
  chain.title = name != nullptr ? name : "";
  chain.copies = std::to_string(copies);
  chain.prefilterOptions = options.prefilter;
  chain.filterOptions = std::move(options.filter);
  chain.inputFd = input;
  chain.uid = uid;
  chain.gid = gid;
  chain.environment = FilterEnvironment(app->config_, *model, folder, format, papplPrinterGetName(printer));

  ChainCallbacks callbacks;
  callbacks.write = [device](const char* data, size_t size) {
    return papplDeviceWrite(device, data, size) == static_cast<ssize_t>(size);
  };
  callbacks.pages = [job](int impressions) { papplJobSetImpressionsCompleted(job, impressions); };
  callbacks.log = [job](const std::string& program, const std::string& line) {
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "%s: %s", program.c_str(), line.c_str());
  };
  callbacks.canceled = [job]() { return papplJobIsCanceled(job); };
  const ChainResult result = RunFilterChain(chain, callbacks);
  volatile char* wipe = chain.filterOptions.data();
  for (size_t i = 0; i < chain.filterOptions.size(); ++i) wipe[i] = '\0';
  papplDeviceFlush(device);
  RemoveFolder(folder);
  if (result.canceled) return true;
  if (!result.ok) return fail(result.error);
  return true;
}

int ZentroPrinterAppMain(int argc, char* argv[]) {
  AppConfig config;
  config.ppdDirectory = Getenv("ZENTRO_PPD_DIR", ZPA_PPD_DIR);
  config.cupsFilterDir = Getenv("ZENTRO_CUPS_FILTER_DIR", ZPA_CUPS_FILTER_DIR);
  config.jobfilter = Getenv("ZENTRO_JOBFILTER", ZPA_JOBFILTER);
  config.cupsDataDir = ZPA_CUPS_DATA_DIR;
  PrinterApp app(std::move(config));
  return app.Main(argc, argv);
}

}  // namespace zpa
