// The feature decomposition path: feature lines and marker lines to PJL, the spooled PostScript,
// a cancel, and whole jobs through the real program.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "CommandTables.h"
#include "DecompositionTestSupport.h"
#include "FeatureDecomposition.h"
#include "FilterState.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "PSPassThrough.h"
#include "PrintSettingsKeys.h"
#include "TicketRecords.h"
#include "WatermarkTestSupport.h"

using namespace zt::test;
namespace fs = std::filesystem;

namespace {

ZT_PRINT_CASES_BY_LABEL

// ---- Input lines to PJL lines ----

struct DecompCase {
  const char* label;
  std::string input;
  std::string pjl;  // everything in front of the enter-PostScript command
  const char* ppd = "decomp.ppd";
  int pages = 1;  // page ends in the input
};

class DecompositionLines : public testing::TestWithParam<DecompCase> {};

TEST_P(DecompositionLines, SendFeaturesAndKeepThePostScript) {
  const DecompCase& c = GetParam();
  SpoolPlace place;
  const DecompRun run = RunDecomposition(c.input, c.ppd, place.dir);
  EXPECT_EQ(run.result, 1);
  const bool ends4 = !c.input.empty() && c.input.back() == '\x04';
  const std::string postscript = c.input + (c.input.empty() || ends4 ? "" : "\x04");
  EXPECT_TRUE(SameBytes(c.pjl + kEnterPS + postscript, run.out));
  std::string pageLines;
  for (int page = 1; page <= c.pages; ++page) pageLines += "PAGE:" + std::to_string(page) + " 1\n";
  EXPECT_EQ(run.status, pageLines);
  EXPECT_TRUE(FolderEntries(place.dir).empty()) << "spool file left behind";
}

const std::string kLongChoice(30, 'N');

INSTANTIATE_TEST_SUITE_P(
    Edges, DecompositionLines,
    testing::Values(
        DecompCase{"NoFeatureLines", kHead + kTail, kMonoCpr},
        DecompCase{"ColorNonePhotoAuto",
                   kHead + Feature("*ZTColorMode", "Color") + "%%EndFeature\n" + Feature("*ZTRGBCorrection", "None") +
                       Feature("*ZTRGBImageType", "Photo") + Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR") + Cpr(13, 14) + TrcScr(13, 14)},
        DecompCase{"ColorPerceptualAdobeRGBScreen2",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBCorrection", "Perceptual") +
                       Feature("*ZTRGBInputProfile", "AdobeRGB") + Feature("*ZTEngineScreen", "Screen2") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR") + Attr("@RGBP=ADOBERGB") + Cpr(49, 50) + TrcScr(62)},
        DecompCase{"ColorSaturationNoProfileAuto",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBCorrection", "Saturation") +
                       Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        DecompCase{"ColorSaturationNoProfileScreen3",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBCorrection", "Saturation") +
                       Feature("*ZTEngineScreen", "Screen3") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR") + TrcScr(63)},
        DecompCase{"BlackScreen1",
                   kHead + Feature("*ZTColorMode", "Black") + Feature("*ZTEngineScreen", "Screen1") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + TrcScr(64)},
        DecompCase{"BlackAuto", kHead + Feature("*ZTColorMode", "Black") + Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + TrcScr(33, 34)},
        // both commands go out; the slot keeps the second choice
        DecompCase{"SameFeatureTwice",
                   kHead + Feature("*ZTColorMode", "Black") + Feature("*ZTColorMode", "Color") +
                       Feature("*ZTRGBCorrection", "None") + Feature("*ZTRGBImageType", "Standard") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + Attr("@RENDERMODE=COLOR") + Cpr(11, 12)},
        DecompCase{"ColorDensity",
                   kHead + Feature("*ZTColorDensityYellowHigh", "-3") + Feature("*ZTColorDensityYellowHigh", "+3") +
                       Feature("*ZTColorDensityYellowHigh", "+4") + Feature("*ZTColorDensityMagentaMid", "+1") + kTail,
                   kFirstFeature + Attr("@AJYH=0") + Attr("@AJYH=6") + Attr("@AJMM=4") + kMonoCpr},
        DecompCase{"FrameModeTrue", kHead + Feature("*ZTFrameMode", "True") + kTail, kFirstFeature + kBpp1 + kMonoCpr},
        DecompCase{"FrameModeFalseWithoutDefault", kHead + Feature("*ZTFrameMode", "False") + kTail,
                   kFirstFeature + kMonoCpr},
        DecompCase{"FrameModeFalseDefault8", kHead + Feature("*ZTFrameMode", "False") + kTail,
                   kFirstFeature + kBpp8 + kMonoCpr, "decomp-bpp8.ppd"},
        DecompCase{"FrameModeFalseDefault1", kHead + Feature("*ZTFrameMode", "False") + kTail,
                   kFirstFeature + kMonoCpr, "decomp-bpp1.ppd"},
        DecompCase{"FrameModeTrueDefault8", kHead + Feature("*ZTFrameMode", "True") + kTail,
                   kFirstFeature + kBpp1 + kMonoCpr, "decomp-bpp8.ppd"},
        DecompCase{"MarkerLineTrcScr", kHead + "% TSCR=1 GSCR=2 ISCR=3 TTRC=10 GTRC=11 ITRC=12\n" + kTail,
                   Attrs({"TSCR", "GSCR", "ISCR", "TTRC", "GTRC", "ITRC"}, {1, 2, 3, 10, 11, 12}) + kMonoCpr},
        DecompCase{"MarkerLineCpr", kHead + "%TCPR=3 GCPR=0 ICPR=1\n" + kTail,
                   Attrs({"TCPR", "GCPR", "ICPR"}, {3, 0, 1}) + kMonoCpr},
        // five of the six names are not enough, nor are two of the three
        DecompCase{"MarkerLineIncomplete", kHead + "% TSCR=1 GSCR=2 ISCR=3 TTRC=10 GTRC=11\n% TCPR=1 GCPR=2\n" + kTail,
                   kMonoCpr},
        DecompCase{"TwoFeatureLines",
                   kHead + Feature("*ZTTonerSaver", "Mode2") + Feature("*Smoothing", "True") + kTail,
                   kFirstFeature + "@PJL SET ECONOMODE=MODE2\n@PJL SET RET=ON\n" + kMonoCpr},
        DecompCase{"UnknownChoice", kHead + Feature("*ZTTrapMode", "True") + Feature("*ZTColorMode", "color") + kTail,
                   kFirstFeature + kMonoCpr},
        DecompCase{"RunsOfSpacesAndCRLF", kHead + "%%BeginFeature:   *ZTColorMode    Color  extra\r\n" + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        // only the last piece of a long line is examined
        DecompCase{"LongLineLastPieceIsFeature", kHead + kPiece + Feature("*ZTColorMode", "Black") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr},
        DecompCase{"LongLineFeatureInFirstPiece",
                   kHead + "%%BeginFeature: *ZTColorMode Black " + kPiece + "\n" + kTail, kMonoCpr},
        DecompCase{"NulEndsTheLine", kHead + Bytes("%%BeginFeature: *ZTColorMode Black\0 Color\n") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr},
        // an unterminated last line is spooled but not examined
        DecompCase{"UnterminatedFeatureLine", kHead + "%%BeginFeature: *ZTColorMode Color", kMonoCpr, "decomp.ppd", 0},
        DecompCase{"EndsWithByte4", kHead + kTail + "\x04", kMonoCpr},
        DecompCase{"EmptyInput", "", kMonoCpr, "decomp.ppd", 0},

        // ---- Limits ----
        // a longer choice replaces the slot's value and matches nothing
        DecompCase{"ChoiceLongerThanSlot",
                   kHead + Feature("*ZTColorMode", "Color") + Feature("*ZTRGBImageType", "Photo") +
                       Feature("*ZTRGBCorrection", "None") + Feature("*ZTRGBCorrection", "None" + kLongChoice) +
                       Feature("*ZTEngineScreen", "Auto") + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        DecompCase{"LongColorModeChoice", kHead + Feature("*ZTColorMode", "Color" + kLongChoice) + kTail,
                   kFirstFeature + kMonoCpr},
        // a feature line longer than 100 bytes is split whole
        DecompCase{"FeatureLineOver100Bytes",
                   kHead + "%%BeginFeature: *ZTColorMode" + std::string(120, ' ') + "Color\n" + kTail,
                   kFirstFeature + Attr("@RENDERMODE=COLOR")},
        DecompCase{"KeywordOver100Bytes", kHead + Feature("*" + std::string(300, 'Z'), "Color") + kTail,
                   kFirstFeature + kMonoCpr},
        // the first 100 digits count; the 100th has no partner in the list, so 67 gives 6
        DecompCase{"MoreThan100Digits", kHead + "% TCPR GCPR ICPR" + Repeat(" ABCD=5", 99) + " WXYZ=67 LATE=8\n" + kTail,
                   Repeat(Attr("@ABCD=5"), 99) + Attr("@WXYZ=6") + kMonoCpr},
        DecompCase{"PairsAndTriples", kHead + "% TCPR GCPR ICPR ABCD=123\n" + kTail,
                   Attr("@ABCD=12") + Attr("@CD=1=3") + kMonoCpr},
        // a value needs five bytes in front of it: at index 5 it is read, at index 4 or 0 skipped
        DecompCase{"DigitsNearLineStart", kHead + "12 TCPR GCPR ICPR\nabcd5 TCPR GCPR ICPR\nABCD=5 TCPR GCPR ICPR\n" + kTail,
                   Attr("@ABCD=5") + kMonoCpr},
        DecompCase{"FewerThanThreeTokens",
                   kHead + "%%BeginFeature: *ZTFrameMode\n%%BeginFeature:\n%%BeginFeature:*ZTFrameMode True\n" +
                       Feature("*ZTFrameMode", "True") + kTail,
                   kFirstFeature + kBpp1 + kMonoCpr},
        // a name that cannot stand inside a quoted PJL value is skipped
        DecompCase{"UnquotableName", kHead + "% TCPR GCPR ICPR \"ABC=1 A\tBC=2 ABCD=3\n" + kTail,
                   Attr("@ABCD=3") + kMonoCpr}),
    CaseName<DecompCase>);


TEST(GetSubString, BytesFromFirstToLastInclusive) {
  EXPECT_EQ(GetSubString("TSCR=12", 0, 3), "TSCR");
  EXPECT_EQ(GetSubString("TSCR=12", 5, 6), "12");
  EXPECT_EQ(GetSubString("TSCR=12", 5, 5), "1");
}


// ---- Cancel ----


// Nothing of the job has gone to the printer while it is spooled, so a cancel then sends none of
// its pages: the PostScript job is only the byte 4.
TEST(DecompositionCancel, CancelledWhileSpoolingSendsOnlyTheByte4) {
  SpoolPlace place;
  const std::string head = kHead + Feature("*ZTColorMode", "Black") + "%%EndSetup\n";
  const DecompRun run = RunDecomposition(head + Page(1) + Page(2) + Page(3), "decomp.ppd", place.dir, true);
  EXPECT_EQ(run.result, 1);
  EXPECT_TRUE(SameBytes(kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + kEnterPS + "\x04", run.out));
  EXPECT_EQ(run.status, "");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// Cancelled in the program's first instant: the same, and the end of job follows.
TEST(DecompositionCancel, TerminationBeforeTheFirstReadSendsOnlyTheByte4) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  const std::string jobPath = place.top.file("job.ps");
  WriteFile(jobPath, kHead + "%%EndSetup\n" + Page(1) + Page(2));
  const RunResult r = RunFilterWithSignals(FilterArgs("", jobPath), DataPath("decomp.ppd"), {SIGTERM}, {SIGTERM});
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(kJobStart + kMonoCpr + kEnterPS + "\x04" + kTrailer, r.out));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// Cancelled once two pages are in the spool file: none of them is sent.
TEST(DecompositionCancel, TerminationWhileSpoolingSendsOnlyTheByte4) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  FilterProcess p = StartFilterProcess(FilterArgs(""), DataPath("decomp.ppd"));
  ASSERT_GT(p.pid, 0);
  const std::string first = kHead + Feature("*ZTColorMode", "Black") + "%%EndSetup\n" + Page(1) + Page(2);
  ASSERT_EQ(write(p.stdinFd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The spooling pass writes out what it has before it waits for more input.
  for (int tries = 0; tries < 5000; ++tries) {
    const std::vector<std::string> entries = FolderEntries(place.dir);
    struct stat st;
    if (entries.size() == 1 && stat((place.dir + "/" + entries[0]).c_str(), &st) == 0 &&
        st.st_size == static_cast<off_t>(first.size())) {
      break;
    }
    usleep(1000);
  }
  ASSERT_EQ(kill(p.pid, SIGTERM), 0);
  const std::string rest = Page(3) + "%%EOF\n";
  ASSERT_EQ(write(p.stdinFd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(p.stdinFd);
  const RunResult r = FinishFilterProcess(p);
  const std::string& out = r.out;
  const std::string& err = r.err;
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(kJobStart + kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + kEnterPS + "\x04" +
                            kTrailer,
                        out));
  EXPECT_EQ(err, "");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

TEST(DecompositionCancel, TerminationDuringTheCopyBackStopsAtAPageEndAndRemovesTheSpool) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  // Far more than the pipe, the output buffer and a read block hold, so the filter is still
  // copying back when the first page has been read.
  std::string job = "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n";
  const std::string body = Repeat("72 720 moveto (a line of text on the page) show\n", 400);
  const int pages = 200;
  for (int p = 1; p <= pages; ++p) job += "%%Page: " + std::to_string(p) + "\nbp\n" + body + "ep\n";
  const std::string jobPath = place.top.file("job.ps");
  WriteFile(jobPath, job);

  FilterProcess p = StartFilterProcess(FilterArgs("", jobPath), DataPath("decomp.ppd"));
  ASSERT_GT(p.pid, 0);
  close(p.stdinFd);
  std::string out = ReadUntil(p.stdoutFd, kEnterPS + "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n%%Page: 1\nbp\n" + body + "ep\n");
  ASSERT_NE(out.find(body + "ep\n"), std::string::npos);

  // While it copies, the spool file is there: one file of the filter's user alone.
  const std::vector<std::string> entries = FolderEntries(place.dir);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(std::regex_match(entries[0], std::regex("zt[0-9]{14}-" + std::to_string(p.pid) + "-0\\.job")))
      << entries[0];
  struct stat st;
  ASSERT_EQ(lstat((place.dir + "/" + entries[0]).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());

  ASSERT_EQ(kill(p.pid, SIGTERM), 0);
  const RunResult r = FinishFilterProcess(p);
  out += r.out;
  const std::string& err = r.err;

  EXPECT_EQ(r.exitStatus, 0);
  const std::string end = "ep\n\x04" + kTrailer;
  ASSERT_GE(out.size(), end.size());
  EXPECT_TRUE(SameBytes(end, out.substr(out.size() - end.size())));
  EXPECT_EQ(out.find("%%Page: " + std::to_string(pages) + "\n"), std::string::npos) << "the whole job went out";
  // A page line for each page sent, and none for the others.
  int sent = 0;
  for (size_t at = out.find("\nep\n"); at != std::string::npos; at = out.find("\nep\n", at + 1)) ++sent;
  std::string pageLines;
  for (int page = 1; page <= sent; ++page) pageLines += "PAGE:" + std::to_string(page) + " 1\n";
  EXPECT_EQ(err, pageLines);
  EXPECT_TRUE(FolderEntries(place.dir).empty()) << "spool file left behind";
}


// ---- A whole job ----

// Accounting in user mode with an entered ID, a secured held job, a watermark on every page, and
// device features, through the real program.
TEST(DecompositionJob, AccountingHoldWatermarkAndFeaturesByteForByte) {
  const std::string p = zt::key::kPrintSettingsPrefix;
  const std::vector<std::pair<std::string, std::string>> settings = {
      {p + "JBAVersion", "201"}, {p + "JBADateStringTicket", "05/03/2011"}, {p + "JBATimeStringTicket", "14:05:09"},
      {p + "JBAHostNameStringTicket", "alice-pc"}, {p + "JBAIPAddressStringTicket", "IC0A80A15"},
      {p + "JBAManageTypeListTicketKey", "2"}, {p + "JBAUserIDListCtrlTicket", "2"},
      {p + "JBAAdminUserIDListCtrlTicket", "1"}, {p + "JBAUserIDTextEditTicket", "acct-7"},
      {p + "JBAUserPasswordTextEditTicket", "GxRFRkY="}, {p + "JBAGroupIDTextEditTicket", "sales"},
      {p + "SecureVersion", "201"}, {p + "PrintType", "5"}, {p + "PrintTypeUserName", "alice"},
      {p + "PrintTypePassword", "MTIzNA=="}, {p + "DocumentNameType", "1"}};
  // Red at density 50 on every page.
  PsOptionWatermark watermark = ExampleSettings();
  SetText(watermark.WMARKNameTicket, "Confidential");
  SetText(watermark.WMARKTextTicket, "(CONFIDENTIAL)");
  watermark.WMARKColorRTicket = 1;
  watermark.WMARKDensityTicket = 50;
  std::string options = WatermarkOptions(watermark);
  for (const auto& [name, value] : settings) options += " " + name + "=" + value;

  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  const RunResult r = RunFilterProcess(FilterArgs(options, DataPath("golden-decomp.ps"), "Budget 2026"),
                                       DataPath("golden-decomp.ppd"));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("golden-decomp.pjl")), r.out));
  EXPECT_EQ(r.err, "PAGE:1 1\nPAGE:2 1\n");
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// ---- The watermark events of the ordinary path ----

struct WatermarkCase {
  const char* label;
  const char* job;       // fixture
  int onlyFirst;
  const char* expected;  // fixture: the job as the ordinary path writes it with the watermark
};

class DecompositionWatermark : public testing::TestWithParam<WatermarkCase> {};

TEST_P(DecompositionWatermark, SpooledWithTheOrdinaryPathsFragments) {
  const WatermarkCase& c = GetParam();
  // The settings the expected fixtures were made with.
  PsOptionWatermark w = ExampleSettings();
  w.WMARKOnlyFirstTicket = c.onlyFirst;
  SpoolPlace place;
  const DecompRun run = RunDecomposition(ReadFile(DataPath(c.job)), "decomp.ppd", place.dir, false, &w);
  const std::string expected = ReadFile(ExpectedPath(c.expected));
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(SameBytes(kMonoCpr + kEnterPS + expected, run.out));
  // The spooling pass logs every line and fragment, as the ordinary path does; then come only the
  // command builder's lines, since the copy back logs nothing.
  const size_t spoolLine = run.log.find('\n');
  EXPECT_EQ(run.log.rfind("LOG: spool file = ", 0), 0u);
  const std::string lines = expected.substr(0, expected.size() - 1);
  EXPECT_TRUE(SameBytes(lines, run.log.substr(spoolLine + 1, lines.size())));
  EXPECT_EQ(run.log.substr(spoolLine + 1 + lines.size()).rfind("LOG:BuildPrintComand ", 0), 0u);
  EXPECT_EQ(run.log.find("LOG: spool file", spoolLine), std::string::npos);
  EXPECT_EQ(run.log.find("%%EOF", spoolLine + 1 + lines.size()), std::string::npos);
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, DecompositionWatermark,
    testing::Values(WatermarkCase{"EveryPage", "wm-pgsave-ep.ps", 0, "wm-pgsave-ep-every.pjl"},
                    WatermarkCase{"FirstPageOnly", "wm-pgsave-ep.ps", 1, "wm-pgsave-ep-first.pjl"},
                    WatermarkCase{"EndpPages", "wm-pm-endp.ps", 0, "wm-pm-endp-every.pjl"}),
    CaseName<WatermarkCase>);

}  // namespace
