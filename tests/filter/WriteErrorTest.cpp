// Failed writes, to the printer and to the spool file: the job ends with an ERROR: line and
// status 1, whether the bytes went through the stream's buffer or straight to its file.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "FilterState.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "PSPassThrough.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

// A job whose body is one span of more than 64 KiB between two page ends, which goes to the
// output's file directly.
std::string LongSpanJob() {
  std::string job = "%!PS-Adobe-3.0\n%%Page: 1 1\n";
  while (job.size() < 200 * 1024) job += "% a comment line that fills the first page of the job\n";
  return job + "ep\n%%Page: 2 2\nep\n%%EOF\n";
}

// A thousand pages of one short line each: their page lines fill the gathered lines' buffer long
// before the stream's buffer goes to the printer.
std::string ThousandPagesJob() {
  std::string job = "%!PS\n";
  for (int page = 0; page < 1000; ++page) job += "showpage\n";
  return job;
}

struct WriteErrorCase {
  const char* label;
  enum Job { kShortSpans, kLongSpans, kThousandPages } job;  // kShortSpans: job-ep.ps
  bool decomposition;         // on the spooling path
  const char* out;            // the printer
  unsigned long spoolLimit;   // bytes a regular file may hold, 0: no limit
  const char* expectedError;  // the ERROR: line, up to the spool path where one is named
  const char* expectedReason;
};

class WriteErrors : public testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteErrors, FailTheJobWithAnErrorLine) {
  const WriteErrorCase& c = GetParam();
  TempDir dir;
  const std::string spool = dir.file("spool");
  std::filesystem::create_directory(spool);
  std::string job = DataPath("job-ep.ps");
  if (c.job != WriteErrorCase::kShortSpans) {
    job = dir.file("made.ps");
    WriteFile(job, c.job == WriteErrorCase::kLongSpans ? LongSpanJob() : ThousandPagesJob());
  }
  const RunResult r = RunFilterWithOutput(FilterArgs("", job), c.decomposition ? DataPath("decomp.ppd") : "", c.out,
                                          spool, c.spoolLimit);
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_EQ(r.exitStatus, 1);
  const size_t at = r.err.find("ERROR: ");
  ASSERT_NE(at, std::string::npos) << Escaped(r.err);
  EXPECT_EQ(r.err.find("ERROR: ", at + 1), std::string::npos) << "one ERROR: line: " << Escaped(r.err);
  EXPECT_EQ(r.err.compare(at, strlen(c.expectedError), c.expectedError), 0) << Escaped(r.err);
  const std::string reason = std::string(": ") + c.expectedReason + "\n";
  EXPECT_TRUE(r.err.size() >= reason.size() && r.err.compare(r.err.size() - reason.size(), reason.size(), reason) == 0)
      << Escaped(r.err);
  EXPECT_TRUE(std::filesystem::is_empty(spool)) << "the spool file is removed";
  // Not a byte reached the printer: CUPS is told of no page.
  EXPECT_EQ(r.err.find("PAGE:"), std::string::npos) << Escaped(r.err);
}

constexpr char kPrinterError[] = "ERROR: cannot write to the printer: No space left on device\n";
constexpr char kNoSpace[] = "No space left on device";
constexpr char kSpoolError[] = "ERROR: cannot write the spool file ";
constexpr char kTooLarge[] = "File too large";

INSTANTIATE_TEST_SUITE_P(
    Paths, WriteErrors,
    testing::Values(WriteErrorCase{"PrinterFullShortSpans", WriteErrorCase::kShortSpans, false, "/dev/full",
                                   0, kPrinterError, kNoSpace},
                    WriteErrorCase{"PrinterFullLongSpans", WriteErrorCase::kLongSpans, false, "/dev/full", 0,
                                   kPrinterError, kNoSpace},
                    WriteErrorCase{"SpooledJobPrinterFullShortSpans", WriteErrorCase::kShortSpans, true,
                                   "/dev/full", 0, kPrinterError, kNoSpace},
                    WriteErrorCase{"SpooledJobPrinterFullLongSpans", WriteErrorCase::kLongSpans, true,
                                   "/dev/full", 0, kPrinterError, kNoSpace},
                    WriteErrorCase{"SpoolFullShortSpans", WriteErrorCase::kShortSpans, true, "/dev/null", 256,
                                   kSpoolError, kTooLarge},
                    WriteErrorCase{"SpoolFullLongSpans", WriteErrorCase::kLongSpans, true, "/dev/null",
                                   100 * 1024, kSpoolError, kTooLarge},
                    WriteErrorCase{"PrinterFullThousandPages", WriteErrorCase::kThousandPages, false,
                                   "/dev/full", 0, kPrinterError, kNoSpace},
                    WriteErrorCase{"SpooledJobPrinterFullThousandPages", WriteErrorCase::kThousandPages, true,
                                   "/dev/full", 0, kPrinterError, kNoSpace}),
    CaseName<WriteErrorCase>);

// The printer takes the first bytes of the job, then no more: the pages handed over before the
// failure are counted, none of the rest. The job's reads are 256 KiB; its pages of 300,000 bytes
// each end in reads 2, 3, 4 and 5, and a page counts once the bytes of its read have gone.
TEST(WriteErrorPages, OnlyPagesHandedOverBeforeTheFailureAreCounted) {
  TempDir dir;
  std::string job = "%!PS-Adobe-3.0\n";
  for (int page = 1; page <= 4; ++page) {
    job += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    const size_t end = 300000 * static_cast<size_t>(page) - 3;
    while (job.size() + 60 < end) job += "% a comment line that fills the page, sixty bytes long....\n";
    job += std::string(end - job.size() - 1, '%') + "\nep\n";
  }
  job += "%%EOF\n";
  WriteFile(dir.file("job.ps"), job);
  const struct {
    unsigned long limit;  // bytes the printer takes
    int pages;
  } cases[] = {{500000, 0}, {800000, 2}, {1100000, 3}, {2000000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE("the printer takes " + std::to_string(c.limit) + " bytes");
    const std::string out = dir.file("out");
    WriteFile(out, "");
    const RunResult r = RunFilterWithOutput(FilterArgs("", dir.file("job.ps")), "", out, dir.file("spool"), c.limit);
    EXPECT_EQ(r.exitStatus, c.pages == 4 ? 0 : 1) << Escaped(r.err);
    std::string pages;
    for (int page = 1; page <= c.pages; ++page) pages += "PAGE:" + std::to_string(page) + " 1\n";
    std::string reported;
    for (size_t at = r.err.find("PAGE:"); at != std::string::npos; at = r.err.find("PAGE:", at + 1)) {
      reported += r.err.substr(at, r.err.find('\n', at) + 1 - at);
    }
    EXPECT_EQ(reported, pages);
  }
}

// A passing error: the output's file takes nothing until the first page end, then everything
// again (a full disk that is freed). The failure is reported, and nothing lands behind the gap.
struct PassingErrorCase {
  const char* label;
  size_t lineLength;  // the lines before the first page end
  size_t readSize;    // bytes per read: each read first hands on what was written
};

class PassingWriteErrors : public testing::TestWithParam<PassingErrorCase> {};

struct rlimit gSavedLimit;

void LiftTheLimit(int, int, FILE*, void*) { setrlimit(RLIMIT_FSIZE, &gSavedLimit); }

TEST_P(PassingWriteErrors, AreReported) {
  const PassingErrorCase& c = GetParam();
  ClearSignals();
  TempDir dir;
  std::string job = "%!PS-Adobe-3.0\n";
  while (job.size() < 100 * 1024) job += std::string(c.lineLength - 1, 'x') + "\n";
  job += "ep\n%%EOF\n";
  WriteFile(dir.file("job.ps"), job);
  const int in = open(dir.file("job.ps").c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  FILE* out = fopen(dir.file("out").c_str(), "w");
  ASSERT_NE(out, nullptr);

  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &gSavedLimit), 0);
  const sighandler_t before = signal(SIGXFSZ, SIG_IGN);
  struct rlimit full = gSavedLimit;
  full.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  PSCopyOptions options;
  options.out = out;
  options.hook = LiftTheLimit;  // called at "ep", before it is written
  options.closingByte4 = true;
  options.readSize = c.readSize;
  const PSCopyResult result = CopyPSLines(in, options);
  setrlimit(RLIMIT_FSIZE, &gSavedLimit);
  signal(SIGXFSZ, before);
  close(in);
  fclose(out);

  EXPECT_TRUE(result.writeFailed);
  EXPECT_EQ(result.writeError, EFBIG);
  const std::string written = ReadFile(dir.file("out"));
  EXPECT_EQ(job.compare(0, written.size(), written), 0) << "what was written is the job's start";
  EXPECT_LT(written.size(), job.size());
}

INSTANTIATE_TEST_SUITE_P(Spans, PassingWriteErrors,
                         testing::Values(PassingErrorCase{"LongSpanWrittenDirectly", 80, 0},
                                         PassingErrorCase{"ShortSpansThroughTheBuffer", 80, 4096}),
                         CaseName<PassingErrorCase>);

}  // namespace
