// The PostScript pass-through: the line table, pieces of long lines, the closing byte 4, page
// lines, cancellation and broken pipes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FilterState.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "PSBlockMap.h"
#include "PSPassThrough.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";

struct PassCase {
  const char* label;
  std::string input;
  std::string copies;
  std::string output;  // expected PostScript part of standard output
  std::string status;  // expected standard error
};

std::string S(const char* bytes, size_t n) { return std::string(bytes, n); }

class PassThroughExamples : public testing::TestWithParam<PassCase> {};

TEST_P(PassThroughExamples, WritesTheInputWithPageLines) {
  const PassCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.file("job.ps"), c.input);
  const RunResult r = RunFilterProcess(FilterArgs("", dir.file("job.ps"), "t", c.copies));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(c.output + kTrailer, r.out));
  EXPECT_EQ(r.err, c.status);
}

const std::string kLong20000(20000, 'x');
const std::string kPiece(8065, 'x');
const std::string kLongCopies(5000, '7');

INSTANTIATE_TEST_SUITE_P(
    Examples, PassThroughExamples,
    testing::Values(
        PassCase{"ShowpageDocument", "%!PS\nshowpage\n%%EOF\n", "1", "%!PS\nshowpage\n%%EOF\n\x04",
                 "PAGE:1 1\n"},
        PassCase{"CopiesVerbatim", "ep\nendp\n", "02", "ep\nendp\n\x04", "PAGE:1 02\nPAGE:2 02\n"},
        PassCase{"LongCopiesText", "ep\nep\n", kLongCopies, "ep\nep\n\x04",
                 "PAGE:1 " + kLongCopies + "\nPAGE:2 " + kLongCopies + "\n"},
        PassCase{"Byte4AlreadyLast", "%!PS\nshowpage\n\x04", "1", "%!PS\nshowpage\n\x04", "PAGE:1 1\n"},
        PassCase{"Byte4ThenLineEnd", "%!PS\n\x04\n", "1", "%!PS\n\x04\n\x04", ""},
        // an unterminated last line is written but not compared
        PassCase{"UnterminatedLastLine", "%!PS\nep\nshowpage", "1", "%!PS\nep\nshowpage\x04", "PAGE:1 1\n"},
        PassCase{"IndentedShowpage", "  showpage\n", "1", "  showpage\n\x04", ""},
        PassCase{"ShowpageWithComment", "showpage % end\n", "1", "showpage % end\n\x04", ""},
        PassCase{"UpperCase", "SHOWPAGE\nEP\n", "1", "SHOWPAGE\nEP\n\x04", ""},
        PassCase{"CRLF", "bp\r\nep\r\n", "1", "bp\r\nep\r\n\x04", "PAGE:1 1\n"},
        PassCase{"CROnly", "ep\rendp\r", "1", "ep\rendp\r\x04", "PAGE:1 1\nPAGE:2 1\n"},
        PassCase{"Line20000", kLong20000, "1", kLong20000 + "\x04", ""},
        // the 8065-byte piece goes out first; the compared rest is "ep"
        PassCase{"PieceThenEp", kPiece + "ep\n", "1", kPiece + "ep\n\x04", "PAGE:1 1\n"},
        // the first piece takes the "e", so "p" is compared
        PassCase{"EpAcrossPieces", kPiece.substr(1) + "ep\n", "1", kPiece.substr(1) + "ep\n\x04", ""},
        PassCase{"NulEndsComparedText", S("ep\0junk\n", 8), "1", S("ep\0junk\n\x04", 9), "PAGE:1 1\n"},
        PassCase{"NulFirst", S("\0ep\n", 4), "1", S("\0ep\n\x04", 5), ""},
        PassCase{"EmptyInput", "", "1", "", ""}),
    CaseName<PassCase>);

// ---- In-process copier runs ----

// A hook that marks where each event's fragment goes.
void MarkerHook(int event, int /*page*/, FILE* out, void* /*context*/) { fprintf(out, "<%d>", event); }

struct CopyRun {
  std::string out;
  std::string status;
  std::string log;
  PSCopyResult result;
};

// Runs the copier over input with a marker hook and page lines, with or without log copies (which
// make it look at every line); cancel: the job is cancelled from the start.
CopyRun RunCopier(const std::string& input, size_t readSize = 0, bool cancel = false, bool withLog = true) {
  ClearSignals();
  CancelJob = cancel ? 1 : 0;
  TempDir dir;
  WriteFile(dir.file("job.ps"), input);
  const int in = open(dir.file("job.ps").c_str(), O_RDONLY);
  CapturedStreams streams(withLog);
  PSCopyOptions options;
  options.out = streams.streams().printer;
  options.copies = "1";
  options.status = streams.streams().status;
  options.hook = MarkerHook;
  options.log = streams.streams().log;
  options.closingByte4 = true;
  options.readSize = readSize;
  CopyRun run;
  run.result = CopyPSLines(in, options);
  close(in);
  run.out = streams.printed();
  run.status = streams.status();
  run.log = streams.logged();
  return run;
}

TEST(PassThroughEvents, FragmentsGoBeforeOrAfterTheirLines) {
  const std::string input =
      "%%BeginProlog\n%%EndProlog\n%%EndSetup\nbp\n%%EndPageSetup\nep\nendp\nshowpage\n" + kPiece + "ep\n";
  const std::string expected =
      "%%BeginProlog\n<13><14>%%EndProlog\n<30><16>%%EndSetup\nbp\n<23>%%EndPageSetup\n<24><27>ep\n"
      "<28>endp\n<29>showpage\n" +
      kPiece + "<27>ep\n\x04";
  const CopyRun run = RunCopier(input);
  EXPECT_TRUE(SameBytes(expected, run.out));
  EXPECT_EQ(run.status, "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\nPAGE:4 1\n");
  EXPECT_EQ(run.result.pages, 4);
}

TEST(PassThroughEvents, LogGetsCopiedLinesButNotEarlierPiecesOrTheLastLine) {
  const CopyRun run = RunCopier("a\r\n" + kPiece + "yz\n" + "tail");
  EXPECT_TRUE(SameBytes("a\r\nyz\n", run.log));
  EXPECT_TRUE(SameBytes("a\r\n" + kPiece + "yz\ntail\x04", run.out));
}

// ---- Equivalence with the byte-at-a-time copy ----

// The copy as the line table describes it, one byte at a time with an 8065-byte line buffer.
CopyRun ReferenceCopy(const std::string& input, bool cancel) {
  CopyRun run;
  if (input.empty()) {
    run.result.emptyInput = true;
    return run;
  }
  char buf[8192];
  size_t n = 0;
  int last = -1;
  auto write = [&](const char* p, size_t k) {
    run.out.append(p, k);
    if (k > 0) last = static_cast<unsigned char>(p[k - 1]);
  };
  auto hook = [&](int event) { run.out += "<" + std::to_string(event) + ">"; };
  auto pageLine = [&] { run.status += "PAGE:" + std::to_string(++run.result.pages) + " 1\n"; };
  // The page structure: "%%Page:" sections, the prolog, embedded documents.
  bool seenSection = false, sectionOpen = false, sectionEnded = false, inProlog = false, installSent = false;
  int prologPageEnds = 0;
  int documents = 0;
  for (char c : input) {
    if (c != '\r' && c != '\n') {
      buf[n++] = c;
      if (n == 8065) {
        write(buf, n);
        n = 0;
      }
      continue;
    }
    buf[n] = '\0';
    const std::string line(buf);  // up to the first NUL
    const std::string raw(buf, n);
    auto copy = [&] {
      write(buf, n);
      write(&c, 1);
      run.log.append(buf, n);
      run.log += c;
    };
    auto install = [&] {
      if (!installSent) hook(30);
      installSent = true;
    };
    // The open section ends before this line; false when cancelled there.
    auto endSection = [&] {
      if (!sectionOpen || sectionEnded) return true;
      sectionEnded = true;
      pageLine();
      return !cancel;
    };
    bool pageEnd = false;
    if (raw.rfind("%%Page:", 0) == 0 && documents == 0) {
      if (!endSection()) {
        run.result.cancelled = true;
        break;
      }
      if (!seenSection) install();
      seenSection = sectionOpen = true;
      sectionEnded = false;
      prologPageEnds = 0;
      copy();
      n = 0;
      continue;
    }
    if (raw.rfind("%%BeginDocument", 0) == 0) ++documents;
    if (line == "ep" || line == "endp" || line == "showpage") {
      // a page end unless inside an embedded document, after the section's own or in the prolog
      if (documents == 0 && sectionOpen && !sectionEnded) {
        pageEnd = true;
        sectionEnded = true;
      } else if (documents == 0 && !sectionOpen && !seenSection) {
        pageEnd = !inProlog;
        prologPageEnds += inProlog ? 1 : 0;
      }
      hook(line == "ep" ? 27 : line == "endp" ? 28 : 29);
      if (pageEnd) pageLine();
      copy();
    } else if (line == "bp" || line == "%%EndPageSetup" || line == "%%BeginProlog") {
      if (line == "%%BeginProlog" && documents == 0) inProlog = true;
      copy();
      hook(line == "bp" ? 23 : line == "%%EndPageSetup" ? 24 : 13);
    } else if (line == "%%EndSetup" || line == "%%EndProlog") {
      if (line == "%%EndProlog" && documents == 0) inProlog = false;
      if (line == "%%EndSetup" && documents == 0 && !inProlog) install();
      hook(line == "%%EndSetup" ? 16 : 14);
      copy();
    } else if ((line == "%%Trailer" || line == "%%EOF") && documents == 0) {
      if (!endSection()) {
        run.result.cancelled = true;
        break;
      }
      sectionOpen = false;
      copy();
    } else {
      if (line == "%%EndDocument" && documents > 0) --documents;
      copy();
    }
    n = 0;
    if (pageEnd && cancel) {
      run.result.cancelled = true;
      break;
    }
  }
  if (!run.result.cancelled) {
    write(buf, n);
    if (sectionOpen && !sectionEnded) pageLine();
    for (; !seenSection && prologPageEnds > 0; --prologPageEnds) pageLine();
  }
  if (last != 4) run.out += '\x04';
  return run;
}

// Random PostScript-like input: table lines (whole, decorated, after NULs), short lines with NULs
// and control bytes, lines just below, at and above multiples of 8065 that end in table words,
// mixed CR, LF, CRLF and missing line ends, sometimes ending in the byte 4.
std::string RandomInput(std::mt19937& rng) {
  static const char* const words[] = {"ep",
                                      "endp",
                                      "showpage",
                                      "bp",
                                      "%%EndSetup",
                                      "%%EndPageSetup",
                                      "%%BeginProlog",
                                      "%%EndProlog",
                                      "e",
                                      "%%",
                                      "showpag",
                                      "ep ",
                                      "%%Page: 1 1",
                                      "%%Page:",
                                      "%%Trailer",
                                      "%%EOF",
                                      "%%BeginDocument: a",
                                      "%%EndDocument"};
  static const char* const ends[] = {"\n", "\r", "\r\n", "\n\r", "", "\n", "\n"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto randomBytes = [&](size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) {
      const int kind = pick(20);
      s += kind == 0 ? '\0' : kind == 1 ? '\x04' : static_cast<char>('a' + pick(26));
    }
    return s;
  };
  // Half the inputs have no line near the piece size, so that big blocks take the quick walk too.
  const bool longLines = pick(2) == 0;
  std::string input;
  const int tokens = pick(40);
  for (int t = 0; t < tokens; ++t) {
    const std::string word = words[pick(18)];
    switch (pick(longLines ? 6 : 4)) {
      case 0:
      case 1:
        input += word;
        break;
      case 2:
        input += word + std::string(1, '\0') + randomBytes(static_cast<size_t>(pick(5)));
        break;
      case 3:
        input += randomBytes(static_cast<size_t>(pick(2) == 0 ? pick(80) : pick(3000)));
        break;
      default: {
        const size_t around = 8065u * static_cast<size_t>(1 + pick(2));
        const size_t len = around - 4 + static_cast<size_t>(pick(9));
        std::string line = randomBytes(len);
        line.replace(line.size() - std::min(line.size(), word.size()), word.size(), word);
        input += line;
      }
    }
    input += ends[pick(7)];
  }
  if (pick(4) == 0) input += '\x04';
  return input;
}

TEST(PassThroughEquivalence, SameBytesAsTheByteAtATimeCopy) {
  std::mt19937 rng(20240611);
  const size_t readSizes[] = {1, 2, 7, 100, 8064, 8065, 8066, 16130, 65536, 0};
  for (int i = 0; i < 250; ++i) {
    const std::string input = RandomInput(rng);
    size_t readSize = readSizes[rng() % (sizeof readSizes / sizeof readSizes[0])];
    if (readSize < 64 && input.size() > 20000) readSize = 64;  // keep the tiny reads cheap
    const bool cancel = rng() % 5 == 0;
    const CopyRun expected = ReferenceCopy(input, cancel);
    // With the log every line is looked at; without it only the lines that may be table lines.
    for (const bool withLog : {true, false}) {
      const CopyRun actual = RunCopier(input, readSize, cancel, withLog);
      SCOPED_TRACE("case " + std::to_string(i) + ", " + std::to_string(input.size()) + " bytes, read size " +
                   std::to_string(readSize) + (cancel ? ", cancelled" : "") + (withLog ? ", logged" : ""));
      ASSERT_TRUE(SameBytes(expected.out, actual.out));
      ASSERT_EQ(expected.status, actual.status);
      if (withLog) {
        ASSERT_TRUE(SameBytes(expected.log, actual.log));
      }
      ASSERT_EQ(expected.result.cancelled, actual.result.cancelled);
      ASSERT_EQ(expected.result.emptyInput, actual.result.emptyInput);
    }
  }
  ClearSignals();
}

TEST(PassThroughEquivalence, EveryBlockMapperAgreesWithThePortableOne) {
  int count = 0;
  const BlockMapperVariant* variants = AvailableBlockMappers(&count);
  ASSERT_GE(count, 1);
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    const size_t words = 1 + rng() % 40;
    std::string data(64 * words, '\0');
    for (char& c : data) {
      const unsigned r = rng() % 16;
      c = r == 0 ? '\n' : r == 1 ? '\r' : r == 2 ? 'e' : r == 3 ? '%' : static_cast<char>(rng());
    }
    std::vector<uint64_t> ends(words), starts(words), otherEnds(words), otherStarts(words);
    variants[0].map(data.data(), words, ends.data(), starts.data());
    for (int v = 1; v < count; ++v) {
      variants[v].map(data.data(), words, otherEnds.data(), otherStarts.data());
      ASSERT_EQ(ends, otherEnds) << variants[v].name;
      ASSERT_EQ(starts, otherStarts) << variants[v].name;
    }
  }
}

// ---- Real processes and signals ----

TEST(PassThroughSignals, TerminationDuringSecondPageStopsAfterItsEnd) {
  const std::string head = "%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n";
  auto page = [](int n) {
    return "%%Page: " + std::to_string(n) + "\nbp\n(page " + std::to_string(n) + ") show\nep\n";
  };
  FilterProcess p = StartFilterProcess(FilterArgs(""));
  ASSERT_GT(p.pid, 0);

  const std::string first = head + page(1);
  ASSERT_EQ(write(p.stdinFd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The first page's end is out, so the filter waits for more input: cancel now.
  std::string out = ReadUntil(p.stdoutFd, "ep\n");
  ASSERT_EQ(out, first);
  ASSERT_EQ(kill(p.pid, SIGTERM), 0);

  const std::string rest = page(2) + page(3) + "%%EOF\n";
  ASSERT_EQ(write(p.stdinFd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(p.stdinFd);
  const RunResult r = FinishFilterProcess(p);
  out += r.out;
  const std::string& err = r.err;

  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(first + page(2) + "\x04" + kTrailer, out));
  EXPECT_EQ(err, "PAGE:1 1\nPAGE:2 1\n");
}

// The job comes through a pipe, as from the filter in front of it in CUPS: it is still read to its
// end, so that filter does not fail as well, and no page is counted, since none reached the printer.
TEST(PassThroughSignals, BrokenOutputPipeGivesExitStatusOne) {
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  const std::string job = ReadFile(DataPath("job-ep.ps"));
  ASSERT_EQ(write(in[1], job.data(), job.size()), static_cast<ssize_t>(job.size()));
  close(in[1]);
  const RunResult r = RunFilterIntoBrokenPipe(FilterArgs(), "/proc/self/fd/" + std::to_string(in[0]));
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "");
  char rest = 0;
  EXPECT_EQ(read(in[0], &rest, 1), 0) << "the job was not read to its end";
  close(in[0]);
}


// Signals that come before the program's first instruction, held back by the mask the parent gave
// it: the filter unblocks them only once its handlers are in place, so none ends it with no output,
// and a blocked SIGPIPE still fails the job whose pipe broke.
struct EarlySignalCase {
  const char* label;
  std::vector<int> blocked;
  std::vector<int> pending;
  bool brokenPipe;
  int exitStatus;
  const char* out;  // fixture name of the whole stream, or null when the pipe broke
  const char* err;
};

class PassThroughEarlySignals : public testing::TestWithParam<EarlySignalCase> {};

TEST_P(PassThroughEarlySignals, HandledFromTheStart) {
  const EarlySignalCase& c = GetParam();
  const RunResult r = RunFilterWithSignals(FilterArgs("", DataPath("job-ep.ps")), "", c.blocked, c.pending,
                                           c.brokenPipe);
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitStatus, c.exitStatus);
  if (c.out != nullptr) {
    const std::string job = ReadFile(DataPath("job-ep.ps"));
    const std::string firstPage = job.substr(0, job.find("ep\n", job.find("%%Page: 1")) + 3);
    const std::string expected = std::string(c.out) == "first page" ? firstPage + "\x04" + kTrailer
                                                                    : ReadFile(ExpectedPath(c.out));
    EXPECT_TRUE(SameBytes(expected, r.out));
  }
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, PassThroughEarlySignals,
    testing::Values(
        // Cancelled before the first read: the first page is the current one.
        EarlySignalCase{"TerminationBeforeTheFirstRead", {SIGTERM}, {SIGTERM}, false, 0, "first page", "PAGE:1 1\n"},
        // A SIGPIPE that comes early fails the job, as a broken pipe does.
        EarlySignalCase{"PipeSignalBeforeTheFirstRead", {SIGPIPE}, {SIGPIPE}, false, 1, "job-ep.pjl",
                        "PAGE:1 1\nPAGE:2 1\n"},
        // The pipe is broken from the start: no page reaches the printer, none is counted.
        EarlySignalCase{"BrokenPipeWithThePipeSignalBlocked", {SIGPIPE}, {}, true, 1, nullptr, ""},
        EarlySignalCase{"BrokenPipeWithBothBlocked", {SIGPIPE, SIGTERM}, {}, true, 1, nullptr, ""}),
    CaseName<EarlySignalCase>);

// ---- Jobs laid out n-up ----

// Two sheet sides as CUPS's pstops lays out three pages 2-up: each side begins with its "%%Page:"
// comment and holds the pages' own ends, the last one a "showpage" for its empty place.
const std::string kTwoUp =
    "%!PS-Adobe-3.0\n%%Pages: (atend)\n%%EndComments\n%%BeginProlog\nuserdict/showpage{}put\n%%EndProlog\n"
    "%%Page: (1) 1\nbp\nep\nbp\nep\nESPshowpage\n%%Page: (2) 2\nbp\nep\nshowpage\nESPshowpage\n%%Trailer\n%%EOF\n";
const std::string kSecondSide = "%%Page: (2) 2\n";

// The shape of groff's PostScript: the page-end procedure's showpage on a line of its own in the
// prolog, the pages ending in a call of it.
const std::string kGroffLike =
    "%!PS-Adobe-3.0\n%%Pages: 3\n%%EndComments\n%%BeginProlog\n/EP{\nlevel0 restore\nshowpage\n}def\n"
    "/BP{/level0 save def}def\n%%EndProlog\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\n%%BeginPageSetup\nBP\n"
    "%%EndPageSetup\n(one) show EP\n%%Page: 2 2\n%%BeginPageSetup\nBP\n%%EndPageSetup\n(two) show EP\n"
    "%%Page: 3 3\n%%BeginPageSetup\nBP\n%%EndPageSetup\n(three) show EP\n%%Trailer\nend\n%%EOF\n";

struct SheetCase {
  const char* label;
  std::string input;
  const char* options;
  bool decomposition;
  std::string status;
};

class PassThroughSheets : public testing::TestWithParam<SheetCase> {};

// With number-up, a page is a sheet side, as CUPS counts it on a stock queue; the stream is the same.
TEST_P(PassThroughSheets, CountedAsCupsLaidThemOut) {
  const SheetCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.file("job.ps"), c.input);
  const RunResult r = RunFilterProcess(FilterArgs(c.options, dir.file("job.ps")),
                                       c.decomposition ? DataPath("decomp.ppd") : "");
  EXPECT_EQ(r.exitStatus, 0);
  const std::string header = c.decomposition ? "\x1b%-12345X@PJL COMMENT ===from OS X===\n@PJL SET JOBATTR=\"@TCPR=33\"\n"
                                               "@PJL SET JOBATTR=\"@GCPR=33\"\n@PJL SET JOBATTR=\"@ICPR=34\"\n"
                                               "@PJL ENTER LANGUAGE=POSTSCRIPT\n"
                                             : "";
  EXPECT_TRUE(SameBytes(header + c.input + "\x04" + kTrailer, r.out));
  EXPECT_EQ(r.err, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PassThroughSheets,
    testing::Values(
        // one page a section, as pstops counts it, at the section's first page end
        SheetCase{"OnePerSheetCountsSections", kTwoUp, "", false, "PAGE:1 1\nPAGE:2 1\n"},
        SheetCase{"TwoUpCountsSheetSides", kTwoUp, "number-up=2", false, "PAGE:1 1\nPAGE:2 1\n"},
        SheetCase{"TwoUpOnTheDecompositionPath", kTwoUp, "number-up=2", true, "PAGE:1 1\nPAGE:2 1\n"},
        // without the comments nothing was laid out: the page ends count
        SheetCase{"TwoUpWithoutPageComments", "%!PS\nep\nep\nep\n", "number-up=2", false,
                  "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n"},
        // a page end before the first comment is a page of its own
        SheetCase{"PageEndBeforeTheFirstComment", "%!PS\nshowpage\n%%Page: 1 1\nep\nep\n", "number-up=4",
                  false, "PAGE:1 1\nPAGE:2 1\n"},
        // groff: a showpage line in the prolog's EP procedure, pages that end in EP
        SheetCase{"ShowpageLineInTheProlog", kGroffLike, "", false, "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n"},
        SheetCase{"ShowpageLineInThePrologSpooled", kGroffLike, "", true, "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n"},
        SheetCase{"ShowpageLineInThePrologTwoUp", kGroffLike, "number-up=2", false,
                  "PAGE:1 1\nPAGE:2 1\nPAGE:3 1\n"},
        // ps2write, enscript: no page-end line at all; the trailer or the end of the job ends the last
        SheetCase{"SectionsWithoutPageEnds",
                  "%!PS-Adobe-3.0\n%%Page: 1 1\nS\n%%Page: 2 2\nS\n%%Trailer\n%%EOF\n", "", false,
                  "PAGE:1 1\nPAGE:2 1\n"},
        SheetCase{"LastSectionEndsWithTheJob", "%!PS-Adobe-3.0\n%%Page: 1 1\nS\n%%Page: 2 2\nS\n", "", true,
                  "PAGE:1 1\nPAGE:2 1\n"},
        // a job without "%%Page:" lines counts the prolog's page ends after all
        SheetCase{"NoSectionsThePrologCounts", "%!PS\n%%BeginProlog\nshowpage\n%%EndProlog\nshowpage\n", "",
                  false, "PAGE:1 1\nPAGE:2 1\n"},
        // an embedded document's sections and page ends are not the job's
        SheetCase{"EmbeddedDocument",
                  "%!PS-Adobe-3.0\n%%Page: 1 1\n%%BeginDocument: a.eps\n%%Page: 1 1\nshowpage\n%%EOF\n"
                  "%%EndDocument\nshowpage\n%%Page: 2 2\nshowpage\n%%Trailer\nshowpage\n%%EOF\n",
                  "", false, "PAGE:1 1\nPAGE:2 1\n"}),
    CaseName<SheetCase>);

// Cancelled in a page that ends inside a procedure: the page goes out whole, the next not at all.
TEST(PassThroughSheets, CancelStopsBeforeTheNextSection) {
  ClearSignals();
  CancelJob = 1;
  TempDir dir;
  WriteFile(dir.file("job.ps"), kGroffLike);
  const int in = open(dir.file("job.ps").c_str(), O_RDONLY);
  CapturedStreams streams;
  PSCopyOptions options;
  options.out = streams.streams().printer;
  options.copies = "1";
  options.status = streams.streams().status;
  options.closingByte4 = true;
  const PSCopyResult result = CopyPSLines(in, options);
  close(in);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.pages, 1);
  EXPECT_TRUE(SameBytes(kGroffLike.substr(0, kGroffLike.find("%%Page: 2 2\n")) + "\x04", streams.printed()));
  EXPECT_EQ(streams.status(), "PAGE:1 1\n");
  ClearSignals();
}

// Cancelled in a job laid out n-up: the current sheet side is finished, the next one not begun.
TEST(PassThroughSheets, CancelStopsBeforeTheNextSheetSide) {
  ClearSignals();
  CancelJob = 1;
  TempDir dir;
  WriteFile(dir.file("job.ps"), kTwoUp);
  const int in = open(dir.file("job.ps").c_str(), O_RDONLY);
  CapturedStreams streams;
  PSCopyOptions options;
  options.out = streams.streams().printer;
  options.copies = "1";
  options.status = streams.streams().status;
  options.closingByte4 = true;
  options.countSheets = true;
  const PSCopyResult result = CopyPSLines(in, options);
  close(in);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.pages, 1);
  EXPECT_TRUE(SameBytes(kTwoUp.substr(0, kTwoUp.find(kSecondSide)) + "\x04", streams.printed()));
  EXPECT_EQ(streams.status(), "PAGE:1 1\n");
  ClearSignals();
}

}  // namespace
