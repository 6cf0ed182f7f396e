/*
 * Runs the decomposition body inside the test process on a job file written from the given text,
 * and collects its result with its printer, status and log output. A cancel is set before the
 * call, so the run starts out cancelled. The signal state is cleared before and after.
 */
#include "DecompositionTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "FeatureDecomposition.h"
#include "FilterState.h"
#include "JobFilter.h"

namespace zt::test {

DecompRun RunDecomposition(const std::string& input, const std::string& ppd, const std::string& spoolDir,
                           bool cancel, const PsOptionWatermark* watermark, time_t spoolTime) {
  ClearSignals();
  CancelJob = cancel ? 1 : 0;
  auto records = std::make_unique<JobRecords>();
  if (watermark != nullptr) records->watermark = *watermark;
  // Beside the spool folder, so that a check for leftovers there sees spool files only.
  const std::string job = spoolDir + "/../job-" + std::to_string(getpid()) + ".ps";
  WriteFile(job, input);
  ScopedEnv tmpdir("TMPDIR", spoolDir.c_str());
  ScopedEnv ppdEnv("PPD", ppd.empty() ? nullptr : DataPath(ppd).c_str());
  DecompRun run;
  {
    CapturedStreams streams(true);
    const std::vector<std::string> args = FilterArgs("", job);
    std::vector<char*> argv = Argv(args);
    run.result = OutputPSStreamtoFileandInsertPJLforFeaturePDE(streams, static_cast<int>(args.size()),
                                                               argv.data(), *records, {}, spoolTime);
    run.out = streams.printed();
    run.status = streams.status();
    run.log = streams.logged();
  }
  ClearSignals();
  unlink(job.c_str());
  return run;
}

SpoolPlace::SpoolPlace() { std::filesystem::create_directory(dir); }

}  // namespace zt::test
