// The debug logs FFLOG and FFERR: used only when they already are regular files of root or of the
// filter's user, reached without a symbolic link; never created.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "FilterTestSupport.h"
#include "JobFilter.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

const char kOld[] = "previous job's log\n";

// What stands at a log's path before the filter starts.
enum class Setup { kNone, kOwnFile, kOtherUsersFile, kSymlinkToFile, kHardLinkedFile, kFifo, kDirectory };

struct LogCase {
  const char* label;
  Setup setup;
  bool written;
};

// Puts something at dir/name as setup says; returns the path whose content must stay untouched
// when the log is refused (empty when there is none).
std::string Prepare(const TempDir& dir, const std::string& name, Setup setup) {
  const std::string path = dir.file(name);
  // The file behind a symbolic or hard link, kept under its own name so that its content can be
  // checked apart from the link.
  const std::string other = dir.file(name + ".target");
  switch (setup) {
    case Setup::kNone:
      return "";
    case Setup::kOwnFile:
      WriteFile(path, kOld);
      return path;
    case Setup::kOtherUsersFile:
      WriteFile(path, kOld);
      // Giving a file to another user needs root, which is why the test insists on it.
      EXPECT_EQ(chown(path.c_str(), 12345, 12345), 0);
      return path;
    case Setup::kSymlinkToFile:
      WriteFile(other, kOld);
      EXPECT_EQ(symlink(other.c_str(), path.c_str()), 0);
      return other;
    // The path itself is a regular file with the right owner here; only its second name sets it
    // apart from kOwnFile.
    case Setup::kHardLinkedFile:
      WriteFile(other, kOld);
      EXPECT_EQ(link(other.c_str(), path.c_str()), 0);
      return other;
    // No path is returned, since opening a FIFO to read it back would block without a writer.
    case Setup::kFifo:
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
      return "";
    case Setup::kDirectory:
      EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
      return "";
  }
  return "";
}

class DebugLogFiles : public testing::TestWithParam<LogCase> {};

// Runs the same small job for each setup, with both logs prepared alike. The printer output must
// match the same expected file whether the logs are used or refused; after that, the logs or the
// watched files are checked.
TEST_P(DebugLogFiles, OnlyExistingOwnRegularFilesAreWritten) {
  const LogCase& c = GetParam();
  // Fatal, so that no files are prepared when the chown case could not work.
  ASSERT_EQ(geteuid(), 0u) << "the ownership cases need root";
  TempDir dir;
  FilterRun run;
  run.logDirectory = dir.path();
  const std::string logWatch = Prepare(dir, "FFLOG", c.setup);
  const std::string errWatch = Prepare(dir, "FFERR", c.setup);

  const RunResult r = RunFilterInProcess(
      {"jobfilter", "42", "alice", "Budget", "1", "number-up=2", DataPath("job-ep.ps")}, "", run);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_TRUE(SameBytes(ReadFile(ExpectedPath("job-ep.pjl")), r.out));  // the job is not affected

  struct stat st;
  if (c.written) {
    const std::string log = ReadFile(dir.file("FFLOG"));
    // The log opens with the job's user, title and arguments. argc is 7: the program name, the
    // five fields from job id to options, and the file.
    const std::string head =
        "LOG: user = alice\nLOG: file name = Budget\nLOG: argc = 7\nLOG: argv[0] = jobfilter\n"
        "LOG: argv[1] = 42\nLOG: argv[2] = alice\nLOG: argv[3] = Budget\nLOG: argv[4] = 1\n"
        "LOG: argv[5] = number-up=2\nLOG: argv[6] = " +
        DataPath("job-ep.ps") + "\n";
    EXPECT_TRUE(SameBytes(head, log.substr(0, head.size())));
    // The old text must be gone altogether, so a log that was appended to would fail here.
    EXPECT_EQ(log.find(kOld), std::string::npos) << "the previous log is emptied";
    EXPECT_NE(log.find("LOG:BuildPrintComand  outPrintCommand = "), std::string::npos);
    EXPECT_NE(log.find("\nep\n"), std::string::npos) << "copied lines are logged";
    EXPECT_EQ(ReadFile(dir.file("FFERR")).find(kOld), std::string::npos) << "the error log is emptied too";
  } else {
    // An empty path means the setup left no content to compare.
    if (!logWatch.empty()) {
      EXPECT_EQ(ReadFile(logWatch), kOld);
    }
    if (!errWatch.empty()) {
      EXPECT_EQ(ReadFile(errWatch), kOld);
    }
    if (c.setup == Setup::kNone) {
      // lstat does not follow links, so it fails only if nothing at all, not even a dangling link,
      // stands at the path.
      EXPECT_NE(lstat(dir.file("FFLOG").c_str(), &st), 0) << "never created";
      EXPECT_NE(lstat(dir.file("FFERR").c_str(), &st), 0) << "never created";
    }
    if (c.setup == Setup::kSymlinkToFile) {
      // The link itself must survive as a link, not be replaced by a new file. The assertion is
      // fatal because st is not filled in when lstat fails.
      ASSERT_EQ(lstat(dir.file("FFLOG").c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DebugLogFiles,
                         testing::Values(LogCase{"Missing", Setup::kNone, false},
                                         LogCase{"OwnFile", Setup::kOwnFile, true},
                                         LogCase{"OtherUsersFile", Setup::kOtherUsersFile, false},
                                         LogCase{"SymbolicLink", Setup::kSymlinkToFile, false},
                                         LogCase{"HardLink", Setup::kHardLinkedFile, false},
                                         LogCase{"Fifo", Setup::kFifo, false},
                                         LogCase{"Directory", Setup::kDirectory, false}),
                         CaseName<LogCase>);

}  // namespace
