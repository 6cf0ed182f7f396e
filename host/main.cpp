// printdialog: the print dialog for a terminal. It loads every plug-in bundle of a folder into
// this one process, asks each for its print-dialog panels, restores them, applies scripted user
// actions, saves every panel as the dialog does on Print, and prints the resulting settings,
// the panels' summaries, or a file through CUPS.
#include <PrintDialog/PDEPluginInterface.h>
#include <zplat/UIDriver.h>
#include <zplat/PDEPluginInterface.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: printdialog (-d QUEUE | --ppd FILE [--printer NAME]) [-o name=value]... [--plugins DIR]\n"
    "                   [actions]... [--options | --summary | --print FILE [-t TITLE]]\n"
    "actions, applied in order:\n"
    "  --show PANEL         show a panel (its name or kind) and draw it\n"
    "  --panel PANEL        show a panel without drawing it\n"
    "  --draw               draw what is shown (the open dialog, else the panel)\n"
    "  --type ID=TEXT       replace the text of field ID with TEXT (one edit, through its formatter)\n"
    "  --choose ID=ITEM     choose ITEM (a title, or #N counted from 0) of pop-up or tab view ID\n"
    "  --click ID           click button ID (an identifier, or else a button title)\n"
    "  --answer BUTTON      answer the alert that the previous action showed\n"
    "  --help-button        press the dialog's help button for the shown panel\n";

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

// cupsParseOptions gives the options of one argument sorted by name; put them back in the order
// the user wrote them (a "noNAME" boolean stands where it was written).
void inWrittenOrder(const std::string& arg, int n, cups_option_t* opts, std::vector<cups_option_t*>& out) {
  auto position = [&](const std::string& name) {
    for (const std::string& word : {name, "no" + name}) {
      for (size_t at = arg.find(word); at != std::string::npos; at = arg.find(word, at + 1)) {
        bool starts = at == 0 || isspace(static_cast<unsigned char>(arg[at - 1]));
        char after = at + word.size() < arg.size() ? arg[at + word.size()] : ' ';
        if (starts && (after == '=' || isspace(static_cast<unsigned char>(after)))) return at;
      }
    }
    return arg.size();
  };
  for (int k = 0; k < n; ++k) out.push_back(&opts[k]);
  std::stable_sort(out.begin(), out.end(), [&](cups_option_t* a, cups_option_t* b) { return position(a->name) < position(b->name); });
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

}  // namespace

int main(int argc, char** argv) {
  std::string queue, ppdFile, printerName, pluginDir = ZT_PLUGIN_DIR, printFile, title;
  enum { Options, Summary, Print } output = Options;
  std::vector<std::string> optionArgs;
  zplat::UIScript script;
  using A = zplat::UIAction;

  auto split = [](const std::string& arg, std::string& id, std::string& value) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    id = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    std::string id, value;
    if (a == "-h" || a == "--help") { fputs(kUsage, stdout); return 0; }
    if (a == "--draw") { script.actions.push_back({A::Custom, "draw", ""}); continue; }
    if (a == "--help-button") { script.actions.push_back({A::Custom, "help", ""}); continue; }
    if (a == "--options") { output = Options; continue; }
    if (a == "--summary") { output = Summary; continue; }
    if (!(v = next())) { warn("missing value after " + a); fputs(kUsage, stderr); return 2; }
    if (a == "-d") queue = v;
    else if (a == "--ppd") ppdFile = v;
    else if (a == "--printer") printerName = v;
    else if (a == "-o") optionArgs.emplace_back(v);
    else if (a == "--plugins") pluginDir = v;
    else if (a == "--print") { output = Print; printFile = v; }
    else if (a == "-t") title = v;
    else if (a == "--show") script.actions.push_back({A::Custom, "show", v});
    else if (a == "--panel") script.actions.push_back({A::Custom, "panel", v});
    else if (a == "--click") script.actions.push_back({A::Click, v, ""});
    else if (a == "--answer") script.actions.push_back({A::Answer, v, ""});
    else if ((a == "--type" || a == "--choose") && split(v, id, value))
      script.actions.push_back({a == "--type" ? A::Type : A::Choose, id, value});
    else { warn("bad argument " + a + " " + v); fputs(kUsage, stderr); return 2; }
  }
  if (queue.empty() && ppdFile.empty()) { warn("name a printer with -d QUEUE or --ppd FILE"); fputs(kUsage, stderr); return 2; }
  if (output == Print && queue.empty()) { warn("--print needs a CUPS queue (-d QUEUE)"); return 2; }

  // The printer and its PPD.
  std::string ppdPath = ppdFile, tempPPD;
  if (ppdPath.empty()) {
    const char* p = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.c_str());
    if (p) {
      ppdPath = tempPPD = p;
    } else if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr)) {
      cupsFreeDests(1, dest);  // a queue without a PPD: the panels get none
    } else {
      warn("no printer " + queue + ": " + cupsLastErrorString());
      return 1;
    }
  }
  ppd_file_t* ppd = nullptr;
  if (!ppdPath.empty()) {
    ppd = ppdOpenFile(ppdPath.c_str());
    if (!ppd) {
      int line = 0;
      ppd_status_t st = ppdLastError(&line);
      warn("cannot read the PPD " + ppdPath + ": " + ppdErrorString(st) + " (line " + std::to_string(line) + ")");
      if (!tempPPD.empty()) unlink(tempPPD.c_str());
      return 1;
    }
    ppdMarkDefaults(ppd);
  }
  std::string id = !queue.empty() ? queue : !printerName.empty() ? printerName : [&] {
    std::string base = ppdFile.substr(ppdFile.rfind('/') + 1);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".ppd") == 0) base.resize(base.size() - 4);
    return base;
  }();

  Ref<zplat::HostCallback> host(new zplat::HostCallback());
  host->printer = zplat::PMPrinterCreate(NSString::stringWithUTF8(id), ppd, ppdPath);
  for (const std::string& o : optionArgs) {
    cups_option_t* opts = nullptr;
    int n = cupsParseOptions(o.c_str(), 0, &opts);
    if (ppd) cupsMarkOptions(ppd, n, opts);
    std::vector<cups_option_t*> ordered;
    inWrittenOrder(o, n, opts, ordered);
    for (cups_option_t* opt : ordered)
      PMPrintSettingsSetValue(host->settings, NSString::stringWithUTF8(opt->name), NSString::stringWithUTF8(opt->value), false);
    cupsFreeOptions(n, opts);
  }
  int status = 0;
  {
    std::vector<std::string> bundles;
    if (!listBundles(pluginDir, bundles)) {
      warn("cannot read the plug-in folder " + pluginDir);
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

    // The user's actions.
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
        else warn("no panel is shown to draw");
        fflush(stdout);
        return;
      }
      if (a.target == "help") {
        if (!shown) return warn("no panel is shown for the help button");
        if (shown->panel->shouldShowHelp()) printf("the print dialog's own help (%s)\n", shown->name.c_str());
        return;
      }
      Panel* p = findPanel(panels, a.value);
      if (!p) return warn("no panel \"" + a.value + "\"");
      if (shown && shown != p && !shown->panel->shouldHide()) return warn("the panel \"" + shown->name + "\" cannot be left now");
      NSView* view = p->panel->panelView();
      if (!view) return warn("the panel \"" + p->name + "\" has no view");
      if (shown != p) p->panel->willShow();  // a panel already shown stays as the user left it
      shown = p;
      root = view;
      if (a.target == "show") drawPanel(*p, view);
    };
    if (status == 0) script.run(nullptr);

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

    if (status == 0 && output == Options) {
      for (const auto& [k, v] : zplat::PMPrintSettingsEntries(host->settings)) printf("%s=%s\n", k.c_str(), v.c_str());
    } else if (status == 0 && output == Summary) {
      for (Panel& p : panels) {
        Ref<NSDictionary> info = p.panel->summaryInfo();
        if (!info) continue;
        printf("%s\n", p.name.c_str());
        if (auto* order = ns_cast<NSArray>(info->objectForKey(SUMMARY_DISPLAY_ORDER)))
          for (NSObject* t : *order) printf("  %s: %s\n", valueText(t).c_str(), valueText(info->objectForKey(ns_cast<NSString>(t))).c_str());
      }
    } else if (status == 0 && output == Print) {
      cups_option_t* opts = nullptr;
      int n = zplat::PMPrintSettingsCopyCUPSOptions(host->settings, 0, &opts);
      std::string jobTitle = !title.empty() ? title : printFile.substr(printFile.rfind('/') + 1);
      int job = cupsPrintFile(queue.c_str(), printFile.c_str(), jobTitle.c_str(), n, opts);
      cupsFreeOptions(n, opts);
      if (job <= 0) {
        warn("cannot print " + printFile + ": " + cupsLastErrorString());
        status = 1;
      } else {
        printf("request id is %s-%d (1 file(s))\n", queue.c_str(), job);
      }
    }
  }
  host = nullptr;  // closes the PPD once the panels are gone
  fflush(stdout);
  if (!tempPPD.empty()) unlink(tempPPD.c_str());
  return status;
}
