#include <gtest/gtest.h>

#include <string>

#include "PlatformUtilities.h"
#include "PpdTestSupport.h"

namespace {

using namespace ztpde;

Ref<NSString> S(const std::string& utf8) { return NSString::stringWithUTF8String(utf8.c_str()); }

std::string Utf8(NSString* s) { return s ? s->utf8() : "(null)"; }

struct EncodeCase {
  std::string text;  // UTF-8
  CFStringEncoding encoding;
  std::string encoded;
  bool sameObject;  // the input comes back with one more reference
};

class TicketString : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(TicketString, EncodesAndDecodesBack) {
  const EncodeCase& c = GetParam();
  Ref<NSString> input = S(c.text);
  ASSERT_NE(input, nullptr);
  testing::internal::CaptureStderr();
  Ref<NSString> encoded = CopyEncodedString(input, c.encoding);
  ASSERT_NE(encoded, nullptr);
  EXPECT_EQ(encoded->utf8(), c.encoded);
  EXPECT_EQ(encoded.get() == input.get(), c.sameObject);
  Ref<NSString> decoded = CopyDecodedString(encoded, c.encoding);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->utf8(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TicketString,
    ::testing::Values(EncodeCase{"abc", kCFStringEncodingUTF8, "abc", true},
                      EncodeCase{"a/b", kCFStringEncodingUTF8, "/97/47/98", false},
                      EncodeCase{"a,b", kCFStringEncodingUTF8, "/97/44/98", false},
                      EncodeCase{"O'Neil", kCFStringEncodingISOLatin1, "/79/39/78/101/105/108", false},
                      EncodeCase{"C:\\x", kCFStringEncodingWindowsLatin1, "/67/58/92/120", false},
                      // Bytes above 0x7F are written as negative numbers; only the four
                      // characters call for the slash-decimal form.
                      EncodeCase{"\xC3\xA9", kCFStringEncodingISOLatin1, "\xC3\xA9", true},
                      EncodeCase{"\xC3\xA9,", kCFStringEncodingISOLatin1, "/-23/44", false},
                      EncodeCase{"\xC3\xA9,", kCFStringEncodingUTF8, "/-61/-87/44", false},
                      EncodeCase{"\xE2\x82\xAC/", kCFStringEncodingWindowsLatin1, "/-128/47", false},
                      EncodeCase{"\xE6\x97\xA5/", kCFStringEncodingShiftJIS_X0213, "/-109/-6/47", false},
                      EncodeCase{"", kCFStringEncodingUTF8, "", true}));

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(TicketString, EncodingFailsWithItsMessage) {
  struct Case {
    std::string text;
    CFStringEncoding encoding;
  };
  const Case cases[] = {
      {std::string(256, 'a'), kCFStringEncodingUTF8},
      {std::string(255, 'a') + ",", kCFStringEncodingUTF8},
      {Repeat("\xC3\xA9", 128), kCFStringEncodingUTF8},  // 256 bytes in UTF-8
      {"\xE2\x82\xAC", kCFStringEncodingISOLatin1},     // the euro sign is not in Latin-1
      {"\xE6\x97\xA5", kCFStringEncodingWindowsLatin1},
  };
  for (const Case& c : cases) {
    Ref<NSString> input = S(c.text);
    ASSERT_NE(input, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CopyEncodedString(input, c.encoding), nullptr) << c.text.size() << " bytes";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CopyEncodedString : CFStringGetCString failed.\n");
  }
  // 128 such characters are 128 bytes in Latin-1, and fit.
  EXPECT_NE(CopyEncodedString(S(Repeat("\xC3\xA9", 128)), kCFStringEncodingISOLatin1), nullptr);
}

TEST(TicketString, LimitsAre255Bytes) {
  // 255 bytes fit; with a slash they are written as slash-decimal text, cut at 1023 characters.
  Ref<NSString> plain = S(std::string(255, 'a'));
  EXPECT_EQ(CopyEncodedString(plain, kCFStringEncodingUTF8).get(), plain.get());
  Ref<NSString> slashed = CopyEncodedString(S(std::string(254, 'a') + "/"), kCFStringEncodingUTF8);
  ASSERT_NE(slashed, nullptr);
  EXPECT_EQ(slashed->length(), 255u * 3u);
  // The euro sign is 0x80 in CP1252, "/-128": 204 whole groups fit in 1023 characters.
  Ref<NSString> cut = CopyEncodedString(S(Repeat("\xE2\x82\xAC", 254) + "/"), kCFStringEncodingWindowsLatin1);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->utf8(), Repeat("/-128", 204));

  // A slash-decimal text of 255 characters decodes, one of 256 does not.
  std::string text255 = "/97";
  while (text255.size() < 255) text255 += "/97";
  ASSERT_EQ(text255.size(), 255u);
  testing::internal::CaptureStderr();
  Ref<NSString> decoded = CopyDecodedString(S(text255), kCFStringEncodingUTF8);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->utf8(), std::string(85, 'a'));

  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyDecodedString(S(text255 + "7"), kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CopyDecodedString : CFStringGetCString failed.\n");
}

TEST(TicketString, DecodingCases) {
  struct Case {
    std::string text;
    CFStringEncoding encoding;
    const char* decoded;  // UTF-8, null for no result
  };
  const Case cases[] = {
      {"/300", kCFStringEncodingISOLatin1, "\xC3\xBF"},  // byte 0xFF, y with diaeresis
      {"/97//98", kCFStringEncodingUTF8, "a"},
      {"/-23", kCFStringEncodingISOLatin1, "\xC3\xA9"},
      {"/-61/-87", kCFStringEncodingUTF8, "\xC3\xA9"},
      {"/-23", kCFStringEncodingUTF8, nullptr},  // a lone 0xE9 is no UTF-8
      {"/0", kCFStringEncodingUTF8, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    Ref<NSString> decoded = CopyDecodedString(S(c.text), c.encoding);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Utf8(decoded), c.decoded ? c.decoded : "(null)") << c.text;
  }
}

TEST(TicketString, PlainAndEmptyTextsComeBackAsThemselves) {
  for (const char* text : {"abc", "", "a/b", "\xE2\x82\xAC"}) {
    Ref<NSString> input = S(text);
    EXPECT_EQ(CopyDecodedString(input, kCFStringEncodingISOLatin1).get(), input.get()) << text;
  }
}

TEST(TicketString, NullArguments) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyEncodedString(nullptr, kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(CopyDecodedString(nullptr, kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CopyDecodedString : an argument is NULL.\n");
}

TEST(CopyPPDAttribute, ValueOfThePrefixLookup) {
  zt::test::PpdPtr ppd = zt::test::MakePpd(
      "*ZTLocalizableFileIndex: \"2\"\n*ZTJobTypeNibName: \"Secure\xC3\xA9\"\n"
      "*ZTHueGuardNibName: \"Bad\xE9\"\n*ZTJAHelpFolderName: \"\"\n");
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(Utf8(CopyPPDAttribute(ppd.get(), "ZTLocalizableFileIndex")), "2");
  EXPECT_EQ(Utf8(CopyPPDAttribute(ppd.get(), "ZTLocalizable")), "2");
  EXPECT_EQ(Utf8(CopyPPDAttribute(ppd.get(), "ZTJobTypeNibName")), "Secure\xC3\xA9");
  EXPECT_EQ(Utf8(CopyPPDAttribute(ppd.get(), "ZTJAHelpFolderName")), "");
  EXPECT_EQ(CopyPPDAttribute(ppd.get(), "ZTHueGuardNibName"), nullptr);  // not UTF-8
  EXPECT_EQ(CopyPPDAttribute(ppd.get(), "ZTNoSuchKeyword"), nullptr);
  EXPECT_EQ(CopyPPDAttribute(ppd.get(), ""), nullptr);
  EXPECT_EQ(CopyPPDAttribute(nullptr, "ZTLocalizableFileIndex"), nullptr);
}

}  // namespace
