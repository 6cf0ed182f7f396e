// The steps of one print-dialog run.
#include "PrintDialog.h"

#include <zplat/Identity.h>
#include <zplat/Preferences.h>
#include <zplat/UIDriver.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "InitialSettings.h"

namespace printdialog {

namespace {

std::string text(NSString* s) { return s ? s->utf8() : std::string(); }

// A null object gives an empty string, so writeSummary can pass the result of a lookup that found
// nothing. Strings are taken as they are, other objects through their description.
std::string valueText(NSObject* v) {
  if (!v) return std::string();
  if (auto* s = ns_cast<NSString>(v)) return s->utf8();
  return v->description()->utf8();
}

// Every *.plugin folder of dir, in name order.
bool listBundles(const std::string& dir, std::vector<std::string>& out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // ".plugin" is 7 characters, so the size test asks for at least one more before it: "a.plugin"
    // passes and a bare ".plugin" does not. Hidden entries are skipped as well.
    if (n.size() > 7 && n.compare(n.size() - 7, 7, ".plugin") == 0 && n[0] != '.') out.push_back(dir + "/" + n);
  }
  closedir(d);
  // readdir promises no order. Sorting fixes the order in which panels load, save and print their
  // summaries, and which one findPanel meets first.
  std::sort(out.begin(), out.end());
  return true;
}

// The file to print must be there and readable before a job is created, as lp checks.
bool checkPrintFile(const std::string& path, std::string& why) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
  // terminal device from becoming the controlling terminal. The fstat below then turns both down,
  // looking at the very file that was opened.
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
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

// The options a queue's destination carries that are the user's or the server's defaults
// (lpoptions, printer defaults), without the printer's description attributes.
bool savedOption(const char* name) {
  // These are compared as prefixes, so "marker-" covers marker-levels and marker-colors alike.
  constexpr const char* kDescription[] = {"printer-", "device-uri", "marker-", "auth-info-required", "member-uris"};
  for (const char* prefix : kDescription)
    if (strncmp(name, prefix, strlen(prefix)) == 0) return false;
  return true;
}

}  // namespace

// Makes a key or value fit on one output line and still be read back without doubt. The backslash
// itself is doubled, so a real newline comes out as \n while a typed backslash followed by n comes
// out as \\n.
std::string escapedSetting(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the c < 0x20 test
    // below. As unsigned it is copied unchanged.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else out += ch;
  }
  return out;
}

// An absolute ZT_PLUGINS_FROM_BIN is used as it is. A relative one is resolved from the folder of
// the running executable, so a moved installation finds its own plug-ins: ../lib/x beside
// /opt/bin/tool gives /opt/lib/x.
std::string defaultPluginDir() {
  const std::string relative = ZT_PLUGINS_FROM_BIN;
  if (!relative.empty() && relative[0] == '/') return relative;
  char self[4096];
  // readlink adds no terminating NUL, which is why the string below is built from the returned
  // length. Without a readable /proc the full configured folder is used.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ZT_PLUGIN_FULL_DIR;
  std::string dir(self, static_cast<size_t>(n));
  dir.resize(dir.rfind('/') + 1);
  return std::filesystem::path(dir + relative).lexically_normal().string();
}

PrintDialog::PrintDialog(Arguments args, Streams streams) : args_(std::move(args)), io_(streams) {}

// The order matters: shown_ points into panels_, and host_ must outlast the panels. tempPPD_ is
// set only for the copy that cupsGetPPD2 made, so a PPD file named by the user is not deleted.
PrintDialog::~PrintDialog() {
  panels_.clear();
  shown_ = nullptr;
  host_ = nullptr;  // closes the PPD once the panels are gone
  if (dest_) cupsFreeDests(1, dest_);
  if (!tempPPD_.empty()) unlink(tempPPD_.c_str());
}

void PrintDialog::warn(const std::string& line) const { fprintf(io_.err, "printdialog: %s\n", line.c_str()); }

// Runs the steps in the order they depend on each other and turns the first failure into exit
// status 1. Input is checked before the printer is looked up, and options are applied before the
// panels load, because the panels restore their values from those settings.
int PrintDialog::run() {
  if (!readInput()) return 1;
  // What the panels store (Save as Defaults) is written only when the whole run succeeds.
  zplat::holdPreferenceWrites();
  if (!openPrinter()) return 1;
  applyOptions();
  bool ok = loadPanels() && runScript();
  if (ok && args_.output == Arguments::Output::List) {
    listPanels();
  } else {
    // Each step runs only if the one before it succeeded: a panel that refuses leaves the defaults
    // unwritten, and defaults that cannot be stored mean no options are printed and no job is
    // created.
    ok = ok && savePanels() && storeDefaults() && emit();
  }
  fflush(io_.out);
  return ok ? 0 : 1;
}

bool PrintDialog::readInput() {
  std::string why;
  if (args_.output == Arguments::Output::Print && !checkPrintFile(args_.printFile, why)) {
    warn("cannot print " + args_.printFile + ": " + why);
    return false;
  }
  // The text replaces the "-" in the action itself, so this must happen before runScript moves the
  // actions away.
  for (size_t index : args_.typedFromInput) {
    zplat::UIAction& a = args_.actions[index];
    if (!readFieldText(io_.in, io_.err, a.target, a.value, why)) {
      warn(why);
      return false;
    }
  }
  return true;
}

bool PrintDialog::openPrinter() {
  ppdPath_ = args_.ppdFile;
  if (!args_.queue.empty()) {
    const char* instance = args_.instance.empty() ? nullptr : args_.instance.c_str();
    dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, args_.queue.c_str(), instance);
    if (!dest_) {
      warn("no printer " + args_.queue + (instance ? "/" + args_.instance : "") + ": " + cupsLastErrorString());
      return false;
    }
    // cupsGetPPD2 returns a pointer to a buffer of its own, so the name is copied at once. The
    // queue's PPD takes the place of one given as a file, and tempPPD_ notes that the destructor
    // has to unlink it.
    if (const char* p = cupsGetPPD2(CUPS_HTTP_DEFAULT, args_.queue.c_str())) ppdPath_ = tempPPD_ = p;
    // else a queue without a PPD: the panels get none
  }
  ppd_file_t* ppd = nullptr;
  if (!ppdPath_.empty()) {
    ppd = ppdOpenFile(ppdPath_.c_str());
    if (!ppd) {
      int line = 0;
      ppd_status_t st = ppdLastError(&line);
      warn("cannot read the PPD " + ppdPath_ + ": " + ppdErrorString(st) + " (line " + std::to_string(line) + ")");
      return false;
    }
    // The defaults go in first, so that the options marked by applyOptions replace them.
    ppdMarkDefaults(ppd);
  }
  std::string id = !args_.queue.empty() ? args_.queue : args_.printerName;
  if (id.empty()) {
    // With neither a queue nor a printer name, the PPD's file name serves: "/tmp/Model5.ppd" gives
    // "Model5". Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is taken.
    id = args_.ppdFile.substr(args_.ppdFile.rfind('/') + 1);
    if (id.size() > 4 && id.compare(id.size() - 4, 4, ".ppd") == 0) id.resize(id.size() - 4);
  }
  host_ = new zplat::HostCallback();
  host_->printer = zplat::PMPrinterCreate(NSString::stringWithUTF8(id), ppd, ppdPath_);
  return true;
}

void PrintDialog::setOption(const char* name, const char* value) {
  PMPrintSettingsSetValue(host_->settings, NSString::stringWithUTF8(name), NSString::stringWithUTF8(value), false);
}

// Fills the settings in layers, later ones over earlier: saved options, each -o argument, then the
// panel keys derived from both. The PPD is marked in the same order, because the last step reads
// the marked choices as well as the written list.
void PrintDialog::applyOptions() {
  ppd_file_t* ppd = host_->ppdFile();
  // As lp does: the destination's saved options first, then the command line's.
  std::vector<cups_option_t> given;
  if (dest_) {
    // Only the pointers are copied here; the strings stay owned by dest_, which lives until the
    // destructor.
    for (int k = 0; k < dest_->num_options; ++k)
      if (savedOption(dest_->options[k].name)) given.push_back(dest_->options[k]);
    if (ppd) cupsMarkOptions(ppd, static_cast<int>(given.size()), given.data());
    for (const cups_option_t& o : given) setOption(o.name, o.value);
  }
  std::vector<std::pair<std::string, std::string>> written(given.size());
  for (size_t k = 0; k < given.size(); ++k) written[k] = {given[k].name, given[k].value};
  for (const std::string& o : args_.optionArgs) {
    cups_option_t* opts = nullptr;
    // Each -o gets a fresh list, so a repeated name is not merged with an earlier one: -o a=1 -o
    // a=2 puts both in written, and the later value counts.
    int n = cupsParseOptions(o.c_str(), 0, &opts);
    if (ppd) cupsMarkOptions(ppd, n, opts);
    for (cups_option_t* opt : inWrittenOrder(o, n, opts)) {
      setOption(opt->name, opt->value);
      // Copied as strings, because cupsFreeOptions below releases the ones opt points to.
      written.emplace_back(opt->name, opt->value);
    }
    cupsFreeOptions(n, opts);
  }
  // Hold and accounting asked for with our PPD options or the standard attributes start the
  // panels as if the panels had set them.
  std::vector<std::string> problems;
  for (const auto& [name, value] : PanelSettingsFromOptions(written, ppd, cupsUser(), &problems)) {
    setOption(name.c_str(), value.c_str());
  }
  for (const std::string& problem : problems) warn(problem);
}

// Only an unreadable folder ends the run. A bundle that fails to load, or a panel that cannot
// restore its values, is reported and the rest carry on. Panels must not be added later, since
// shown_ and findPanel hold pointers into panels_.
bool PrintDialog::loadPanels() {
  std::vector<std::string> bundles;
  if (!listBundles(args_.pluginDir, bundles)) {
    warn("cannot read the plug-in folder " + args_.pluginDir);
    return false;
  }
  for (const std::string& b : bundles) {
    std::vector<Ref<PDEPanel>> found;
    std::string why;
    if (!zplat::loadPrintDialogPanels(b, host_, found, &why)) warn(why);
    for (auto& p : found) panels_.push_back(Panel{p, text(p->panelName()), text(p->panelKind())});
  }
  for (Panel& p : panels_) {
    NSError* error = nullptr;
    if (!p.panel->restoreValuesAndReturnError(&error))
      warn("the panel \"" + p.name + "\" could not restore its values");
    if (error) error->release();
  }
  return true;
}

// Returns the first panel in load order whose kind or name matches, so an earlier panel's name
// wins over a later panel's kind. Null when there is none.
PrintDialog::Panel* PrintDialog::findPanel(const std::string& which) {
  for (Panel& p : panels_)
    if (p.kind == which || p.name == which) return &p;
  return nullptr;
}

void PrintDialog::drawPanel(const Panel& p, NSView* view) const {
  fprintf(io_.out, "panel \"%s\" (%s)\n%s", p.name.c_str(), p.kind.c_str(), zplat::drawView(view, 1).c_str());
  fflush(io_.out);
}

// --show and --panel: the panel shown before is asked to leave, and saves what was done in it
// (as the dialog does when another panel is chosen), so that showing it again keeps the edits.
void PrintDialog::showPanel(const zplat::UIAction& a, NSView*& root, zplat::UIScript& script) {
  Panel* p = findPanel(a.value);
  if (!p) return script.problem("no panel \"" + a.value + "\" (--list names them)");
  if (shown_ && shown_ != p) {
    if (!shown_->panel->shouldHide()) return script.problem("the panel \"" + shown_->name + "\" cannot be left now");
    // A panel may explain its refusal with an alert of its own. If the count has not changed after
    // the failed save, nothing was shown, and the message says the values could not be saved;
    // otherwise it says the panel refused to be left.
    size_t alerts = zplat::alertCount();
    NSError* error = nullptr;
    const bool saved = shown_->panel->saveValuesAndReturnError(&error);
    if (error) error->release();
    if (!saved && zplat::alertCount() == alerts)
      return script.problem("the panel \"" + shown_->name + "\" could not save its values");
    if (!saved) return script.problem("the panel \"" + shown_->name + "\" refused to be left");
  }
  NSView* view = p->panel->panelView();
  if (!view) return script.problem("the panel \"" + p->name + "\" has no view");
  if (shown_ != p) p->panel->willShow();  // a panel already shown stays as the user left it
  shown_ = p;
  // root is the script's own reference, so the actions that follow work on this panel's view.
  root = view;
  if (a.target == "show") drawPanel(*p, view);
}

bool PrintDialog::runScript() {
  // The user's actions: the first that cannot be done ends them.
  zplat::UIScript script;
  // Moved, not copied: args_.actions must not be used after this.
  script.actions = std::move(args_.actions);
  script.stopAtProblem = true;
  script.report = [this](const std::string& t) { warn(t); };
  script.output = [this](const std::string& t) {
    fputs(t.c_str(), io_.out);
    fflush(io_.out);
  };
  // Handles the actions that concern whole panels: "draw", "help", and every other target as a
  // change of panel.
  script.custom = [&](const zplat::UIAction& a, NSView*& root) {
    if (a.target == "draw") {
      // A modal window that is up is drawn in place of the panel.
      if (NSWindow* dialog = NSApp->modalWindow()) fputs(zplat::drawWindow(dialog).c_str(), io_.out);
      else if (shown_ && root) drawPanel(*shown_, root);
      else script.problem("no panel is shown to draw (--show or --panel first)");
      fflush(io_.out);
    } else if (a.target == "help") {
      if (!shown_) return script.problem("no panel is shown for the help button (--show or --panel first)");
      // A true answer means the panel leaves help to the dialog, which is noted in the output; on
      // false nothing is printed here.
      if (shown_->panel->shouldShowHelp()) fprintf(io_.out, "the print dialog's own help (%s)\n", shown_->name.c_str());
    } else {
      showPanel(a, root, script);
    }
  };
  script.run(nullptr);
  return script.problems() == 0;
}

void PrintDialog::listPanels() {
  // The controls as the actions left them; nothing is saved.
  for (Panel& p : panels_) {
    NSView* view = p.panel->panelView();
    // The panel on show has had its willShow already, and a second one could undo what the actions
    // left in it.
    if (view && &p != shown_) p.panel->willShow();
    fprintf(io_.out, "panel \"%s\" (%s)\n%s", p.name.c_str(), p.kind.c_str(),
            view ? zplat::listControls(view, 1).c_str() : "");
  }
}

// Asks each panel in turn whether printing may go on and has it save its values; the first refusal
// ends the loop. A warning is added only when the panel raised no alert itself.
bool PrintDialog::savePanels() {
  for (Panel& p : panels_) {
    size_t alerts = zplat::alertCount();
    NSError* error = nullptr;
    bool ok = p.panel->shouldPrint() && p.panel->saveValuesAndReturnError(&error);
    if (error) error->release();
    if (!ok) {
      if (zplat::alertCount() == alerts) warn("the panel \"" + p.name + "\" refused to print");
      return false;
    }
  }
  return true;
}

bool PrintDialog::storeDefaults() {
  bool ok = true;
  for (const zplat::UnwrittenPreferences& failed : zplat::writeHeldPreferences()) {
    // The all-users defaults are the administrators' to store: a user outside their group
    // still gets their own defaults, and is told what was left as it was.
    if (failed.allUsers && !zplat::inAdministratorsGroup()) {
      warn("the all-users defaults in " + failed.file + " were left as they were: only members of the group \"" +
           zplat::administratorGroup() + "\" can store them");
      // ok stays true, so the output or the job still follows. Any other failure is reported too,
      // but makes the run fail after the remaining ones have been listed.
      continue;
    }
    warn("cannot store the defaults in " + failed.file + ": " + failed.reason);
    ok = false;
  }
  return ok;
}

std::vector<std::pair<std::string, std::string>> PrintDialog::settings() const {
  if (!host_) return {};
  return zplat::PMPrintSettingsEntries(host_->settings);
}

// The display order array holds titles, and each title is also the key of its value in the same
// dictionary. A panel without a summary is left out; one without an order prints just its name.
void PrintDialog::writeSummary() const {
  for (const Panel& p : panels_) {
    Ref<NSDictionary> info = p.panel->summaryInfo();
    if (!info) continue;
    fprintf(io_.out, "%s\n", p.name.c_str());
    if (auto* order = ns_cast<NSArray>(info->objectForKey(SUMMARY_DISPLAY_ORDER)))
      for (NSObject* t : *order)
        fprintf(io_.out, "  %s: %s\n", valueText(t).c_str(),
                valueText(info->objectForKey(ns_cast<NSString>(t))).c_str());
  }
}

bool PrintDialog::print() {
  cups_option_t* opts = nullptr;
  int n = zplat::PMPrintSettingsCopyCUPSOptions(host_->settings, 0, &opts);
  std::string jobTitle = !args_.title.empty() ? args_.title : args_.printFile.substr(args_.printFile.rfind('/') + 1);
  // Only the queue is named here: the instance's saved options are already among the settings. The
  // title falls back to the file's last path component, "/tmp/a.pdf" giving "a.pdf".
  int job = cupsPrintFile(args_.queue.c_str(), args_.printFile.c_str(), jobTitle.c_str(), n, opts);
  cupsFreeOptions(n, opts);
  // cupsPrintFile returns the job's number, or 0 when the job was not accepted.
  if (job <= 0) {
    warn("cannot print " + args_.printFile + ": " + cupsLastErrorString());
    return false;
  }
  fprintf(io_.out, "request id is %s-%d (1 file(s))\n", args_.queue.c_str(), job);
  return true;
}

bool PrintDialog::emit() {
  switch (args_.output) {
    case Arguments::Output::Options:
      // One setting a line, whatever the bytes of a value.
      for (const auto& [k, v] : settings())
        fprintf(io_.out, "%s=%s\n", escapedSetting(k).c_str(), escapedSetting(v).c_str());
      return true;
    case Arguments::Output::Summary:
      writeSummary();
      return true;
    case Arguments::Output::Print:
      return print();
    // run handles a list before it gets here; the case keeps the switch complete.
    case Arguments::Output::List:
      return true;
  }
  return true;
}

}  // namespace printdialog
