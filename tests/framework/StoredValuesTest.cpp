#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "StoredValues.h"

namespace {

using namespace ztpde;

std::string Utf8(NSString* s) { return s ? s->utf8() : "(nil)"; }

// Stored values come back from print settings and preference files as texts, numbers or anything
// a file may hold; every reader takes a number by its decimal text.
struct StoredCase {
  const char* label;
  std::function<Ref<NSObject>()> make;
  const char* text;  // StoredText, "(nil)" for none
  NSInteger integer;
};

class StoredValue : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValue, ReadsAsTextIntegerAndChoice) {
  Ref<NSObject> value = GetParam().make();
  EXPECT_EQ(Utf8(StoredText(value)), GetParam().text);
  EXPECT_EQ(StoredInteger(value), GetParam().integer);
  EXPECT_EQ(StoredChoice(value), GetParam().integer - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredValue,
    ::testing::Values(
        StoredCase{"Text", [] { return Ref<NSObject>(NSSTR("2")); }, "2", 2},
        StoredCase{"TextWithTail", [] { return Ref<NSObject>(NSSTR("12abc")); }, "12abc", 12},
        StoredCase{"NoNumber", [] { return Ref<NSObject>(NSSTR("abc")); }, "abc", 0},
        StoredCase{"Integer", [] { return Ref<NSObject>(NSNumber::numberWithInt(1)); }, "1", 1},
        StoredCase{"Boolean", [] { return Ref<NSObject>(NSNumber::numberWithBool(true)); }, "1", 1},
        StoredCase{"Real", [] { return Ref<NSObject>(NSNumber::numberWithDouble(2.5)); }, "2.5", 2},
        StoredCase{"RealInExponentForm", [] { return Ref<NSObject>(NSNumber::numberWithDouble(1e-05)); }, "1e-05", 1},
        StoredCase{"Array", [] { return Ref<NSObject>(NSArray::array()); }, "(nil)", 0},
        StoredCase{"Nil", [] { return Ref<NSObject>(); }, "(nil)", 0}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.label); });

TEST(StoredValue, ChoiceIsWrittenPlusOne) {
  EXPECT_EQ(Utf8(ChoiceText(0)), "1");
  EXPECT_EQ(Utf8(ChoiceText(4)), "5");
  EXPECT_EQ(StoredChoice(ChoiceText(3)), 3);
}

TEST(StoredValue, TextsAndPasswordsComeBackAsTheyWent) {
  const CFStringEncoding enc = kCFStringEncodingUTF8;
  Ref<NSString> encoded = EncodedText(NSSTR("a/b"), enc);
  EXPECT_EQ(Utf8(encoded), "/97/47/98");
  EXPECT_EQ(Utf8(DecodedText(encoded, enc)), "a/b");

  Ref<NSString> scrambled = ScrambledText(NSSTR("1234"), enc);
  ASSERT_NE(scrambled, nullptr);
  EXPECT_NE(Utf8(scrambled), "1234");
  EXPECT_EQ(Utf8(UnscrambledText(scrambled, enc)), "1234");
  // An empty password is stored as nothing, never as a scrambled empty text.
  EXPECT_EQ(ScrambledText(NSSTR(""), enc), nullptr);
  EXPECT_EQ(UnscrambledText(NSSTR(""), enc), nullptr);
}

}  // namespace
