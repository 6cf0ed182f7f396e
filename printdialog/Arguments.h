// printdialog's command line: the option table, the usage text made from it, and the parser that
// turns the arguments into the printer, the initial settings, the user's actions and the output.
// It does no input or output of its own, so that the program and the fuzz target share it.
#pragma once

#include <cups/cups.h>
#include <zplat/UIDriver.h>

#include <string>
#include <vector>

namespace printdialog {

struct Arguments {
  enum class Output { Options, Summary, List, Print };
  enum class Stop { None, Help, Version };  // --help and --version end the run at once

  std::string queue, instance;  // -d QUEUE[/INSTANCE]
  std::string ppdFile, printerName, pluginDir, printFile, title;
  Output output = Output::Options;
  Stop stop = Stop::None;
  std::vector<std::string> optionArgs;  // each -o argument, in lp's syntax
  std::vector<zplat::UIAction> actions;
  // Indexes into actions of the --type edits whose text is read from standard input (ID=-).
  std::vector<size_t> typedFromInput;
};

// The value of `--type ID=-`: the text is read from standard input (without echo on a terminal).
inline constexpr char kFromInput[] = "-";

// Parses argv[1..]: 0 when the arguments are good (stop tells whether to run at all), else 2 and
// a one-line message in error. pluginDir starts as defaultPlugins.
int parseArguments(const std::vector<std::string>& args, const std::string& defaultPlugins, Arguments& out,
                   std::string& error);

// The full usage text, every option of the table with its explanation.
std::string usage(const std::string& defaultPlugins);
// The short form for a bad command line.
std::string shortUsage();

// cupsParseOptions gives the options of one argument sorted by name; this puts them back in the
// order the user wrote them (a "noNAME" boolean stands where it was written).
std::vector<cups_option_t*> inWrittenOrder(const std::string& arg, int n, cups_option_t* opts);

}  // namespace printdialog
