// The status lines for CUPS and their error-log twins.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CupsStatus.h"
#include "FilterTestSupport.h"

using namespace zt::test;

namespace {

struct ReportCase {
  const char* label;
  bool warning;
  const char* message;
  const char* logged;  // as passed; null for the default
  const char* status;  // expected on the status stream
  const char* errLog;  // expected in the error log
};
ZT_PRINT_CASES_BY_LABEL

class Reports : public testing::TestWithParam<ReportCase> {};

// Each line goes to CUPS with its kind, and to the error log as "ERR:" with the message itself, the
// shorter log text or nothing.
TEST_P(Reports, StatusLineAndItsTwin) {
  const ReportCase& c = GetParam();
  std::string status;
  std::string errLog;
  {
    CapturedStreams streams(true);
    if (c.warning) {
      ReportWarning(streams, c.message, c.logged);
    } else {
      ReportError(streams, c.message, c.logged);
    }
    status = streams.status();
    errLog = streams.errors();
  }
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(errLog, c.errLog);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Reports,
    testing::Values(ReportCase{"ErrorTwin", false, "cannot write", nullptr, "ERROR: cannot write\n",
                               "ERR: cannot write\n"},
                    ReportCase{"ErrorOwnLogText", false, "PIN is public; set it in the job", "PIN is public",
                               "ERROR: PIN is public; set it in the job\n", "ERR: PIN is public\n"},
                    ReportCase{"ErrorWithoutTwin", false, "usage", "", "ERROR: usage\n", ""},
                    ReportCase{"Warning", true, "no watermark", "font lost", "WARNING: no watermark\n",
                               "ERR: font lost\n"},
                    ReportCase{"WarningWithoutTwin", true, "no watermark", "", "WARNING: no watermark\n", ""},
                    // a percent sign is text, never a format
                    ReportCase{"PercentIsText", false, "100% %s", nullptr, "ERROR: 100% %s\n",
                               "ERR: 100% %s\n"}),
    CaseName<ReportCase>);

// With the error log off only the status line is written.
TEST(ReportsWithoutLog, OnlyTheStatusLine) {
  std::string status;
  {
    CapturedStreams streams;
    ReportError(streams, "cannot open the job file x: No such file or directory");
    status = streams.status();
  }
  EXPECT_EQ(status, "ERROR: cannot open the job file x: No such file or directory\n");
}

}  // namespace
