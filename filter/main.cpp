/*
 * Runs the filter only once the options have been read; otherwise exits with 1.
 */
#include <string>

#include "FilterStreams.h"
#include "JobFilter.h"
#include "OptionsInput.h"

int main(int argc, char* argv[]) {
  std::string options;
  if (!ReadOptionsFromDescriptor(FilterStreams{}, argc, argv, options)) return 1;
  return JobFilterMain(argc, argv);
}
