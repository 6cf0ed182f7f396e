// printdialog: the print dialog for a terminal. It loads every plug-in bundle of a folder into
// this one process, asks each for its print-dialog panels, restores them, applies scripted user
// actions, saves every panel as the dialog does on Print, and prints the resulting settings,
// the panels' summaries, or a file through CUPS.
#include <PrintDialog/PDEPluginInterface.h>
#include <zplat/Identity.h>
#include <zplat/Preferences.h>
#include <zplat/UIDriver.h>
#include <zplat/PDEPluginInterface.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Arguments.h"

namespace {

using printdialog::Arguments;

struct Panel {
  Ref<PDEPanel> panel;
  std::string name, kind;
};

void warn(const std::string& text) { fprintf(stderr, "printdialog: %s\n", text.c_str()); }

std::string text(NSString* s) { return s ? s->utf8() : std::string(); }

// Every *.plugin folder of dir, in name order.
bool listBundles(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 7 && n.compare(n.size() - 7, 7, ".plugin") == 0 && n[0] != '.') out.push_back(dir + "/" + n);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return true;
}

Panel* findPanel(std::vector<Panel>& panels, const std::string& which) {
  for (Panel& p : panels)
    if (p.kind == which || p.name == which) return &p;
  return nullptr;
}

std::string valueText(NSObject* v) {
  if (!v) return std::string();
  if (auto* s = ns_cast<NSString>(v)) return s->utf8();
  return v->description()->utf8();
}

// The file to print must be there and readable before a job is created, as lp checks.
bool checkPrintFile(const std::string& path, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    why = strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  if (!ok) why = "not a regular file";
  return ok;
}

struct termios savedTerminal;
void restoreTerminal(int sig) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  signal(sig, SIG_DFL);
  raise(sig);
}

// One line of standard input for the field id; on a terminal it is asked for and not echoed.
bool readFieldText(const std::string& id, std::string& out) {
  bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
  if (terminal) {
    // Echo goes off before the prompt shows, so nothing typed after the prompt is ever echoed.
    struct termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGTSTP}) signal(sig, restoreTerminal);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    fprintf(stderr, "printdialog: text for the field \"%s\": ", id.c_str());
    fflush(stderr);
  }
  char* line = nullptr;
  size_t size = 0;
  ssize_t n = getline(&line, &size, stdin);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGTSTP}) signal(sig, SIG_DFL);
    fputc('\n', stderr);
  }
  bool ok = n >= 0;
  if (ok) {
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    out.assign(line, static_cast<size_t>(n));
  }
  if (line) {
    explicit_bzero(line, size);
    free(line);
  }
  return ok;
}

// The options a queue's destination carries that are the user's or the server's defaults
// (lpoptions, printer defaults), without the printer's description attributes.
bool savedOption(const char* name) {
  constexpr const char* kDescription[] = {"printer-", "device-uri", "marker-", "auth-info-required", "member-uris"};
  for (const char* prefix : kDescription)
    if (strncmp(name, prefix, strlen(prefix)) == 0) return false;
  return true;
}

// The installed plug-in folder, found from where this program is, so that an install under any
// prefix finds its own plug-ins; the configured folder when /proc/self/exe cannot be read.
std::string defaultPluginDir() {
  const std::string relative = ZT_PLUGINS_FROM_BIN;
  if (!relative.empty() && relative[0] == '/') return relative;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ZT_PLUGIN_FULL_DIR;
  std::string dir(self, static_cast<size_t>(n));
  dir.resize(dir.rfind('/') + 1);
  return std::filesystem::path(dir + relative).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string pluginDir = defaultPluginDir();
  Arguments args;
  std::string error;
  if (printdialog::parseArguments(std::vector<std::string>(argv + 1, argv + argc), pluginDir, args, error) != 0) {
    warn(error);
    fputs(printdialog::shortUsage().c_str(), stderr);
    fputs("Try 'printdialog --help' for more information.\n", stderr);
    return 2;
  }
  if (args.stop == Arguments::Stop::Help) {
    fputs(printdialog::usage(pluginDir).c_str(), stdout);
    return 0;
  }
  if (args.stop == Arguments::Stop::Version) {
    printf("printdialog (%s) %s\n", ZT_PRODUCT, ZT_VERSION);
    return 0;
  }
  if (args.output == Arguments::Output::Print && !checkPrintFile(args.printFile, error)) {
    warn("cannot print " + args.printFile + ": " + error);
    return 1;
  }
  for (size_t index : args.typedFromInput) {
    zplat::UIAction& a = args.actions[index];
    if (!readFieldText(a.target, a.value)) {
      warn("no text for the field \"" + a.target + "\" on standard input");
      return 1;
    }
  }
  using A = zplat::UIAction;
  // What the panels store (Save as Defaults) is written only when the whole run succeeds.
  zplat::holdPreferenceWrites();

  // The printer, its saved options and its PPD.
  std::string ppdPath = args.ppdFile, tempPPD;
  cups_dest_t* dest = nullptr;
  if (!args.queue.empty()) {
    dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, args.queue.c_str(), args.instance.empty() ? nullptr : args.instance.c_str());
    if (!dest) {
      warn("no printer " + args.queue + (args.instance.empty() ? "" : "/" + args.instance) + ": " + cupsLastErrorString());
      return 1;
    }
    if (const char* p = cupsGetPPD2(CUPS_HTTP_DEFAULT, args.queue.c_str())) ppdPath = tempPPD = p;
    // else a queue without a PPD: the panels get none
  }
  ppd_file_t* ppd = nullptr;
  if (!ppdPath.empty()) {
    ppd = ppdOpenFile(ppdPath.c_str());
    if (!ppd) {
      int line = 0;
      ppd_status_t st = ppdLastError(&line);
      warn("cannot read the PPD " + ppdPath + ": " + ppdErrorString(st) + " (line " + std::to_string(line) + ")");
      if (!tempPPD.empty()) unlink(tempPPD.c_str());
      if (dest) cupsFreeDests(1, dest);
      return 1;
    }
    ppdMarkDefaults(ppd);
  }
  std::string id = !args.queue.empty() ? args.queue : !args.printerName.empty() ? args.printerName : [&] {
    std::string base = args.ppdFile.substr(args.ppdFile.rfind('/') + 1);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".ppd") == 0) base.resize(base.size() - 4);
    return base;
  }();

  Ref<zplat::HostCallback> host(new zplat::HostCallback());
  host->printer = zplat::PMPrinterCreate(NSString::stringWithUTF8(id), ppd, ppdPath);
  auto setOption = [&](const char* name, const char* value) {
    PMPrintSettingsSetValue(host->settings, NSString::stringWithUTF8(name), NSString::stringWithUTF8(value), false);
  };
  // As lp does: the destination's saved options first, then the command line's.
  if (dest) {
    std::vector<cups_option_t*> saved;
    for (int k = 0; k < dest->num_options; ++k)
      if (savedOption(dest->options[k].name)) saved.push_back(&dest->options[k]);
    std::vector<cups_option_t> marks;
    for (cups_option_t* o : saved) marks.push_back(*o);
    if (ppd) cupsMarkOptions(ppd, static_cast<int>(marks.size()), marks.data());
    for (cups_option_t* o : saved) setOption(o->name, o->value);
  }
  for (const std::string& o : args.optionArgs) {
    cups_option_t* opts = nullptr;
    int n = cupsParseOptions(o.c_str(), 0, &opts);
    if (ppd) cupsMarkOptions(ppd, n, opts);
    for (cups_option_t* opt : printdialog::inWrittenOrder(o, n, opts)) setOption(opt->name, opt->value);
    cupsFreeOptions(n, opts);
  }
  if (dest) cupsFreeDests(1, dest);
  int status = 0;
  {
    std::vector<std::string> bundles;
    if (!listBundles(args.pluginDir, bundles)) {
      warn("cannot read the plug-in folder " + args.pluginDir);
      status = 1;
    }
    std::vector<Panel> panels;
    for (const std::string& b : bundles) {
      std::vector<Ref<PDEPanel>> found;
      std::string why;
      if (!zplat::loadPrintDialogPanels(b, host, found, &why)) warn(why);
      for (auto& p : found) panels.push_back(Panel{p, text(p->panelName()), text(p->panelKind())});
    }
    for (Panel& p : panels) {
      NSError* error = nullptr;
      if (!p.panel->restoreValuesAndReturnError(&error)) warn("the panel \"" + p.name + "\" could not restore its values");
      if (error) error->release();
    }

    // The user's actions: the first that cannot be done ends them.
    zplat::UIScript script;
    script.actions = std::move(args.actions);
    script.stopAtProblem = true;
    Panel* shown = nullptr;
    script.report = [](const std::string& t) { warn(t); };
    script.output = [](const std::string& t) { fputs(t.c_str(), stdout); fflush(stdout); };
    auto drawPanel = [](const Panel& p, NSView* view) {
      printf("panel \"%s\" (%s)\n%s", p.name.c_str(), p.kind.c_str(), zplat::drawView(view, 1).c_str());
      fflush(stdout);
    };
    script.custom = [&](const A& a, NSView*& root) {
      if (a.target == "draw") {
        if (NSWindow* dialog = NSApp->modalWindow()) fputs(zplat::drawWindow(dialog).c_str(), stdout);
        else if (shown && root) drawPanel(*shown, root);
        else script.problem("no panel is shown to draw (--show or --panel first)");
        fflush(stdout);
        return;
      }
      if (a.target == "help") {
        if (!shown) return script.problem("no panel is shown for the help button (--show or --panel first)");
        if (shown->panel->shouldShowHelp()) printf("the print dialog's own help (%s)\n", shown->name.c_str());
        return;
      }
      Panel* p = findPanel(panels, a.value);
      if (!p) return script.problem("no panel \"" + a.value + "\" (--list names them)");
      if (shown && shown != p && !shown->panel->shouldHide()) return script.problem("the panel \"" + shown->name + "\" cannot be left now");
      NSView* view = p->panel->panelView();
      if (!view) return script.problem("the panel \"" + p->name + "\" has no view");
      if (shown != p) p->panel->willShow();  // a panel already shown stays as the user left it
      shown = p;
      root = view;
      if (a.target == "show") drawPanel(*p, view);
    };
    if (status == 0) script.run(nullptr);
    if (script.problems()) status = 1;

    if (status == 0 && args.output == Arguments::Output::List) {
      // The controls as the actions left them; nothing is saved.
      for (Panel& p : panels) {
        NSView* view = p.panel->panelView();
        if (view && &p != shown) p.panel->willShow();
        printf("panel \"%s\" (%s)\n%s", p.name.c_str(), p.kind.c_str(), view ? zplat::listControls(view, 1).c_str() : "");
      }
      panels.clear();
    }

    // Print: every panel may stop it, then every panel saves.
    for (Panel& p : panels) {
      if (status != 0) break;
      size_t alerts = zplat::alertCount();
      NSError* error = nullptr;
      bool ok = p.panel->shouldPrint() && p.panel->saveValuesAndReturnError(&error);
      if (!ok) {
        if (zplat::alertCount() == alerts) warn("the panel \"" + p.name + "\" refused to print");
        status = 1;
      }
      if (error) error->release();
    }

    if (status == 0 && args.output != Arguments::Output::List) {
      for (const zplat::UnwrittenPreferences& failed : zplat::writeHeldPreferences()) {
        // The all-users defaults are the administrators' to store: a user outside their group
        // still gets their own defaults, and is told what was left as it was.
        if (failed.allUsers && !zplat::inAdministratorsGroup()) {
          warn("the all-users defaults in " + failed.file + " were left as they were: only members of the group \"" +
               zplat::administratorGroup() + "\" can store them");
          continue;
        }
        warn("cannot store the defaults in " + failed.file + ": " + failed.reason);
        status = 1;
      }
    }

    if (status == 0 && args.output == Arguments::Output::Options) {
      for (const auto& [k, v] : zplat::PMPrintSettingsEntries(host->settings)) printf("%s=%s\n", k.c_str(), v.c_str());
    } else if (status == 0 && args.output == Arguments::Output::Summary) {
      for (Panel& p : panels) {
        Ref<NSDictionary> info = p.panel->summaryInfo();
        if (!info) continue;
        printf("%s\n", p.name.c_str());
        if (auto* order = ns_cast<NSArray>(info->objectForKey(SUMMARY_DISPLAY_ORDER)))
          for (NSObject* t : *order) printf("  %s: %s\n", valueText(t).c_str(), valueText(info->objectForKey(ns_cast<NSString>(t))).c_str());
      }
    } else if (status == 0 && args.output == Arguments::Output::Print) {
      cups_option_t* opts = nullptr;
      int n = zplat::PMPrintSettingsCopyCUPSOptions(host->settings, 0, &opts);
      std::string jobTitle = !args.title.empty() ? args.title : args.printFile.substr(args.printFile.rfind('/') + 1);
      int job = cupsPrintFile(args.queue.c_str(), args.printFile.c_str(), jobTitle.c_str(), n, opts);
      cupsFreeOptions(n, opts);
      if (job <= 0) {
        warn("cannot print " + args.printFile + ": " + cupsLastErrorString());
        status = 1;
      } else {
        printf("request id is %s-%d (1 file(s))\n", args.queue.c_str(), job);
      }
    }
  }
  host = nullptr;  // closes the PPD once the panels are gone
  fflush(stdout);
  if (!tempPPD.empty()) unlink(tempPPD.c_str());
  return status;
}
