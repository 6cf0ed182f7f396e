/*
 * Reads a job's options text with libcups and refuses it when a second, simpler reading of the
 * same text disagrees. Parse fills the list first, then runs ReadPlain and acts on the breaks it
 * found before comparing, since a reading that stopped early has nothing sound to compare. The
 * list stays filled after a refusal, so a caller must heed the result. Count and pointer describe
 * one libcups allocation and have to change together.
 */
#include "JobOptions.h"
#include "CupsStatus.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FilterState.h"
#include "GuardedOptions.h"
#include "JobTicket.h"

namespace {

// The range from tab to carriage return takes in line feed, vertical tab and form feed, whatever
// the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct PlainOption {
  std::string name;
  std::string value;
};

// What makes a text read uncleanly, found while reading it without collections.
struct PlainReading {
  // In the text's order, with repeated names kept.
  std::vector<PlainOption> options;
  // Set only outside quotes; inside them a final backslash shows up as an unclosed quote.
  bool loneBackslash = false;
  std::string unclosedQuote;  // the option whose quote is never closed
  bool stoppedAtEmptyName = false;
};

// libcups's reading of an options text (cupsParseOptions, CUPS 2.4), without its "{...}" rules:
// a "{" is a character like any other.
PlainReading ReadPlain(const char* text) {
  // The text must not be null; Parse returns before this for a null one.
  PlainReading reading;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  while (*p != '\0') {
    const char* nameStart = p;
    while (*p != '\0' && strchr("\f\n\r\t\v =", *p) == nullptr) ++p;
    if (p == nameStart) {
      reading.stoppedAtEmptyName = true;
      break;
    }
    PlainOption option{std::string(nameStart, p), ""};
    while (IsSpace(*p)) ++p;
    // Spaces may stand before the "=" but not after it: "a =b" gives a the value b, while "a= b"
    // gives a an empty value and makes b an option of its own.
    if (*p != '=') {
      // An option without a value is a boolean: "nocollate" becomes collate=false, "collate"
      // becomes collate=true.
      const bool no = strncasecmp(option.name.c_str(), "no", 2) == 0;
      reading.options.push_back({no ? option.name.substr(2) : option.name, no ? "false" : "true"});
      continue;
    }
    ++p;
    // A quote opens only at the start of a value, after leading commas or after a closed quote;
    // the unquoted run below takes quotes and commas as plain characters.
    while (*p != '\0' && !IsSpace(*p)) {
      if (*p == ',') {
        option.value += *p++;
      } else if (*p == '\'' || *p == '"') {
        const char quote = *p++;
        while (*p != '\0' && *p != quote) {
          // An escaped quote joins the value instead of closing it.
          if (*p == '\\' && p[1] != '\0') ++p;
          option.value += *p++;
        }
        if (*p == '\0') reading.unclosedQuote = option.name;
        if (*p != '\0') ++p;
      } else {
        while (*p != '\0' && !IsSpace(*p)) {
          if (*p == '\\') {
            if (p[1] == '\0') reading.loneBackslash = true;
            if (p[1] != '\0') ++p;
          }
          option.value += *p++;
        }
      }
    }
    while (IsSpace(*p)) ++p;
    reading.options.push_back(std::move(option));
  }
  return reading;
}

bool Refuse(const FilterStreams& streams, const std::string& message) {
  ReportError(streams, message);
  return false;
}

// The guarded spelling that name matches except for case; null for an exact match or an unrelated
// name.
const char* CaseVariantOf(const char* name) {
  for (const char* guarded : zt::guarded::kGuardedOptionNames) {
    if (strcasecmp(name, guarded) == 0 && strcmp(name, guarded) != 0) return guarded;
  }
  return nullptr;
}

}  // namespace

JobOptions::~JobOptions() { Clear(); }

void JobOptions::Clear() {
  cupsFreeOptions(count_, options_);
  // cupsFreeOptions leaves the list itself when its options are all removed.
  if (count_ == 0) free(options_);
  // Reset so that a second Clear, as from the destructor, frees nothing twice.
  options_ = nullptr;
  count_ = 0;
}

void JobOptions::Remove(const char* name) {
  count_ = cupsRemoveOption(name, count_, &options_);
  // cupsAddOption starts a new list when there are no options: the old one goes now.
  if (count_ == 0) Clear();
}

void JobOptions::ParseUnchecked(const char* text) {
  Clear();
  count_ = cupsParseOptions(text, 0, &options_);
}

bool JobOptions::Parse(const FilterStreams& streams, const char* text) {
  ParseUnchecked(text);
  if (text == nullptr) return true;
  const PlainReading plain = ReadPlain(text);
  constexpr char kNotPrinted[] = "; the job is not printed";
  if (plain.loneBackslash) {
    return Refuse(streams,
                  std::string("the job's options end in a lone backslash: a value held a NUL byte, and the "
                              "options after it are lost") +
                      kNotPrinted);
  }
  if (!plain.unclosedQuote.empty()) {
    return Refuse(streams, "the value of the job's option " + plain.unclosedQuote +
                               " opens a quote that is never closed and takes in the options after it" +
                               kNotPrinted);
  }
  if (plain.stoppedAtEmptyName) {
    return Refuse(streams,
                  std::string("the job's options hold an option without a name, and the options after it "
                              "would not be read") +
                      kNotPrinted);
  }
  // Names are compared after a leading "no" was dropped from options without a value.
  for (const PlainOption& option : plain.options) {
    if (const char* guarded = CaseVariantOf(option.name.c_str())) {
      return Refuse(streams, "the job's option " + option.name + " is " + guarded +
                                 " in another case of letters, which CUPS keeps apart from it" + kNotPrinted);
    }
  }
  // The same options with the same values, in the text's order (cupsAddOption keeps its list
  // sorted, and takes the last of repeated names).
  int count = 0;
  cups_option_t* options = nullptr;
  for (const PlainOption& option : plain.options) {
    count = cupsAddOption(option.name.c_str(), option.value.c_str(), count, &options);
  }
  std::string differing;
  for (const PlainOption& option : plain.options) {
    const char* libcups = Get(option.name.c_str());
    // With "a={b=1 c=2}" the plain value of a is "{b=1" and libcups's is "{b=1 c=2}", so a is
    // reported.
    if (libcups == nullptr || strcmp(libcups, cupsGetOption(option.name.c_str(), count, options)) != 0) {
      differing = option.name;
      break;
    }
  }
  // The other direction: a name that only libcups found.
  for (int i = 0; differing.empty() && i < count_; ++i) {
    if (cupsGetOption(options_[i].name, count, options) == nullptr) differing = options_[i].name;
  }
  cupsFreeOptions(count, options);
  if (differing.empty()) return true;
  return Refuse(streams,
                "the value of the job's option " + differing +
                    " begins with \"{\" (or holds \",{\") and libcups reads the options after it into it" +
                    kNotPrinted);
}

// Booleans come out spelt in full, as collate=true, and an empty list gives an empty text.
std::string JobOptions::Text() const {
  std::string text;
  for (int i = 0; i < count_; ++i) {
    if (i > 0) text += ' ';
    text += options_[i].name;
    text += '=';
    AppendOptionValue(text, options_[i].value);
  }
  return text;
}
