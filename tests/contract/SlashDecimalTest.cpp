#include "SlashDecimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zt::slashdecimal::Decode;
using zt::slashdecimal::Encode;
using zt::slashdecimal::LargePiece;
using zt::slashdecimal::NeedsEncoding;

struct SlashCase {
  std::string bytes;
  std::string text;
};

class SlashDecimal : public ::testing::TestWithParam<SlashCase> {};

TEST_P(SlashDecimal, EncodesSignedBytesAndBothRulesDecodeThemBack) {
  EXPECT_EQ(Encode(GetParam().bytes, 1023), GetParam().text);
  EXPECT_EQ(Decode(GetParam().text, LargePiece::kSaturate), GetParam().bytes);
  EXPECT_EQ(Decode(GetParam().text, LargePiece::kLowByteUpTo256), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, SlashDecimal,
                         ::testing::Values(SlashCase{"a,b", "/97/44/98"}, SlashCase{"a/b", "/97/47/98"},
                                           SlashCase{"it's", "/105/116/39/115"}, SlashCase{"\\", "/92"},
                                           SlashCase{"\xE9", "/-23"}, SlashCase{"\x80\xFF\x7F", "/-128/-1/127"},
                                           SlashCase{"", ""}));

TEST(SlashDecimal, OnlyTheFourCharactersNeedIt) {
  for (const char* text : {"a,b", "'", "a\\", "/x"}) EXPECT_TRUE(NeedsEncoding(text)) << text;
  for (const char* text : {"abc; \"x\" -1", "\xE9t\xE9", ""}) EXPECT_FALSE(NeedsEncoding(text)) << text;
}

TEST(SlashDecimal, EncodingStopsBeforeAGroupThatDoesNotFit) {
  EXPECT_EQ(Encode("a,b", 8), "/97/44");  // "/98" would make 9
  EXPECT_EQ(Encode("a,b", 9), "/97/44/98");
  EXPECT_EQ(Encode("\xE9\xE9", 4), "/-23");
  // 255 bytes of five-character groups stop at 1023 characters: 204 whole groups.
  EXPECT_EQ(Encode(std::string(255, '\x80'), 1023).size(), 204u * 5u);
}

// The pieces are read as atoi reads them; the two rules part only at 256 and beyond the int range.
TEST(SlashDecimal, DecodingUnderEachRule) {
  struct Case {
    const char* text;
    std::string saturated;  // the panels' rule
    std::string lowByte;    // the filter's rule
  };
  const Case cases[] = {
      {"/300", "\xFF", ""},  // 256 and more give 255 / above 256 ends the text
      {"/256/97",
       "\xFF"
       "a",
       ""},  // 256 gives 255 / its low byte 0 ends the text
      {"/255/97",
       "\xFF"
       "a",
       "\xFF"
       "a"},
      {"/97//98", "a", "a"},  // an empty piece gives 0 and ends the text
      {"/97/0/98", "a", "a"},
      {"/97/x/98", "a", "a"},     // no digits give 0
      {"/97abc/98", "ab", "ab"},  // anything after the digits ends the number
      {"/ 97/+98", "ab", "ab"},   // leading white space and a plus sign
      {"/-23", "\xE9", "\xE9"},
      {"/-300", "\xD4", "\xD4"},  // low 8 bits of a negative value
      {"/-256/97", "", ""},
      {"/-2147483647", "\x01", "\x01"},
      {"/-4294967295", "\x01", ""},  // below the int range: the filter's int reading ends the text
      {"/99999999999999999999999", "\xFF", ""},
      {"/", "", ""},
      {"/97/", "a", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.text, LargePiece::kSaturate), c.saturated) << c.text;
    EXPECT_EQ(Decode(c.text, LargePiece::kLowByteUpTo256), c.lowByte) << c.text;
  }
}

}  // namespace
