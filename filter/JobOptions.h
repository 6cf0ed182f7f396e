// The job's options (argument 5), parsed once with libcups and read from there by every part of the
// job flow; the keys the filter derives are added to the parsed list, never to the text, so that no
// value can take in or forge another.
#pragma once

#include <cups/cups.h>

#include <string>

#include "FilterStreams.h"

class JobOptions {
 public:
  JobOptions() = default;
  ~JobOptions();
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;

  // Parses text as cupsParseOptions does. False, after one "ERROR:" line naming the option (to the
  // streams' status), when the text does not read cleanly: when libcups's reading differs from a
  // reading without its "{...}" collections (a value that begins with "{" or holds ",{" takes in the
  // options after it), when a quote is never closed, when an option has no name (the reading stops
  // there), when the text ends in a lone backslash (cupsd writes a value's NUL byte as a backslash
  // and cuts the text there), or when the name of one of the options in GuardedOptions.h is spelt in
  // another case of letters.
  bool Parse(const FilterStreams& streams, const char* text);
  // The same reading without the checks (for the readers that take a text).
  void ParseUnchecked(const char* text);

  int count() const { return count_; }
  cups_option_t* options() const { return options_; }
  const char* Get(const char* name) const { return cupsGetOption(name, count_, options_); }
  void Add(const char* name, const char* value) { count_ = cupsAddOption(name, value, count_, &options_); }
  void Add(const char* name, int value) { Add(name, std::to_string(value).c_str()); }
  void Remove(const char* name);

  // The options written out again as a text that cupsParseOptions reads back as the same options.
  std::string Text() const;

 private:
  void Clear();

  int count_ = 0;
  cups_option_t* options_ = nullptr;
};
