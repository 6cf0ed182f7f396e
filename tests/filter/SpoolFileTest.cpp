// The decomposition path's spool file: its names, its safety and removal, its failures, the page
// ends and the copy back.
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

// ---- The spool file ----

// Local time in a known zone for the spool names.
class SpoolNames : public testing::Test {
 protected:
  void SetUp() override { tzset(); }
  void TearDown() override { tzset(); }
  ScopedEnv tz_{"TZ", "UTC"};
  // 3 May 2011 14:05:09 UTC
  static constexpr time_t kWhen = 1304431509;
};

TEST_F(SpoolNames, PatternIsZtTimeUniquePartJob) {
  EXPECT_EQ(BuildSpoolPath("/var/spool/cups/tmp", kWhen, 4711, 0), "/var/spool/cups/tmp/zt20110503140509-4711-0.job");
  EXPECT_EQ(BuildSpoolPath("/tmp", kWhen, 4711, 12), "/tmp/zt20110503140509-4711-12.job");
}

TEST_F(SpoolNames, DirectoryIsTmpdirElseTmp) {
  {
    ScopedEnv tmpdir("TMPDIR", "/var/spool/cups/tmp");
    EXPECT_EQ(SpoolDirectory(), "/var/spool/cups/tmp");
  }
  {
    ScopedEnv tmpdir("TMPDIR", "");
    EXPECT_EQ(SpoolDirectory(), "/tmp");
  }
  {
    ScopedEnv tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(SpoolDirectory(), "/tmp");
  }
}


TEST_F(SpoolNames, ExistingNamesAndLinksAreNeitherFollowedNorOverwritten) {
  SpoolPlace place;
  const long pid = static_cast<long>(getpid());
  const std::string victim = place.top.file("victim");
  WriteFile(victim, "someone's file");
  // the first candidate names: a link to a file, a dangling link, another run's spool file
  fs::create_symlink(victim, BuildSpoolPath(place.dir, kWhen, pid, 0));
  fs::create_symlink(place.top.file("nowhere"), BuildSpoolPath(place.dir, kWhen, pid, 1));
  WriteFile(BuildSpoolPath(place.dir, kWhen, pid, 2), "other job");

  const DecompRun run = RunDecomposition(kSmallJob, "decomp.ppd", place.dir, false, nullptr, kWhen);
  EXPECT_EQ(run.result, 1);
  EXPECT_TRUE(SameBytes(kSmallJobOut, run.out));
  EXPECT_EQ(ReadFile(victim), "someone's file");
  EXPECT_FALSE(fs::exists(place.top.file("nowhere")));
  EXPECT_TRUE(fs::is_symlink(BuildSpoolPath(place.dir, kWhen, pid, 0)));
  EXPECT_TRUE(fs::is_symlink(BuildSpoolPath(place.dir, kWhen, pid, 1)));
  EXPECT_EQ(ReadFile(BuildSpoolPath(place.dir, kWhen, pid, 2)), "other job");
  EXPECT_EQ(FolderEntries(place.dir).size(), 3u);  // its own spool file is gone
}

TEST_F(SpoolNames, EveryNameTakenFailsTheJobWithoutPostScript) {
  SpoolPlace place;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::create_symlink(place.top.file("nowhere"), BuildSpoolPath(place.dir, kWhen, static_cast<long>(getpid()), attempt));
  }
  const DecompRun run = RunDecomposition(kSmallJob, "decomp.ppd", place.dir, false, nullptr, kWhen);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status.rfind("ERROR: cannot create the spool file ", 0), 0u) << run.status;
  EXPECT_FALSE(fs::exists(place.top.file("nowhere")));
}

TEST(SpoolFailure, MissingSpoolFolderFailsTheJob) {
  TempDir top;
  ScopedEnv tmpdir("TMPDIR", top.file("missing").c_str());
  const std::string job = top.file("job.ps");
  WriteFile(job, kSmallJob);
  const RunResult r = RunFilterInProcess(FilterArgs("", job), DataPath("decomp.ppd"));
  EXPECT_EQ(r.exitStatus, 1);
  // nothing at all: the job start waits until the job is spooled
  EXPECT_TRUE(SameBytes("", r.out));
  EXPECT_NE(r.err.find("ERROR: cannot create the spool file " + top.file("missing")), std::string::npos) << r.err;
}

TEST(SpoolFailure, SpoolThatCannotBeWrittenWholeFailsTheJob) {
  SpoolPlace place;
  const std::string job = kHead + Repeat("%% some PostScript of the page that takes room\n", 4000) + kTail;
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 64 * 1024;  // the spool file cannot grow past this
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const DecompRun run = RunDecomposition(job, "decomp.ppd", place.dir);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "");  // no attributes, no enter-PostScript command, no truncated job
  EXPECT_EQ(run.status.rfind("ERROR: cannot write the spool file ", 0), 0u) << run.status;
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}


// ---- The page ends and the copy back after a cancel ----

// Offsets just past the page-end lines (their line end included), as the byte-at-a-time line
// cutter sees them.
std::vector<uint64_t> PageEndLineEnds(const std::string& spool) {
  std::vector<uint64_t> ends;
  std::string piece;
  for (size_t i = 0; i < spool.size(); ++i) {
    const char c = spool[i];
    if (c != '\r' && c != '\n') {
      piece += c;
      if (piece.size() == kPiece.size()) piece.clear();
      continue;
    }
    const std::string text = piece.substr(0, piece.find('\0'));
    if (text == "ep" || text == "endp" || text == "showpage") ends.push_back(i + 1);
    piece.clear();
  }
  return ends;
}

void MarkEveryEvent(int event, int, FILE* out, void*) { fprintf(out, "%% event %d\n", event); }

struct SpooledJob {
  std::string spool;
  std::vector<uint64_t> ends;  // as the spooling pass reported them
};

// The spooling pass over job, in reads of readSize bytes, with a fragment at every event if asked.
SpooledJob Spool(const TempDir& dir, const std::string& job, size_t readSize, bool fragments) {
  WriteFile(dir.file("job"), job);
  const int in = open(dir.file("job").c_str(), O_RDONLY);
  FILE* out = fopen(dir.file("spool").c_str(), "w+");
  SpooledJob spooled;
  PSCopyOptions options;
  options.out = out;
  options.closingByte4 = true;
  options.readSize = readSize;
  if (fragments) options.hook = MarkEveryEvent;
  options.pageEnd = [](int page, uint64_t end, void* ends) {
    auto& list = *static_cast<std::vector<uint64_t>*>(ends);
    EXPECT_EQ(page, static_cast<int>(list.size()) + 1);
    list.push_back(end);
  };
  options.pageEndContext = &spooled.ends;
  CopyPSLines(in, options);
  close(in);
  fclose(out);
  spooled.spool = ReadFile(dir.file("spool"));
  return spooled;
}

// The spooling pass finds each page end where the line cutter sees it, fragments and long lines
// included; the copy back, cancelled when it has reached any offset, finishes the page it is in
// (nothing when it is at a page boundary, the start included) and ends with the byte 4, without
// repeating a byte, with a page line for the page it finished.
TEST(DecompositionCopyBack, CancelledAtAnyOffsetStopsAtTheNextPageEnd) {
  const std::string job = "%!PS\nbp\n(one) show\nep\r\n" + kPiece + "ep\n" + kPiece.substr(1) + "ep\n" +
                          std::string(20000, 'y') + "\nendp\n" + Bytes("ep\0x\n") + std::string(70000, 'z') +
                          "ep\n" + std::string(2 * kPiece.size(), 'w') + "showpage\rtail ep\n%%EOF\n";
  TempDir dir;
  for (const size_t readSize : {size_t{0}, size_t{7}, size_t{4096}}) {
    for (const bool fragments : {false, true}) {
      SCOPED_TRACE("reads of " + std::to_string(readSize) + (fragments ? ", with fragments" : ""));
      ClearSignals();
      const SpooledJob spooled = Spool(dir, job, readSize, fragments);
      const std::string& spool = spooled.spool;
      EXPECT_EQ(spool.find("% event") != std::string::npos, fragments);
      ASSERT_EQ(spooled.ends, PageEndLineEnds(spool));
      ASSERT_EQ(spooled.ends.size(), 5u);  // not the "p" after a piece, the long "z" line or "tail ep"
      if (readSize == 7) continue;  // the page ends are the same: the copy back needs no second look
      const int fd = open(dir.file("spool").c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      std::vector<size_t> offsets;
      for (size_t at = 0; at <= spool.size(); at += 997) offsets.push_back(at);
      for (const uint64_t end : spooled.ends) {
        for (size_t at = end - 3; at <= end + 2 && at <= spool.size(); ++at) offsets.push_back(at);
      }
      offsets.push_back(spool.size());
      for (const size_t at : offsets) {
        SCOPED_TRACE("cancelled at offset " + std::to_string(at));
        const auto next = std::lower_bound(spooled.ends.begin(), spooled.ends.end(), at);
        const bool boundary = at == 0 || (next != spooled.ends.end() && *next == at);
        std::string expected;
        std::string pageLine;
        if (at == spool.size()) {
          expected = "";
        } else if (boundary) {
          expected = "\x04";
        } else if (next == spooled.ends.end()) {
          expected = spool.substr(at);  // after the last page: the rest, which ends in the byte 4
        } else {
          expected = spool.substr(at, *next - at) + "\x04";
          pageLine = "PAGE:" + std::to_string(next - spooled.ends.begin() + 1) + " 1\n";
        }
        ClearSignals();
        CancelJob = 1;
        CapturedStreams streams;
        SpoolPageEnds ends;
        for (const uint64_t end : spooled.ends) ends.Add(end);
        ASSERT_TRUE(ends.StartReading());
        CopySpoolBack(streams, fd, static_cast<off_t>(at), ends, "1");
        ASSERT_TRUE(SameBytes(expected, streams.printed()));
        ASSERT_EQ(streams.status(), pageLine);
      }
      close(fd);
    }
  }
  ClearSignals();
}

// Far more page ends than memory keeps: the rest go to a file beside the spool file, read back in
// order, and removed with the list.
TEST(DecompositionCopyBack, PageEndsBeyondTheMemoryGoToAFileAndBack) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  constexpr uint64_t kCount = 100000;
  {
    SpoolPageEnds ends;
    for (uint64_t i = 1; i <= kCount; ++i) ASSERT_TRUE(ends.Add(3 * i));
    EXPECT_EQ(FolderEntries(place.dir).size(), 1u);
    ASSERT_TRUE(ends.StartReading());
    uint64_t end = 0;
    for (uint64_t i = 1; i <= kCount; ++i) {
      ASSERT_TRUE(ends.Next(&end));
      ASSERT_EQ(end, 3 * i);
    }
    EXPECT_FALSE(ends.Next(&end));
  }
  EXPECT_TRUE(FolderEntries(place.dir).empty());
}

// A spool file or a page-ends file that cannot be read back stops the copy where it is: the byte 4
// ends the job at the printer, no page line is written for a page not known to have gone out, and
// the caller learns why (the job then fails instead of passing as printed).
TEST(DecompositionCopyBack, AFailedReadBackStopsWithTheByte4AndSaysWhy) {
  SpoolPlace place;
  ScopedEnv tmpdir("TMPDIR", place.dir.c_str());
  TempDir dir;
  // 70000 pages of "ep\n": two blocks of page ends go to the file, the rest stay in memory.
  constexpr uint64_t kPages = 70000;
  std::string spool;
  for (uint64_t i = 0; i < kPages; ++i) spool += "ep\n";
  spool += "\x04";
  WriteFile(dir.file("spool"), spool);
  struct Case {
    const char* name;
    int open;            // how the test opens the spool file
    off_t endsFileKeep;  // bytes of the page-ends file left (-1: all of it)
    int readError;
    bool endsFailed;
    uint64_t pageLines;  // the pages reported, from the first on
  };
  const Case cases[] = {
      {"unreadable spool file", O_WRONLY, -1, EBADF, false, 0},
      {"page ends cut inside the second block", O_RDONLY, 32768 * 8 + 8 * 100, 0, true, 32768},
      {"page ends cut inside the first block", O_RDONLY, 8 * 5, 0, true, 0},
      {"nothing wrong", O_RDONLY, -1, 0, false, kPages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearSignals();
    SpoolPageEnds ends;
    for (uint64_t i = 1; i <= kPages; ++i) ASSERT_TRUE(ends.Add(3 * i));
    ASSERT_TRUE(ends.StartReading());
    const std::vector<std::string> endsFiles = FolderEntries(place.dir);
    ASSERT_EQ(endsFiles.size(), 1u);
    if (c.endsFileKeep >= 0) {
      ASSERT_EQ(truncate((place.dir + "/" + endsFiles[0]).c_str(), c.endsFileKeep), 0);
    }
    const int fd = open(dir.file("spool").c_str(), c.open);
    ASSERT_GE(fd, 0);
    CapturedStreams streams;
    const SpoolCopyResult result = CopySpoolBack(streams, fd, 0, ends, "1");
    close(fd);
    EXPECT_EQ(result.readError, c.readError);
    EXPECT_EQ(ends.failed(), c.endsFailed);
    if (c.endsFailed) {
      EXPECT_EQ(ends.error(), EIO);
    }
    EXPECT_EQ(result.pages, static_cast<int>(c.pageLines));
    std::string pageLines;
    for (uint64_t i = 1; i <= c.pageLines; ++i) pageLines += "PAGE:" + std::to_string(i) + " 1\n";
    EXPECT_TRUE(streams.status() == pageLines) << streams.status().substr(0, 200);
    const std::string printed = streams.printed();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), '\x04');
    // Never more than the spool file, and never a byte that is not in it.
    EXPECT_LE(printed.size(), spool.size() + 1);
    EXPECT_EQ(spool.compare(0, printed.size() - 1, printed, 0, printed.size() - 1), 0);
    if (c.readError == 0 && !c.endsFailed) {
      EXPECT_TRUE(SameBytes(spool, printed));
    }
  }
  // A write to the printer that failed before the copy back: the printer gets no byte 4 either.
  {
    SCOPED_TRACE("unreadable spool file after a failed write");
    ClearSignals();
    SpoolPageEnds ends;
    ASSERT_TRUE(ends.Add(3));
    ASSERT_TRUE(ends.StartReading());
    const int fd = open(dir.file("spool").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    CapturedStreams streams;
    const SpoolCopyResult result = CopySpoolBack(streams, fd, 0, ends, "1", EPIPE);
    close(fd);
    EXPECT_EQ(result.readError, EBADF);
    EXPECT_EQ(result.writeError, 0);
    EXPECT_EQ(streams.printed(), "");
  }
  ClearSignals();
}

}  // namespace
