// Fuzz target "args": printdialog's command-line parser.
//
// Input: the arguments, separated by NUL bytes (at most 64). Every input must parse to status 0
// or 2; a refusal has a one-line message; an accepted command line names one printer, gives
// --print a queue and a file, splits --type and --choose at their first '=' and marks exactly
// the --type edits of "-" as read from standard input; and the command line written back from
// what was parsed parses to the same. Each -o argument's options, put back in the written order,
// are the options libcups parsed, each once.
#include <cups/cups.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Arguments.h"
#include "FuzzSupport.h"

using namespace zt::fuzz;
using printdialog::Arguments;

namespace {

// Input after the NUL that ends the 64th argument is ignored.
constexpr size_t kMaxArguments = 64;

std::string describe(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += "[" + Escaped(a, 80) + "] ";
  return out;
}

std::string actionText(const zplat::UIAction& a) {
  return std::to_string(a.kind) + "|" + a.target + "|" + a.value;
}

// Two parses count as the same when these texts are equal. The order of options and actions
// matters, and so do the indexes in typedFromInput.
std::string state(const Arguments& p) {
  std::string s = p.queue + "|" + p.instance + "|" + p.ppdFile + "|" + p.printerName + "|" + p.pluginDir + "|" +
                  p.printFile + "|" + p.title + "|" + std::to_string(static_cast<int>(p.output)) + "|" +
                  std::to_string(static_cast<int>(p.stop));
  for (const std::string& o : p.optionArgs) s += "|o:" + o;
  for (const zplat::UIAction& a : p.actions) s += "|a:" + actionText(a);
  for (size_t i : p.typedFromInput) s += "|i:" + std::to_string(i);
  return s;
}

// The command line that says what was parsed, each setting once.
std::vector<std::string> writtenBack(const Arguments& p) {
  // Meant for a parse whose stop is None, as nothing is written here for any other stop. The
  // actions keep their order because typedFromInput holds indexes into them.
  std::vector<std::string> out;
  auto add = [&](const char* option, const std::string& value) {
    out.push_back(option);
    out.push_back(value);
  };
  // Queue "office" with instance "draft" goes back as "office/draft", which the second parse has
  // to split again.
  if (!p.queue.empty()) add("-d", p.instance.empty() ? p.queue : p.queue + "/" + p.instance);
  if (!p.ppdFile.empty()) add("--ppd", p.ppdFile);
  if (!p.printerName.empty()) add("--printer", p.printerName);
  for (const std::string& o : p.optionArgs) add("-o", o);
  // Written even when it is the default: the second parse is given "/other" as its default folder,
  // so leaving this out would make the two states differ.
  add("--plugins", p.pluginDir);
  for (const zplat::UIAction& a : p.actions) {
    switch (a.kind) {
      // Joining at '=' can be undone because the target was already checked to hold none: "a=b=c",
      // parsed as "a" and "b=c", becomes the same text again.
      case zplat::UIAction::Type: add("--type", a.target + "=" + a.value); break;
      case zplat::UIAction::Choose: add("--choose", a.target + "=" + a.value); break;
      case zplat::UIAction::Click: add("--click", a.target); break;
      case zplat::UIAction::Answer: add("--answer", a.target); break;
      case zplat::UIAction::Custom:
        if (a.target == "show") add("--show", a.value);
        else if (a.target == "panel") add("--panel", a.value);
        else if (a.target == "draw") out.push_back("--draw");
        else if (a.target == "help") out.push_back("--help-button");
        else Violation("unknown host action", a.target);
        break;
      case zplat::UIAction::Draw: Violation("a Draw action from the command line"); break;
    }
  }
  if (!p.title.empty()) add("-t", p.title);
  // The output kind is spelled out in each case, so the comparison does not depend on which one
  // the parser takes by default.
  switch (p.output) {
    case Arguments::Output::Options: out.push_back("--options"); break;
    case Arguments::Output::Summary: out.push_back("--summary"); break;
    case Arguments::Output::List: out.push_back("--list"); break;
    case Arguments::Output::Print: add("--print", p.printFile); break;
  }
  return out;
}

void checkWrittenOrder(const std::string& arg) {
  cups_option_t* opts = nullptr;
  int n = cupsParseOptions(arg.c_str(), 0, &opts);
  std::vector<cups_option_t*> ordered = printdialog::inWrittenOrder(arg, n, opts);
  std::set<cups_option_t*> seen(ordered.begin(), ordered.end());
  // Together with the range test below, this proves a reordering: the sizes agree, no pointer
  // occurs twice and each lies inside the parsed array. With three options, three different
  // pointers into opts[0] to opts[2] must cover them all. A negative count is taken as zero.
  if (ordered.size() != static_cast<size_t>(n < 0 ? 0 : n) || seen.size() != ordered.size())
    Violation("the written order is not the parsed options", Escaped(arg));
  for (cups_option_t* o : ordered)
    if (o < opts || o >= opts + n) Violation("the written order names an option libcups did not give", Escaped(arg));
  // Freed last, since the pointers in ordered lead into this array.
  cupsFreeOptions(n, opts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (size_t i = 0; i < size && args.size() < kMaxArguments; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // A final NUL ends the last argument and does not start another, so "a", NUL, "b" gives two
  // arguments with or without a NUL after it. An empty input gives one empty argument, and so does
  // a single NUL.
  if (args.size() < kMaxArguments && (size == 0 || data[size - 1] != 0)) args.push_back(current);

  Arguments parsed;
  std::string error;
  int status = printdialog::parseArguments(args, "/plugins", parsed, error);
  if (status == 2) {
    if (error.empty() || error.find('\n') != std::string::npos) Violation("a refusal without a one-line message", describe(args));
    return 0;
  }
  if (status != 0) Violation("status " + std::to_string(status), describe(args));
  if (!error.empty()) Violation("a message with status 0", error);
  // The checks below and writtenBack apply only to a parse without a stop, so any other ends here.
  if (parsed.stop != Arguments::Stop::None) return 0;

  // The two sides are equal when both names are empty or both are set, and either case is a
  // violation.
  if (parsed.queue.empty() == parsed.ppdFile.empty()) Violation("not exactly one printer", describe(args));
  if (parsed.queue.find('/') != std::string::npos) Violation("a queue name with its instance", parsed.queue);
  if (parsed.output == Arguments::Output::Print && (parsed.queue.empty() || parsed.printFile.empty()))
    Violation("--print without a queue or a file", describe(args));
  std::vector<size_t> fromInput;
  for (size_t i = 0; i < parsed.actions.size(); ++i) {
    const zplat::UIAction& a = parsed.actions[i];
    if (a.kind == zplat::UIAction::Type || a.kind == zplat::UIAction::Choose) {
      if (a.target.empty() || a.target.find('=') != std::string::npos) Violation("an edit's control is not the text before the first '='", actionText(a));
      // Only Type edits are collected: a Choose action with the same value is not expected in
      // typedFromInput.
      if (a.kind == zplat::UIAction::Type && a.value == printdialog::kFromInput) fromInput.push_back(i);
    }
  }
  // Compared as ordered lists, so a missing, extra, repeated or misplaced index fails.
  if (fromInput != parsed.typedFromInput) Violation("the edits read from standard input are not the \"-\" ones", describe(args));
  for (const std::string& o : parsed.optionArgs) checkWrittenOrder(o);

  Arguments again;
  std::vector<std::string> back = writtenBack(parsed);
  // This comes after the checks on the actions because writtenBack relies on targets without '='.
  // The message text can be reused here, as it was found empty after the first parse.
  if (printdialog::parseArguments(back, "/other", again, error) != 0) Violation("the written-back command line is refused: " + error, describe(back));
  if (state(again) != state(parsed)) Violation("the written-back command line parses to something else", describe(args) + "\n" + describe(back));
  return 0;
}
