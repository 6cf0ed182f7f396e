// printdialog's option table and parser.
#include "Arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace printdialog {

namespace {

enum class Opt { Help, Version, Queue, Ppd, Printer, Option, Plugins, Options, Summary, List, Print, Title,
                 Show, Panel, Draw, Type, Choose, Click, Answer, HelpButton };

struct OptionSpec {
  const char* name;
  const char* alias;  // "" when none
  Opt opt;
  const char* value;  // the value's placeholder; "" when the option takes none
  const char* help;
  bool action;        // listed among the actions
};

// First match wins; --help is made from this table, so it names every option.
constexpr OptionSpec kOptions[] = {
    {"-d", "", Opt::Queue, "QUEUE[/INSTANCE]", "the CUPS queue; starts from its saved options (lpoptions)", false},
    {"--ppd", "", Opt::Ppd, "FILE", "a PPD file instead of a queue", false},
    {"--printer", "", Opt::Printer, "NAME", "the printer's name with --ppd (default: the file name)", false},
    {"-o", "", Opt::Option, "name=value", "initial print settings in lp's syntax, in the order written", false},
    {"--plugins", "", Opt::Plugins, "DIR", "the plug-in folder (default: below)", false},
    {"--options", "", Opt::Options, "", "write the print settings, one name=value a line (the default)", false},
    {"--summary", "", Opt::Summary, "", "write every panel's summary", false},
    {"--list", "", Opt::List, "", "write every panel's controls: identifier, kind, value, action", false},
    {"--print", "", Opt::Print, "FILE", "print FILE on the queue with the settings", false},
    {"-t", "", Opt::Title, "TITLE", "the job title with --print (default: the file name)", false},
    {"--show", "", Opt::Show, "PANEL", "show a panel (its name or kind) and draw it", true},
    {"--panel", "", Opt::Panel, "PANEL", "show a panel without drawing it", true},
    {"--draw", "", Opt::Draw, "", "draw what is shown (the open dialog, else the panel)", true},
    {"--type", "", Opt::Type, "ID=TEXT", "replace the text of field ID (ID=- reads it from standard input)", true},
    {"--choose", "", Opt::Choose, "ID=ITEM", "choose ITEM (a title, or #N from 0) of pop-up or tab view ID", true},
    {"--click", "", Opt::Click, "ID", "click button ID (an identifier, else a button title)", true},
    {"--answer", "", Opt::Answer, "BUTTON", "answer the alert that the previous action showed", true},
    {"--help-button", "", Opt::HelpButton, "", "press the dialog's help button for the shown panel", true},
    {"--help", "-h", Opt::Help, "", "show this help and exit", false},
    {"--version", "", Opt::Version, "", "show the version and exit", false},
};

// Every option has a name; names are unique.
constexpr bool tableIsSound() {
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    if (kOptions[i].name[0] != '-' || !kOptions[i].help[0]) return false;
    for (size_t j = 0; j < i; ++j) {
      auto same = [](const char* a, const char* b) {
        while (*a && *a == *b) ++a, ++b;
        return *a == *b;
      };
      if (same(kOptions[i].name, kOptions[j].name) || (kOptions[i].alias[0] && same(kOptions[i].alias, kOptions[j].alias)))
        return false;
    }
  }
  return true;
}
static_assert(tableIsSound());

const OptionSpec* find(const std::string& arg) {
  for (const OptionSpec& o : kOptions)
    if (arg == o.name || (o.alias[0] && arg == o.alias)) return &o;
  return nullptr;
}

std::string optionLines(bool actions) {
  std::string out;
  for (const OptionSpec& o : kOptions) {
    if (o.action != actions) continue;
    std::string left = std::string(o.name) + (o.alias[0] ? std::string(", ") + o.alias : "") + (o.value[0] ? std::string(" ") + o.value : "");
    char line[256];
    snprintf(line, sizeof line, "  %-22s %s\n", left.c_str(), o.help);
    out += line;
  }
  return out;
}

// An argument as a message shows it: on one line, control bytes escaped, long ones cut.
std::string shown(const std::string& arg) {
  constexpr size_t kLongest = 120;
  std::string out;
  for (size_t i = 0; i < arg.size() && i < kLongest; ++i) {
    unsigned char c = static_cast<unsigned char>(arg[i]);
    if (c == '\\') out += "\\\\";
    else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else out += static_cast<char>(c);
  }
  if (arg.size() > kLongest) out += "...";
  return out;
}

// "--" and a word of letters, digits and hyphens, as our options are: a mistyped option, no secret.
bool looksLikeLongOption(const std::string& arg) {
  if (arg.size() < 3 || arg.size() > 40 || arg.compare(0, 2, "--") != 0 || !isalpha(static_cast<unsigned char>(arg[2])))
    return false;
  return std::all_of(arg.begin() + 2, arg.end(),
                     [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

bool split(const std::string& arg, std::string& id, std::string& value) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  id = arg.substr(0, eq);
  value = arg.substr(eq + 1);
  return true;
}

}  // namespace

std::string shortUsage() {
  return "usage: printdialog (-d QUEUE | --ppd FILE [--printer NAME]) [-o name=value]... [--plugins DIR]\n"
         "                   [actions]... [--options | --summary | --list | --print FILE [-t TITLE]]\n";
}

std::string usage(const std::string& defaultPlugins) {
  return shortUsage() + "\nThe print dialog for a terminal: loads the panels of the plug-ins, applies the actions in\n"
                        "order, saves every panel as on Print, and writes or prints the result. Any action that\n"
                        "cannot be done stops the run with status 1 and nothing written or printed; bad\n"
                        "arguments give status 2.\n\noptions:\n" +
         optionLines(false) + "actions, applied in order:\n" + optionLines(true) + "\nThe default plug-in folder is " + defaultPlugins + ". See printdialog(1).\n";
}

int parseArguments(const std::vector<std::string>& args, const std::string& defaultPlugins, Arguments& out,
                   std::string& error) {
  using A = zplat::UIAction;
  out = Arguments();
  out.pluginDir = defaultPlugins;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const OptionSpec* o = find(a);
    if (!o) {
      // A stray argument may be a password typed in the wrong place: only an argument shaped like
      // a long option is repeated, else its position is named.
      const std::string where = "(argument " + std::to_string(i + 1) + ")";
      if (looksLikeLongOption(a)) error = "unknown option " + a;
      else error = a.size() > 1 && a[0] == '-' ? "unknown option " + where : "unexpected argument " + where;
      return 2;
    }
    std::string v, id, value;
    if (o->value[0]) {
      if (i + 1 >= args.size()) {
        error = "missing " + std::string(o->value) + " after " + a;
        return 2;
      }
      v = args[++i];
    }
    switch (o->opt) {
      case Opt::Help: out.stop = Arguments::Stop::Help; return 0;
      case Opt::Version: out.stop = Arguments::Stop::Version; return 0;
      case Opt::Queue: {
        size_t slash = v.find('/');
        out.queue = v.substr(0, slash);
        out.instance = slash == std::string::npos ? "" : v.substr(slash + 1);
        if (out.queue.empty() || (slash != std::string::npos && out.instance.empty())) {
          error = "bad queue name \"" + shown(v) + "\"";
          return 2;
        }
        break;
      }
      case Opt::Ppd: out.ppdFile = v; break;
      case Opt::Printer: out.printerName = v; break;
      case Opt::Option: out.optionArgs.push_back(v); break;
      case Opt::Plugins: out.pluginDir = v; break;
      // The last output asked for wins; a file to print goes with --print only.
      case Opt::Options: out.output = Arguments::Output::Options; out.printFile.clear(); break;
      case Opt::Summary: out.output = Arguments::Output::Summary; out.printFile.clear(); break;
      case Opt::List: out.output = Arguments::Output::List; out.printFile.clear(); break;
      case Opt::Print: out.output = Arguments::Output::Print; out.printFile = v; break;
      case Opt::Title: out.title = v; break;
      case Opt::Show: out.actions.push_back({A::Custom, "show", v}); break;
      case Opt::Panel: out.actions.push_back({A::Custom, "panel", v}); break;
      case Opt::Draw: out.actions.push_back({A::Custom, "draw", ""}); break;
      case Opt::HelpButton: out.actions.push_back({A::Custom, "help", ""}); break;
      case Opt::Click: out.actions.push_back({A::Click, v, ""}); break;
      case Opt::Answer: out.actions.push_back({A::Answer, v, ""}); break;
      case Opt::Type:
      case Opt::Choose:
        if (!split(v, id, value)) {
          // What was meant for a field may be a password: a --type value is never repeated.
          error = "bad argument " + a + (o->opt == Opt::Type ? std::string() : " " + shown(v)) + " (" + o->value + ")";
          return 2;
        }
        if (o->opt == Opt::Type && value == kFromInput) out.typedFromInput.push_back(out.actions.size());
        out.actions.push_back({o->opt == Opt::Type ? A::Type : A::Choose, id, value});
        break;
    }
  }
  if (out.queue.empty() && out.ppdFile.empty()) {
    error = "name a printer with -d QUEUE or --ppd FILE";
    return 2;
  }
  if (!out.queue.empty() && !out.ppdFile.empty()) {
    error = "-d and --ppd name two printers: give one";
    return 2;
  }
  if (out.output == Arguments::Output::Print && out.queue.empty()) {
    error = "--print needs a CUPS queue (-d QUEUE)";
    return 2;
  }
  if (out.output == Arguments::Output::Print && out.printFile.empty()) {
    error = "--print needs a file";
    return 2;
  }
  return 0;
}

std::vector<cups_option_t*> inWrittenOrder(const std::string& arg, int n, cups_option_t* opts) {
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
  std::vector<cups_option_t*> out;
  for (int k = 0; k < n; ++k) out.push_back(&opts[k]);
  std::stable_sort(out.begin(), out.end(), [&](cups_option_t* a, cups_option_t* b) { return position(a->name) < position(b->name); });
  return out;
}

}  // namespace printdialog
