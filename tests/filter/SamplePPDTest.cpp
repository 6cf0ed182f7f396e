// The sample PPDs as libcups reads them (what the GTK and Qt dialogs and the CUPS web interface
// show): our job options under one group, the held-printing rule the panels read, the labels.
#include <cups/ppd.h>

#include <set>
#include <string>

#include "FilterTestSupport.h"
#include "PPDKeywords.h"

using namespace zt::test;

namespace {

namespace kw = zt::ppdkw;

const char* const kOurJobOptions[] = {kw::kZTJobType,         kw::kZTHoldKey,    kw::kZTHoldUserName,
                                      kw::kZTHoldDocName,     kw::kZTAccounting, kw::kZTAccountGroup,
                                      kw::kZTAccountPassword, kw::kZTWatermark};

class SamplePPD : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ppd_ = ppdOpenFile((std::string(ZT_TEST_DATA) + "/../ppd/" + GetParam()).c_str());
    ASSERT_NE(ppd_, nullptr) << ppdErrorString(ppdLastError(nullptr));
  }
  void TearDown() override {
    if (ppd_ != nullptr) ppdClose(ppd_);
  }
  ppd_file_t* ppd_ = nullptr;
};

TEST_P(SamplePPD, OneGroupHoldsOurJobOptionsAndNothingElse) {
  std::set<std::string> groupsWithOurs;
  for (int g = 0; g < ppd_->num_groups; ++g) {
    const ppd_group_t& group = ppd_->groups[g];
    EXPECT_GT(group.num_options, 0) << "an empty group in the dialogs: " << group.text;
    for (int o = 0; o < group.num_options; ++o) {
      for (const char* ours : kOurJobOptions) {
        if (std::string(group.options[o].keyword) == ours) groupsWithOurs.insert(group.name);
      }
    }
  }
  ASSERT_EQ(groupsWithOurs, std::set<std::string>{"JCL"});
  const ppd_group_t* group = nullptr;
  for (int g = 0; g < ppd_->num_groups; ++g) {
    if (std::string(ppd_->groups[g].name) == "JCL") group = &ppd_->groups[g];
  }
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->text, "Held Printing and Accounting");
  ASSERT_EQ(group->num_options, static_cast<int>(std::size(kOurJobOptions)));
  for (int o = 0; o < group->num_options; ++o) {
    EXPECT_STREQ(group->options[o].keyword, kOurJobOptions[o]);
    EXPECT_EQ(group->options[o].section, PPD_ORDER_JCL) << group->options[o].keyword;
  }
}

TEST_P(SamplePPD, HeldJobsNeedAPasswordAndTheLabelsSayWhatTheChoicesDo) {
  const ppd_attr_t* allowNull = ppdFindAttr(ppd_, kw::kZTPTAllowNullPassword, nullptr);
  ASSERT_NE(allowNull, nullptr);
  EXPECT_STREQ(allowNull->value, "False");
  // No site policy in the samples: a job is accounted when it asks to be.
  EXPECT_EQ(ppdFindAttr(ppd_, kw::kZTAccountingPolicy, nullptr), nullptr);
  struct Label {
    const char* option;
    const char* choice;
    const char* text;
  };
  for (const Label& l : {Label{"ZTRGBCorrection", "None", "Off"}, Label{"ZTHoldDocName", "Auto", "Job Title"},
                         Label{"ZTAccounting", "None", "Off"}}) {
    const ppd_choice_t* choice = ppdFindChoice(ppdFindOption(ppd_, l.option), l.choice);
    ASSERT_NE(choice, nullptr) << l.option;
    EXPECT_STREQ(choice->text, l.text) << l.option;
  }
}

// CUPS's own check of the file (the filter is not installed here: its path is not checked).
TEST_P(SamplePPD, PassesCupstestppd) {
  ProcessOptions options;
  options.searchPath = true;
  const RunResult r = RunProcess({"cupstestppd", "-I", "filters", "-W", "translations",
                                  std::string(ZT_TEST_DATA) + "/../ppd/" + GetParam()},
                                 options);
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": PASS"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePPD, testing::Values("zentro-cp5000.ppd", "zentro-cp7000.ppd"));

}  // namespace
