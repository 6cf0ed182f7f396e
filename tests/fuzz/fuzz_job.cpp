// Fuzz target "job": one whole filter job in this process, from options, user name, title, PPD text
// and PostScript body, with the checks that every job must pass.
//
// Input: one flags byte, then the fields options, user, title and PPD text, each ended by a NUL,
// then the PostScript body (the rest, NUL bytes included). Flags:
//   0x01  debug logs on (FFLOG and FFERR exist in the log folder)
//   0x02  the body comes on standard input (five arguments) instead of as a file (six)
//   0x04  also copy the body with the copying loop alone, in small reads: ((flags >> 3) & 15) + 1
//         bytes at a time for a body of up to 512 bytes, 64 times that plus one for a longer one
//   0x80  the printer data goes to a file (so the decomposition path copies its spool file back
//         with the kernel) instead of a memory stream
// An empty PPD field leaves PPD unset.
//
// Checks, on every input:
//   - the job ends with exit status 0 and the end-of-job line, but for a held job that would
//     lose its hold (a present hold ticket of type 2 to 5 whose user name is empty as the header
//     would send it, or of type 2 or 5 whose given password is): exit status 1, nothing on the
//     printer stream and one "ERROR:" line; the same for a job whose job-password or PPD option
//     of ours cannot be sent;
//   - the rules here read the options as the ticket readers see them: with the panel keys that
//     the standard job attributes and our PPD options stand for;
//   - a header is written exactly when the accounting or hold keys are all there or the PPD has
//     *ZTPSDecompMode; it is the job-start line and lines that begin with "@PJL ", end with one line
//     feed, hold no byte below 0x20 but tabs, no DEL, and their double quotes in pairs, up to the
//     enter-PostScript line;
//   - the PostScript part is the input with the overlay's fragments and the closing byte 4, as the
//     plain byte-by-byte reading gives it (PSModel), and the page lines count its pages (on both
//     paths);
//   - no spool file is left in the temporary folder;
//   - with the debug logs on, no password shows in them;
//   - every block mapper of the copying loop marks the body's bytes as the plain test does.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommandTables.h"
#include "FilterState.h"
#include "FuzzSupport.h"
#include "Job.h"
#include "JobFilter.h"
#include "JobSources.h"
#include "JobTicket.h"
#include "PPDFind.h"
#include "PPDKeywords.h"
#include "PSBlockMap.h"
#include "PSJobInput.h"
#include "PSModel.h"
#include "PSPassThrough.h"
#include "PrintSettingsKeys.h"
#include "PrinterEncoding.h"
#include "TicketRecords.h"
#include "Watermark.h"

using namespace zt::fuzz;

namespace {

const std::string kJobStart = "\x1b%-12345X@PJL COMMENT ===from OS X===\n";
const std::string kEnterPS = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";

const char* const kAccountingKeys[] = {
    zt::key::kJBAManageTypeListTicketKey,
    zt::key::kJBAUserIDListCtrlTicket,
    zt::key::kJBAAdminUserIDListCtrlTicket,
};
const char* const kHoldKeys[] = {
    zt::key::kPrintType,
    zt::key::kDocumentNameType,
};

struct Folders {
  std::string spool;    // TMPDIR of the job
  std::string logs;     // where FFLOG and FFERR are made when a flag asks
  std::string noLogs;   // an empty folder: the logs stay off
  std::string ppd;      // the job's PPD file
  std::string body;     // the job's PostScript file
  std::string out;      // the printer data, when it goes to a file
};

Folders* gFolders = nullptr;

// Captures what a stream gets in memory.
struct MemoryStream {
  char* data = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&data, &size);
  ~MemoryStream() {
    if (stream != nullptr) fclose(stream);
    free(data);
  }
  std::string text() {
    fflush(stream);
    return std::string(data != nullptr ? data : "", size);
  }
};

bool AllPresent(const char* const* keys, size_t count, int numOptions, cups_option_t* options) {
  for (size_t i = 0; i < count; ++i) {
    if (cupsGetOption(keys[i], numOptions, options) == nullptr) return false;
  }
  return true;
}

// Whether the job must carry a header, by the documented rule alone.
bool HeaderExpected(const std::string& options, const std::string& ppdText, bool* decomposition) {
  cups_option_t* parsed = nullptr;
  const int n = cupsParseOptions(options.c_str(), 0, &parsed);
  const bool tickets = AllPresent(kAccountingKeys, 3, n, parsed) || AllPresent(kHoldKeys, 2, n, parsed);
  cupsFreeOptions(n, parsed);
  *decomposition = false;
  // Opened whatever the text holds: libcups drops control bytes from a keyword, so the name may be
  // written with others between its letters.
  if (!ppdText.empty()) {
    if (ppd_file_t* ppd = ppdOpenFile(gFolders->ppd.c_str())) {
      *decomposition = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPSDecompMode) != nullptr;
      ppdClose(ppd);
    }
  }
  return tickets || *decomposition;
}

// Whether the PPD asks for the watermark on showpage pages: its keyword with the value True.
bool ShowpageChoice(const std::string& ppdText) {
  bool choice = false;
  if (!ppdText.empty()) {
    if (ppd_file_t* ppd = ppdOpenFile(gFolders->ppd.c_str())) {
      ppd_attr_t* attr = ppdFindAttr(ppd, zt::ppdkw::kZTWatermarkShowpage, nullptr);
      choice = attr != nullptr && attr->value != nullptr && std::string(attr->value) == "True";
      ppdClose(ppd);
    }
  }
  return choice;
}

// A text as a header line would carry it: without double quotes, control bytes but the tab, and DEL.
bool SentEmpty(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c != '"' && (c >= 0x20 || c == '\t') && c != 0x7F) return false;
  }
  return true;
}

// The PPD's *ZTPTAllowNullPassword (prefix) with any value but "True": held secure and private
// jobs need a password.
bool HoldPasswordRequired(const std::string& ppdText) {
  bool required = false;
  if (!ppdText.empty()) {
    if (ppd_file_t* ppd = ppdOpenFile(gFolders->ppd.c_str())) {
      const ppd_attr_t* attr = ppdFindAttr_ALT(ppd, zt::ppdkw::kZTPTAllowNullPassword);
      required = attr != nullptr && (attr->value == nullptr || std::string(attr->value) != "True");
      ppdClose(ppd);
    }
  }
  return required;
}

// Whether the job must be refused as a held job that would lose its hold, by the documented rule
// alone, from the hold record the job read.
bool RefusalDue(const JobRecords& records, const std::string& options, const std::string& ppdText) {
  cups_option_t* parsed = nullptr;
  const int n = cupsParseOptions(options.c_str(), 0, &parsed);
  const bool hold = AllPresent(kHoldKeys, 2, n, parsed);
  const char* password = cupsGetOption(zt::key::kPrintTypePassword, n, parsed);
  const bool passwordGiven = password != nullptr && *password != '\0';
  cupsFreeOptions(n, parsed);
  const XpjlOptionSecure& secure = records.hold;
  const int type = secure.PrintType;
  if (!hold || type < 2 || type > 5) return false;
  if (SentEmpty(secure.PrintTypeUserName)) return true;
  return (type == 2 || type == 5) && (passwordGiven || HoldPasswordRequired(ppdText)) &&
         SentEmpty(secure.PrintTypePassword);
}

// Whether the job must be refused as an accounted job that would lose its accounting, by the
// documented rule alone, from the accounting record the job read: no mode or way to name the
// user, a user ID (entered, or the CUPS user name) sent empty, a given group ID or password sent
// empty, a given password whose plain length is outside *ZTJAPasswdLimit, or, under the policy
// UserIsLogin, an entered ID that is not the CUPS user name.
bool AccountingRefusalDue(const JobRecords& records, const std::string& options, const std::string& ppdText) {
  cups_option_t* parsed = nullptr;
  const int n = cupsParseOptions(options.c_str(), 0, &parsed);
  const bool present = AllPresent(kAccountingKeys, 3, n, parsed);
  const XpjlOptionJBA& jba = records.jba;
  const bool user = jba.JBAManageTypeListTicketKey == 2;
  const char* groupKey = user ? zt::key::kJBAGroupIDTextEditTicket : zt::key::kJBAAdminGroupIDTextEditTicket;
  const char* passwordKey =
      user ? zt::key::kJBAUserPasswordTextEditTicket : zt::key::kJBAAdminUserPasswordTextEditTicket;
  const std::string group = cupsGetOption(groupKey, n, parsed) != nullptr ? cupsGetOption(groupKey, n, parsed) : "";
  const std::string password =
      cupsGetOption(passwordKey, n, parsed) != nullptr ? cupsGetOption(passwordKey, n, parsed) : "";
  cupsFreeOptions(n, parsed);
  if (!present) return false;
  if (!user && jba.JBAManageTypeListTicketKey != 1) return true;
  const int idType = user ? jba.JBAUserIDListCtrlTicket : jba.JBAAdminUserIDListCtrlTicket;
  const char* id = user ? jba.JBAUserIDTextEditTicket : jba.JBAAdminUserIDTextEditTicket;
  if (idType == 1) {
    if (SentEmpty(records.JBAAutoRetrieveUserName)) return true;
  } else if (idType == 2) {
    if (SentEmpty(id)) return true;
    ppd_file_t* ppd = ppdText.empty() ? nullptr : ppdOpenFile(gFolders->ppd.c_str());
    const bool loginOnly = AccountingPolicyOf(ppd) == AccountingPolicy::UserIsLogin;
    if (ppd != nullptr) ppdClose(ppd);
    if (loginOnly && std::string(id) != records.JBAAutoRetrieveUserName) return true;
  } else {
    return true;
  }
  if (!group.empty() && SentEmpty(user ? jba.JBAGroupIDTextEditTicket : jba.JBAAdminGroupIDTextEditTicket)) {
    return true;
  }
  if (password.empty()) return false;
  if (SentEmpty(user ? jba.JBAUserPasswordTextEditTicket : jba.JBAAdminUserPasswordTextEditTicket)) return true;
  // The plain length of the Base64 text against the PPD's bounds.
  size_t padding = 0;
  while (padding < 2 && padding < password.size() && password[password.size() - 1 - padding] == '=') ++padding;
  const size_t rest = password.size() % 4;
  const size_t plain = password.size() / 4 * 3 - (rest == 0 ? padding : 0) + (rest > 1 ? rest - 1 : 0);
  int lower = 0;
  int upper = 0;
  ppd_file_t* ppd = ppdText.empty() ? nullptr : ppdOpenFile(gFolders->ppd.c_str());
  const bool bounded = GetPPDLimitRange(passwordKey, ppd, &lower, &upper);
  if (ppd != nullptr) ppdClose(ppd);
  return bounded && (plain < static_cast<size_t>(lower) || plain > static_cast<size_t>(upper));
}

// The options as the ticket readers see them: the job's, with the panel keys that the standard job
// attributes and our PPD options stand for. False when the filter must refuse the job for one of
// their values.
bool TicketOptions(const std::string& options, const std::string& user, const std::string& ppdText,
                   std::string* ticketOptions) {
  ppd_file_t* ppd = ppdText.empty() ? nullptr : ppdOpenFile(gFolders->ppd.c_str());
  MemoryStream ignored;
  FilterStreams streams;
  streams.status = ignored.stream;
  const bool composed = ComposeTicketOptions(streams, options.c_str(), user.c_str(), ppd, *ticketOptions);
  if (ppd != nullptr) ppdClose(ppd);
  return composed;
}

// One header line (its line feed included) must stay a single PJL line.
void CheckHeaderLine(const std::string& line, const std::string& header) {
  if (line.compare(0, 5, "@PJL ") != 0) Violation("header line does not begin with \"@PJL \"", Escaped(line) + "\nin\n" + Escaped(header, 4000));
  int quotes = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) Violation("control byte inside a header line", Escaped(line));
    if (c == '"') ++quotes;
  }
  if (quotes % 2 != 0) Violation("unpaired double quote in a header line", Escaped(line));
}

// Splits the job's output into header and PostScript, checking the header on the way.
std::string PostScriptPart(const std::string& out, bool headerExpected) {
  if (out.size() < kTrailer.size() || out.compare(out.size() - kTrailer.size(), kTrailer.size(), kTrailer) != 0) {
    Violation("the job does not end with the end-of-job line", Escaped(out.substr(out.size() > 200 ? out.size() - 200 : 0)));
  }
  const std::string body = out.substr(0, out.size() - kTrailer.size());
  if (!headerExpected) return body;
  if (body.compare(0, kJobStart.size(), kJobStart) != 0) Violation("header without the job-start line", Escaped(body));
  size_t pos = kJobStart.size();
  for (;;) {
    const size_t nl = body.find('\n', pos);
    if (nl == std::string::npos) Violation("header ends without the enter-PostScript line", Escaped(body, 4000));
    const std::string line = body.substr(pos, nl + 1 - pos);
    pos = nl + 1;
    if (line == kEnterPS) return body.substr(pos);
    CheckHeaderLine(line, body.substr(0, pos));
  }
}

std::string ExpectedPageLines(int pages, const char* copies) {
  std::string s;
  for (int i = 1; i <= pages; ++i) s += "PAGE:" + std::to_string(i) + " " + copies + "\n";
  return s;
}

// The records of the job that ran with argv, as its Job read them: read again by a Job of its own
// (its arguments, PPD and tickets), whose status lines go to status (which must outlive it).
std::unique_ptr<Job> ReadJobAgain(std::vector<char*>& argv, FILE* status) {
  FilterStreams streams;
  streams.status = status;
  auto job = std::make_unique<Job>(6, argv.data(), streams);
  if (job->ReadArguments()) {
    job->OpenPPD();
    job->ReadTickets();
  }
  return job;
}

// The copying loop alone on the body, with small reads, must write what the plain reading gives.
// The overlay takes the job's PPD, as the job's own does (its showpage choice).
void CheckCopyLoop(const PsOptionWatermark& watermark, const std::string& ppdText, const std::string& bodyPath,
                   size_t readSize, const std::string& expected) {
  const int fd = open(bodyPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Violation("cannot reopen the body");
  ppd_file_t* ppd = ppdText.empty() ? nullptr : ppdOpenFile(gFolders->ppd.c_str());
  const FilterStreams streams;
  WatermarkOverlay overlay(streams, watermark, ppd);
  MemoryStream out;
  PSCopyOptions options;
  options.out = out.stream;
  options.hook = WatermarkOutputPSCommandFromFilter;
  options.hookContext = &overlay;
  options.closingByte4 = true;
  options.readSize = readSize;
  CopyPSLines(fd, options);
  close(fd);
  if (ppd != nullptr) ppdClose(ppd);
  const std::string got = out.text();
  if (got != expected) {
    Violation("copying loop with reads of " + std::to_string(readSize) + " bytes",
              FirstDifference(expected, got));
  }
}

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The debug logs never show a password, whatever the spelling of its key. A password is looked for
// by its first 8 characters when they can only have come from it: a Base64 word with at least three
// digits and two letters that no other input holds and that is no part of a name the filter writes
// itself.
void CheckLogsHidePasswords(const std::string& logs, const std::string& options, const std::string& others) {
  cups_option_t* parsed = nullptr;
  const int n = cupsParseOptions(options.c_str(), 0, &parsed);
  for (const char* key : kPasswordTicketKeys) {
    const char* value = cupsGetOption(key, n, parsed);
    if (value == nullptr || strlen(value) < 8) continue;
    const std::string word(value, 8);
    int digits = 0;
    int letters = 0;
    bool base64 = true;
    for (char c : word) {
      digits += c >= '0' && c <= '9';
      letters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      base64 = base64 && (isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=');
    }
    if (!base64 || digits < 3 || letters < 2) continue;
    if (Occurrences(options, word) > 1 || others.find(word) != std::string::npos) continue;
    bool ownName = false;
    for (const char* name : {"ISO88592", "ISO88595", "JISX02011976", "HPROMAN8"}) ownName = ownName || strstr(name, word.c_str());
    if (ownName) continue;
    if (logs.find(word) != std::string::npos) {
      const std::string detail = std::string(key) + " = " + Escaped(value) + "\n" + Escaped(logs, 3000);
      cupsFreeOptions(n, parsed);
      Violation("a password in the debug log", detail);
    }
  }
  cupsFreeOptions(n, parsed);
}

// Every block mapper the processor runs must mark the same bytes as the plain test of each byte.
void CheckBlockMappers(const std::string& body) {
  const size_t words = (body.size() + 63) / 64;
  std::string padded = body;
  padded.resize(64 * words, '\0');
  std::vector<uint64_t> wantEnds(words, 0);
  std::vector<uint64_t> wantStarts(words, 0);
  for (size_t i = 0; i < padded.size(); ++i) {
    const char c = padded[i];
    if (c == '\n' || c == '\r') wantEnds[i / 64] |= uint64_t{1} << (i % 64);
    if (c == 'e' || c == 'b' || c == 's' || c == '%') wantStarts[i / 64] |= uint64_t{1} << (i % 64);
  }
  std::vector<uint64_t> ends(words);
  std::vector<uint64_t> starts(words);
  int count = 0;
  const BlockMapperVariant* variants = AvailableBlockMappers(&count);
  for (int v = 0; v < count; ++v) {
    variants[v].map(padded.data(), words, ends.data(), starts.data());
    if (ends != wantEnds || starts != wantStarts) Violation(std::string("block mapper ") + variants[v].name);
  }
}

// Each run starts as a new process would (its streams are set for the run and put back after).
void ClearSignals() {
  CancelJob = 0;
  AbortJob = 0;
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolders = new Folders;
  gFolders->spool = FreshDir("spool");
  gFolders->logs = FreshDir("logs");
  gFolders->noLogs = FreshDir("nologs");
  gFolders->ppd = ScratchDir() + "/job.ppd";
  gFolders->body = ScratchDir() + "/job.ps";
  gFolders->out = ScratchDir() + "/job.out";
  setenv("TMPDIR", gFolders->spool.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::vector<std::string> f = SplitFields(data + 1, size - 1, 5);
  const std::string& options = f[0];
  const std::string& user = f[1];
  const std::string& title = f[2];
  const std::string& ppdText = f[3];
  const std::string& body = f[4];
  const bool logs = (flags & 0x01) != 0;
  const bool fromStdin = (flags & 0x02) != 0;

  WriteFile(gFolders->body, body);
  if (ppdText.empty()) {
    unsetenv("PPD");
  } else {
    WriteFile(gFolders->ppd, ppdText);
    setenv("PPD", gFolders->ppd.c_str(), 1);
  }
  if (logs) {
    WriteFile(gFolders->logs + "/FFLOG", "");
    WriteFile(gFolders->logs + "/FFERR", "");
  }
  if (fromStdin) {
    const int fd = open(gFolders->body.c_str(), O_RDONLY);
    if (fd < 0) Violation("cannot open the body");
    if (fd != STDIN_FILENO) {
      dup2(fd, STDIN_FILENO);
      close(fd);
    }
  }

  std::string copies = "1";
  std::vector<std::string> args = {"jobfilter", "7", user, title, copies, options};
  if (!fromStdin) args.push_back(gFolders->body);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  ClearSignals();
  const bool toFile = (flags & 0x80) != 0;
  MemoryStream out;
  MemoryStream status;
  FILE* outFile = toFile ? fopen(gFolders->out.c_str(), "w+") : nullptr;
  if (toFile && outFile == nullptr) Violation("cannot open " + gFolders->out);
  const FilterRun run{.printer = toFile ? outFile : out.stream,
                      .status = status.stream,
                      .logDirectory = logs ? gFolders->logs : gFolders->noLogs};
  const int exitStatus = JobFilterMain(static_cast<int>(args.size()), argv.data(), run);
  MemoryStream statusReadAgain;  // what the job read again says is not looked at
  const std::unique_ptr<Job> readJob = ReadJobAgain(argv, statusReadAgain.stream);
  const JobRecords& records = readJob->records();
  // The watermark's WARNING: lines say why a mark is left out; they come before the job's other
  // status lines and are checked apart from them.
  std::string warnings;
  std::string statusText;
  {
    const std::string all = status.text();
    for (size_t at = 0; at < all.size();) {
      const size_t end = all.find('\n', at);
      const size_t next = end == std::string::npos ? all.size() : end + 1;
      (all.compare(at, 9, "WARNING: ") == 0 && statusText.empty() ? warnings : statusText) += all.substr(at, next - at);
      at = next;
    }
  }
  std::string printed;
  if (toFile) {
    fclose(outFile);
    printed = ReadFile(gFolders->out);
  } else {
    printed = out.text();
  }
  std::string ticketOptions;
  if (!TicketOptions(options, user, ppdText, &ticketOptions)) {
    if (exitStatus != 1) Violation("a job with a value that cannot be sent exits " + std::to_string(exitStatus));
    if (!printed.empty()) Violation("a refused job wrote to the printer", Escaped(printed, 4000));
    if (statusText.rfind("ERROR: ", 0) != 0 || statusText.find('\n') + 1 != statusText.size())
      Violation("a refused job gives not one error line", Escaped(statusText));
  } else if (RefusalDue(records, ticketOptions, ppdText)) {
    if (exitStatus != 1) Violation("a held job that loses its hold exits " + std::to_string(exitStatus));
    if (!printed.empty()) Violation("a refused held job wrote to the printer", Escaped(printed, 4000));
    if (statusText.rfind("ERROR: Held job not printed: ", 0) != 0 || statusText.find('\n') + 1 != statusText.size())
      Violation("a refused held job gives not one error line", Escaped(statusText));
  } else if (AccountingRefusalDue(records, ticketOptions, ppdText)) {
    if (exitStatus != 1) Violation("an accounted job that loses its accounting exits " + std::to_string(exitStatus));
    if (!printed.empty()) Violation("a refused accounted job wrote to the printer", Escaped(printed, 4000));
    if (statusText.rfind("ERROR: Accounted job not printed: ", 0) != 0 ||
        statusText.find('\n') + 1 != statusText.size())
      Violation("a refused accounted job gives not one error line", Escaped(statusText));
  } else if (exitStatus != 0) {
    Violation("exit status " + std::to_string(exitStatus), Escaped(statusText));
  }
  // What every job must leave behind, a refused one too.
  const auto checkLeftovers = [&] {
    const std::vector<std::string> left = FolderEntries(gFolders->spool);
    if (!left.empty()) Violation("file left in the temporary folder", left.front());
    if (logs) {
      CheckLogsHidePasswords(ReadFile(gFolders->logs + "/FFLOG") + ReadFile(gFolders->logs + "/FFERR"), ticketOptions,
                             user + "\n" + title + "\n" + ppdText + "\n" + body);
    }
  };
  if (exitStatus != 0) {
    checkLeftovers();
    return 0;
  }

  bool decomposition = false;
  const bool headerExpected = HeaderExpected(ticketOptions, ppdText, &decomposition);
  const std::string ps = PostScriptPart(printed, headerExpected);
  const PSModel model = ModelPostScript(body, records.watermark, ShowpageChoice(ppdText), JobIsLaidOutNUp(records));
  if (ps != model.out) Violation("PostScript part differs from the input", FirstDifference(model.out, ps));
  // Both paths report every page (the decomposition path as its copy back sends it).
  const std::string pageLines = ExpectedPageLines(model.pages, copies.c_str());
  if (statusText != pageLines) Violation("page lines", FirstDifference(pageLines, statusText));
  const char kFontLost[] = "WARNING: the watermark font name holds nothing a PostScript name can; the watermark is left out\n";
  const bool fontLost = ModelWatermarkRequested(records.watermark) && ModelFontNameLost(records.watermark);
  if (fontLost != (warnings.find(kFontLost) != std::string::npos))
    Violation("the warning of a lost watermark font name", Escaped(warnings));
  checkLeftovers();
  CheckBlockMappers(body);
  if ((flags & 0x04) != 0) {
    const size_t step = static_cast<size_t>((flags >> 3) & 15) + 1;
    CheckCopyLoop(records.watermark, ppdText, gFolders->body, body.size() <= 512 ? step : 64 * step + 1, model.out);
  }
  return 0;
}
