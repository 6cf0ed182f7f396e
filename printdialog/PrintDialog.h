// The print dialog for a terminal, as the steps of one run: open the printer, apply its saved and
// given options, load the panels, run the user's actions, save the panels as on Print, store what
// they keep as defaults, and print or write the result. main() parses the command line and runs
// one; the tests run it in their own process.
#pragma once

#include <PrintDialog/PDEPluginInterface.h>
#include <cups/cups.h>
#include <zplat/PDEPluginInterface.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Arguments.h"

namespace printdialog {

// The streams of a run: where the typed texts come from, the output and the messages.
struct Streams {
  FILE* in = stdin;
  FILE* out = stdout;
  FILE* err = stderr;
};

class PrintDialog {
 public:
  PrintDialog(Arguments args, Streams streams = {});
  ~PrintDialog();
  PrintDialog(const PrintDialog&) = delete;
  PrintDialog& operator=(const PrintDialog&) = delete;

  // Every step in order; the exit status (0, or 1 once a step fails).
  int run();

  // The steps; each false stops the run, after a message.
  bool readInput();      // the file to print is readable; the texts typed from standard input
  bool openPrinter();    // the queue (its saved options, its PPD) or the PPD file
  void applyOptions();   // the queue's saved options, then -o, into the settings and the PPD
  bool loadPanels();     // every bundle of the plug-in folder, each panel restored
  bool runScript();      // the user's actions
  void listPanels();     // --list: the controls as the actions left them
  bool savePanels();     // Print: every panel may refuse, then every panel saves
  bool storeDefaults();  // what the panels stored as defaults, now that the run succeeded
  bool emit();           // --options, --summary or --print

  // The print settings so far, in the order set.
  std::vector<std::pair<std::string, std::string>> settings() const;

 private:
  struct Panel {
    Ref<PDEPanel> panel;
    std::string name, kind;
  };

  void warn(const std::string& text) const;
  Panel* findPanel(const std::string& which);
  void showPanel(const zplat::UIAction& action, NSView*& root, zplat::UIScript& script);
  void drawPanel(const Panel& panel, NSView* view) const;
  void setOption(const char* name, const char* value);
  void writeSummary() const;
  bool print();

  Arguments args_;
  Streams io_;
  std::string ppdPath_, tempPPD_;
  cups_dest_t* dest_ = nullptr;
  Ref<zplat::HostCallback> host_;
  std::vector<Panel> panels_;
  Panel* shown_ = nullptr;
};

// One line of in for the field id, at most kLongestTypedText bytes, line end removed; on a
// terminal it is asked for on err and not echoed, also after the run is stopped (Ctrl-Z) and
// continued. False (with why) at the end of the input or for a longer line.
inline constexpr size_t kLongestTypedText = 4096;
bool readFieldText(FILE* in, FILE* err, const std::string& id, std::string& out, std::string& why);

// A print-settings name or value as --options writes it, on one line: a backslash doubled, a
// line feed, carriage return and tab as \n, \r, \t, every other control byte as \xHH.
std::string escapedSetting(const std::string& text);

// The plug-in folder of an install: the configured one, relative to the folder of this program.
std::string defaultPluginDir();

}  // namespace printdialog
