// printdialog: the print dialog for a terminal (see PrintDialog.h).
#include <cstdio>
#include <string>
#include <vector>

#include "Arguments.h"
#include "PrintDialog.h"

// Exit statuses: 2 for a refused command line, 0 after help or version, otherwise whatever run()
// returns.
int main(int argc, char** argv) {
  using printdialog::Arguments;
  // Looked up before parsing because both the parser and the help text take it.
  const std::string plugins = printdialog::defaultPluginDir();
  Arguments args;
  std::string error;
  // Starting at argv + 1 leaves out the program's own name; nonzero means refused, with the reason
  // in error.
  if (printdialog::parseArguments(std::vector<std::string>(argv + 1, argv + argc), plugins, args, error) != 0) {
    fprintf(stderr, "printdialog: %s\n%sTry 'printdialog --help' for more information.\n", error.c_str(),
            printdialog::shortUsage().c_str());
    return 2;
  }
  if (args.stop == Arguments::Stop::Help) {
    fputs(printdialog::usage(plugins).c_str(), stdout);
    return 0;
  }
  if (args.stop == Arguments::Stop::Version) {
    printf("printdialog (%s) %s\n", ZT_PRODUCT, ZT_VERSION);
    return 0;
  }
  return printdialog::PrintDialog(std::move(args)).run();
}
