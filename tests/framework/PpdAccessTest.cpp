#include <gtest/gtest.h>

#include <string>

#include "PlatformUtilities.h"
#include "PpdTestSupport.h"

namespace {

using namespace ztpde;
using zt::test::MakePpd;
using zt::test::OpenFixturePpd;
using zt::test::PpdPtr;

struct LookupCase {
  const char* name;
  const char* prefixFinds;  // keyword that ppdFindAttr_ALT finds, or null
  const char* exactFinds;   // keyword that libcups ppdFindAttr finds, or null
};

class PrefixLookup : public ::testing::TestWithParam<LookupCase> {
 protected:
  static void SetUpTestSuite() { ppd_ = OpenFixturePpd("prefix-lookup.ppd").release(); }
  static void TearDownTestSuite() { ppdClose(ppd_); }
  static ppd_file_t* ppd_;
};
ppd_file_t* PrefixLookup::ppd_ = nullptr;

TEST_P(PrefixLookup, FirstKeywordBeginningWithTheName) {
  ASSERT_NE(ppd_, nullptr);
  const LookupCase& c = GetParam();
  const ppd_attr_t* prefix = ppdFindAttr_ALT(ppd_, c.name, nullptr);
  const ppd_attr_t* exact = ppdFindAttr(ppd_, c.name, nullptr);
  EXPECT_STREQ(prefix ? prefix->name : nullptr, c.prefixFinds) << c.name;
  EXPECT_STREQ(exact ? exact->name : nullptr, c.exactFinds) << c.name;
  // A second argument (an option name) does not narrow the prefix look-up.
  const ppd_attr_t* withSpec = ppdFindAttr_ALT(ppd_, c.name, "NoSuchSpec");
  EXPECT_EQ(withSpec, prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, PrefixLookup,
    ::testing::Values(
        // A longer keyword placed first wins the prefix look-up, not the exact one.
        LookupCase{"ZTHardDisk", "ZTHardDiskSize", "ZTHardDisk"},
        LookupCase{"ZTPT", "ZTPTUserIDLimit", nullptr},
        LookupCase{"ZTPTPasswd", "ZTPTPasswdLimit", nullptr},
        LookupCase{"ZTPTPasswdLimit", "ZTPTPasswdLimit", "ZTPTPasswdLimit"},
        LookupCase{"ZTLocalizableFileIndex", "ZTLocalizableFileIndex", "ZTLocalizableFileIndex"},
        LookupCase{"zthardDisk", nullptr, "ZTHardDisk"},  // libcups compares without case
        LookupCase{"ZTPTUserIDLimitX", nullptr, nullptr},
        LookupCase{"NoSuchKeyword", nullptr, nullptr}));

TEST(PrefixLookup, EmptyOrNullNameFindsNothing) {
  PpdPtr ppd = OpenFixturePpd("prefix-lookup.ppd");
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(ppdFindAttr_ALT(ppd.get(), "", nullptr), nullptr);
  EXPECT_EQ(ppdFindAttr_ALT(ppd.get(), nullptr, nullptr), nullptr);
}

struct EncodingCase {
  std::string lines;
  uint32_t encoding;
};

class EncodingFromPpd : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingFromPpd, Table) {
  PpdPtr ppd = MakePpd(GetParam().lines);
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(GetEncodingInfoFromPPD(ppd.get()), GetParam().encoding) << GetParam().lines;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncodingFromPpd,
    ::testing::Values(EncodingCase{"*ZTPrinterLanguageEncoding: \"UTF-8\"\n", 0x08000100},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"JIS83-RKSJ\"\n", 0x0628},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"ISOLatin1\"\n", 0x0201},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"WindowsANSI\"\n", 0x0500},
                      EncodingCase{"*ZTPrinterLanguageEncoding: WindowsANSI\n", 0x0500},
                      // Names are compared exactly: lower case and other names fall back.
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"utf-8\"\n", 0x0628},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"UTF8\"\n", 0x0628},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"ISOLatin2\"\n", 0x0628},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"UTF-8 \"\n", 0x0628},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"\xC9UTF-8\"\n", 0x0628},
                      EncodingCase{"*ZTPrinterLanguageEncoding: \"\"\n", 0x0628},
                      EncodingCase{"", 0x0628},
                      // A prefix look-up: a longer keyword placed first is the one read.
                      EncodingCase{"*ZTPrinterLanguageEncodingX: \"ISOLatin1\"\n"
                                   "*ZTPrinterLanguageEncoding: \"UTF-8\"\n",
                                   0x0201}));

TEST(EncodingFromPpd, NoPpdGivesShiftJisX0213) { EXPECT_EQ(GetEncodingInfoFromPPD(nullptr), 0x0628u); }

}  // namespace
