// The text-conversion module: loaded only by a job that converts a text, and a job that needs it
// but cannot load it is refused with nothing sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "TestFiles.h"
#include "TestProcesses.h"
#include "TextConversionLoader.h"

namespace zt::test {
namespace {

constexpr char kTicketPrefix[] = "com.zentro.print.printsettings.";

// A ticket as the panels write it: each key with the print-settings prefix.
std::string Ticket(std::initializer_list<const char*> keys) {
  std::string options;
  for (const char* key : keys) options += std::string(kTicketPrefix) + key + " ";
  return options;
}

// The sample's accounting and held-job tickets.
const std::string kAccountingTicket =
    Ticket({"JBAVersion=201", "JBAManageTypeListTicketKey=2", "JBAUserIDListCtrlTicket=1",
            "JBAGroupIDTextEditTicket=Design", "JBAAdminUserIDListCtrlTicket=1"});
const std::string kHoldTicket = Ticket({"SecureVersion=201", "PrintType=5", "PrintTypeUserName=alice",
                                        "PrintTypePassword=S2YERQ==", "DocumentNameType=1"});

struct ModuleCase {
  const char* label;
  std::string options;
  bool converts;  // the job has a text to convert for the printer
};

std::vector<ModuleCase> ModuleCases() {
  return {
      {"PlainJob", "", false},
      {"NumberUp", "number-up=2", false},
      {"PanelWatermark",
       "com.zentro.vtz.printsettings.WaterMarkVersion=1 com.zentro.vtz.printsettings.WMARKTextTicket=(DRAFT)",
       true},
      {"AccountingTicket", kAccountingTicket, true},
      {"HoldTicket", kHoldTicket, true},
      {"HoldFromJobPassword", "job-password=4711 job-password-encryption=none", true},
  };
}

class TextConversionModule : public testing::TestWithParam<ModuleCase> {};

// Runs program (the filter or a copy) on a one-page job with the first sample PPD.
RunResult RunCopy(const std::string& program, const std::string& options,
                  const std::vector<std::pair<std::string, std::string>>& extra = {}) {
  std::vector<std::pair<std::string, std::string>> changes = {
      {"PPD", std::string(ZT_TEST_DATA) + "/../ppd/zentro-cp5000.ppd"}};
  changes.insert(changes.end(), extra.begin(), extra.end());
  ProcessOptions process;
  process.program = program;
  return RunProcess(FilterArgs(options, DataPath("job-ep.ps")), Environment(changes), process);
}

// A copy of the filter in dir, where no module is beside it; empty when it cannot be made.
std::string LoneCopy(const TempDir& dir) {
  const std::string copy = dir.file("jobfilter");
  std::error_code error;
  if (!std::filesystem::copy_file(JOBFILTER, copy, error) || chmod(copy.c_str(), 0755) != 0) return "";
  return copy;
}

// The dynamic loader's report of the objects it loaded (LD_DEBUG=files) tells whether the module,
// and with it ICU, was mapped: only a job that converts a text maps them.
TEST_P(TextConversionModule, LoadedOnlyForAJobThatConvertsAText) {
  if (TextConversionModulePaths().empty()) GTEST_SKIP() << "the text conversion is linked in";
  const ModuleCase& c = GetParam();
  const RunResult r = RunCopy(JOBFILTER, c.options, {{"LD_DEBUG", "files"}});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err.find("jobfilter-charsets.so") != std::string::npos, c.converts) << r.err;
  EXPECT_EQ(r.err.find("libicuuc") != std::string::npos, c.converts) << r.err;
}

// A copy of the filter in a folder of its own finds no module: a job that needs none prints as the
// filter beside its module prints it; one that needs it is refused, with nothing sent.
TEST_P(TextConversionModule, MissingModuleRefusesOnlyAJobThatNeedsIt) {
  const std::vector<std::string> paths = TextConversionModulePaths();
  if (paths.empty()) GTEST_SKIP() << "the text conversion is linked in";
  const ModuleCase& c = GetParam();
  TempDir dir("zt-module");
  const std::string copy = LoneCopy(dir);
  ASSERT_FALSE(copy.empty());

  const RunResult beside = RunCopy(JOBFILTER, c.options);
  const RunResult alone = RunCopy(copy, c.options);
  ASSERT_EQ(beside.exitStatus, 0) << beside.err;
  if (c.converts) {
    EXPECT_EQ(alone.exitStatus, 1);
    EXPECT_EQ(alone.out, "");
    EXPECT_NE(alone.err.find("ERROR: cannot convert the job's texts for the printer: "), std::string::npos)
        << alone.err;
  } else {
    EXPECT_EQ(alone.exitStatus, 0) << alone.err;
    EXPECT_TRUE(SameBytes(beside.out, alone.out));
  }
}

// A file in the module's place that is no module: the job is refused, and the line says why.
TEST(TextConversionModuleFile, ThatDoesNotLoadRefusesTheJobAndSaysWhy) {
  if (TextConversionModulePaths().empty()) GTEST_SKIP() << "the text conversion is linked in";
  TempDir dir("zt-module");
  const std::string copy = LoneCopy(dir);
  ASSERT_FALSE(copy.empty());
  WriteFile(dir.file("jobfilter-charsets.so"), "not a shared object\n");
  const RunResult r = RunCopy(copy, kHoldTicket);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("ERROR: cannot convert the job's texts for the printer: " +
                       dir.file("jobfilter-charsets.so")),
            std::string::npos)
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(Jobs, TextConversionModule, testing::ValuesIn(ModuleCases()), CaseName<ModuleCase>);

}  // namespace
}  // namespace zt::test
