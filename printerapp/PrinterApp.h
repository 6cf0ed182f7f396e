// zentro-printer-app: an IPP Everywhere printer (PAPPL) for each printer of our models. Each job
// goes through CUPS's converters into PostScript and through jobfilter, as under CUPS, to the
// printer's device.
#pragma once

#include <pappl/pappl.h>

#include <set>
#include <string>
#include <vector>

#include "ModelCatalog.h"
#include "PrivateStore.h"

namespace zpa {

struct AppConfig {
  std::string ppdDirectory;       // the models' PPDs
  std::string cupsFilterDir;      // CUPS's filters (pstops, pdftopdf, pdftops, texttopdf, imagetopdf)
  std::string jobfilter;          // the jobfilter program
  std::string cupsDataDir;        // CUPS's data folder, for the converters
  std::string filterUser = "lp";  // the filters' user when the service runs as root
};

// Where the document of each format goes before jobfilter, as cupsd chooses for our PPDs.
struct FormatRoute {
  const char* format;
  const char* converters[4];  // programs of CUPS's filter folder, in order, then jobfilter
  bool streamed;              // raster: PAPPL hands it to the raster callbacks, page by page
};
const FormatRoute* FindFormatRoute(const char* format);

// The first private attribute among the -o options of a `submit` command line, or "": PAPPL's
// submit drops job-password and our secrets, and so would print a held job in the open.
std::string RefusedSubmitOption(int argc, char* argv[], const std::set<std::string>& privateNames);

class PrinterApp {
 public:
  explicit PrinterApp(AppConfig config);
  // Runs papplMainloop with the models' drivers (server, add, delete, drivers, submit, ...).
  int Main(int argc, char* argv[]);

  const Model* FindModel(const std::string& driverName) const;
  const std::vector<Model>& Models() const { return models_; }
  const AppConfig& Config() const { return config_; }
  PrivateStore& Store() { return store_; }
  const std::set<std::string>& PrivateNames() const { return privateNames_; }
  const std::string& SpoolDirectory() const { return spoolDirectory_; }

  // PAPPL's callbacks (data is the PrinterApp).
  static bool DriverCallback(pappl_system_t* system, const char* driverName, const char* deviceUri,
                             const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attrs, void* app);
  static pappl_system_t* SystemCallback(int numOptions, cups_option_t* options, void* app);
  static http_status_t AuthCallback(pappl_client_t* client, const char* group, gid_t groupId, void* app);
  static void EventCallback(pappl_system_t* system, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event,
                            void* app);
  static bool PrintDocument(pappl_job_t* job, pappl_device_t* device, void* app);
  // One document of the job (its bytes in input) through the converters of its format and jobfilter.
  bool RunJob(pappl_job_t* job, pappl_device_t* device, const char* format, int input);

  // The printer's model and this app, for the raster callbacks (the driver's extension data).
  struct DriverContext {
    PrinterApp* app;
    const Model* model;
  };

 private:
  AppConfig config_;
  std::vector<Model> models_;
  std::vector<pappl_pr_driver_t> drivers_;
  std::vector<DriverContext> contexts_;
  std::set<std::string> privateNames_;
  std::string spoolDirectory_;
  std::string stateFile_;
  std::string footer_;
  bool serving_ = false;  // the sub-command runs the service (others only make a system to ask it)
  PrivateStore store_;
};

// The program: the configuration from the build and the environment, then PrinterApp::Main.
int ZentroPrinterAppMain(int argc, char* argv[]);

}  // namespace zpa
