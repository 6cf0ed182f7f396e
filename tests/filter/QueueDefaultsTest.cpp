// Secrets that a queue's defaults make public: which job options count as one (each route, the
// panels' sections), the PPD's own defaults, the lpoptions file, and the hook's refusal when the
// scheduler cannot be asked.
#include <cups/cups.h>
#include <cups/ppd.h>

#include <string>

#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "PrintSettingsKeys.h"
#include "QueueDefaults.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

const std::string P = zt::key::kPrintSettingsPrefix;
const std::string kSampleCP5000 = std::string(ZT_TEST_DATA) + "/../ppd/zentro-cp5000.ppd";

// The sample PPD with its "*DefaultNAME: None" line of an option of ours changed to value.
std::string PPDWithDefault(const TempDir& dir, const std::string& option, const std::string& value) {
  std::string text = ReadFile(kSampleCP5000);
  const std::string line = "*Default" + option + ": None";
  const size_t at = text.find(line);
  if (at == std::string::npos) return "";
  text.replace(at, line.size(), "*Default" + option + ": " + value);
  const std::string path = dir.file(option + ".ppd");
  return WriteFile(path, text) ? path : "";
}

struct PublicCase {
  const char* label;
  std::string options;
  const char* ppdOption;   // an option of ours whose PPD default is set, or null
  const char* ppdDefault;  // its value
  const char* knownName;   // a public value the queue gives, or null
  const char* knownValue;
  const char* expected;  // the option found public, or null
};

class FindPublicSecretTest : public testing::TestWithParam<PublicCase> {};

TEST_P(FindPublicSecretTest, FindsTheOptionThatIsPublic) {
  const PublicCase& c = GetParam();
  TempDir dir;
  const std::string path = c.ppdOption ? PPDWithDefault(dir, c.ppdOption, c.ppdDefault) : kSampleCP5000;
  ASSERT_FALSE(path.empty());
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  ASSERT_NE(ppd, nullptr);
  PublicQueueValues known;
  if (c.knownName) known.values.emplace_back(c.knownName, c.knownValue);
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(c.options.c_str(), 0, &options);
  const char* found = FindPublicSecret(count, options, ppd, known);
  if (c.expected == nullptr) {
    EXPECT_EQ(found, nullptr) << found;
  } else {
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, c.expected);
  }
  cupsFreeOptions(count, options);
  ppdClose(ppd);
}

const std::string kPanelHold = P + "SecureVersion=201 " + P + "PrintType=5 " + P + "PrintTypeUserName=bob " +
                               P + "PrintTypePassword=MTIzNA== " + P + "DocumentNameType=1";

INSTANTIATE_TEST_SUITE_P(
    Cases, FindPublicSecretTest,
    testing::Values(
        PublicCase{"nothing_secret", "ZTAccounting=Login ZTJobType=Proof", nullptr, nullptr, nullptr, nullptr,
                   nullptr},
        PublicCase{"own_passcode", "ZTHoldKey=Custom.1234", nullptr, nullptr, nullptr, nullptr, nullptr},
        PublicCase{"ppd_default_passcode", "ZTJobType=Secure", "ZTHoldKey", "Custom.4711", nullptr, nullptr,
                   "ZTHoldKey"},
        PublicCase{"ppd_default_password", "ZTAccounting=Login", "ZTAccountPassword", "Custom.s3cr", nullptr,
                   nullptr, "ZTAccountPassword"},
        PublicCase{"own_value_over_ppd_default", "ZTAccountPassword=Custom.mine", "ZTAccountPassword",
                   "Custom.s3cr", nullptr, nullptr, nullptr},
        PublicCase{"same_as_ppd_default", "ZTAccountPassword=Custom.s3cr", "ZTAccountPassword", "Custom.s3cr",
                   nullptr, nullptr, "ZTAccountPassword"},
        PublicCase{"job_says_none", "ZTHoldKey=None", "ZTHoldKey", "Custom.4711", nullptr, nullptr, nullptr},
        PublicCase{"server_default_passcode", "ZTHoldKey=Custom.135791", nullptr, nullptr, "ZTHoldKey",
                   "Custom.135791", "ZTHoldKey"},
        PublicCase{"server_default_of_another_value", "ZTHoldKey=Custom.135792", nullptr, nullptr,
                   "ZTHoldKey", "Custom.135791", nullptr},
        PublicCase{"server_default_pin", "job-password=4821", nullptr, nullptr, "job-password", "4821",
                   "job-password"},
        PublicCase{"server_default_panel_password", kPanelHold, nullptr, nullptr,
                   "com.zentro.print.printsettings.PrintTypePassword",
                   "MTIzNA==", "com.zentro.print.printsettings.PrintTypePassword"},
        // The panels' hold section takes nothing else: a passcode default it never sends is no matter.
        PublicCase{"panels_decide_the_hold", kPanelHold, "ZTHoldKey", "Custom.4711", "job-password", "4821",
                   nullptr},
        PublicCase{"panels_decide_the_accounting", P + "JBAVersion=201 ZTAccounting=Login",
                   "ZTAccountPassword", "Custom.s3cr", nullptr, nullptr, nullptr},
        // The accounting section is still ours when only the hold keys are the panels'.
        PublicCase{"panel_hold_with_our_accounting", kPanelHold + " ZTAccounting=Login", "ZTAccountPassword",
                   "Custom.s3cr", nullptr, nullptr, "ZTAccountPassword"}),
    CaseName<PublicCase>);

TEST(ReadLpoptionsValuesTest, TakesTheQueuesSecretDefaultsOfAnyInstance) {
  TempDir dir;
  const std::string path = dir.file("lpoptions");
  ASSERT_TRUE(WriteFile(path,
                        "Dest CP7000 ZTHoldKey=Custom.2468 ZTColorMode=Black\n"
                        "Default CP7000/secure job-password=1357 ZTHoldKey=None\n"
                        "Dest CP70001 ZTAccountPassword=Custom.other\n"
                        "Dest CP5000 ZTAccountPassword=Custom.x5000\n"
                        "Dest cp7000 ZTAccountPassword='Custom.two words'\n"));
  PublicQueueValues known;
  ReadLpoptionsValues(path.c_str(), "CP7000", known);
  EXPECT_TRUE(known.Holds("ZTHoldKey", "Custom.2468"));
  EXPECT_TRUE(known.Holds("job-password", "1357"));
  EXPECT_TRUE(known.Holds("ZTAccountPassword", "Custom.two words"));  // queue names ignore case in CUPS
  EXPECT_FALSE(known.Holds("ZTAccountPassword", "Custom.other"));
  EXPECT_FALSE(known.Holds("ZTAccountPassword", "Custom.x5000"));
  EXPECT_FALSE(known.Holds("ZTHoldKey", "None"));
  EXPECT_FALSE(known.Holds("ZTColorMode", "Black"));  // not a secret: not kept
  PublicQueueValues none;
  ReadLpoptionsValues(dir.file("missing").c_str(), "CP7000", none);
  EXPECT_TRUE(none.values.empty());
}

struct HookCase {
  const char* label;
  const char* options;
  bool underCupsd;         // PRINTER and SOFTWARE as cupsd sets them, the scheduler unreachable
  const char* ppdHoldKey;  // the PPD's ZTHoldKey default, or null for the sample's own
  bool ok;
  const char* message;  // what the ERROR: line says, when refused
};

class CheckQueueDefaultsTest : public testing::TestWithParam<HookCase> {};

TEST_P(CheckQueueDefaultsTest, RefusesWhatIsPublicOrCannotBeChecked) {
  const HookCase& c = GetParam();
  TempDir dir;
  const std::string path = c.ppdHoldKey ? PPDWithDefault(dir, "ZTHoldKey", c.ppdHoldKey) : kSampleCP5000;
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  ASSERT_NE(ppd, nullptr);
  // A scheduler that is not there: a socket path that does not exist.
  const std::string server = dir.file("no-cupsd.sock");
  ScopedEnv cupsServer("CUPS_SERVER", server.c_str());
  ScopedEnv serverRoot("CUPS_SERVERROOT", dir.path().c_str());
  ScopedEnv printer("PRINTER", c.underCupsd ? "CP5000" : nullptr);
  ScopedEnv software("SOFTWARE", c.underCupsd ? "CUPS/2.4.2" : nullptr);
  ScopedEnv className("CLASS", nullptr);
  ClearSignals();
  bool ok = false;
  std::string status;
  {
    CapturedStreams streams;
    JobOptions options;
    options.ParseUnchecked(c.options);
    ok = CheckQueueDefaults(streams, options, ppd);
    status = streams.status();
  }
  ppdClose(ppd);
  EXPECT_EQ(ok, c.ok) << status;
  if (c.message != nullptr) {
    EXPECT_NE(status.find(std::string("ERROR: ") + c.message), std::string::npos) << status;
  } else {
    EXPECT_EQ(status, "");
  }
  EXPECT_EQ(status.find("4711"), std::string::npos);
  EXPECT_EQ(status.find("1234"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckQueueDefaultsTest,
    testing::Values(
        // Jobs without a secret never ask the scheduler.
        HookCase{"plain_job_under_cupsd", "ZTColorMode=Black", true, nullptr, true, nullptr},
        HookCase{"secret_by_hand", "ZTHoldKey=Custom.1234", false, nullptr, true, nullptr},
        HookCase{"secret_scheduler_unreachable", "ZTHoldKey=Custom.1234", true, nullptr, false,
                 "the job carries a PIN or password, and the scheduler cannot be asked"},
        HookCase{"ppd_default_by_hand", "ZTJobType=Secure", false, "Custom.4711", false,
                 "the passcode (ZTHoldKey) is a default of the queue, which every user can read"}),
    CaseName<HookCase>);

}  // namespace
