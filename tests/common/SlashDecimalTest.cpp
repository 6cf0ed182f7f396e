#include <gtest/gtest.h>

#include <string>

#include "PlatformUtilities.h"

namespace {

using namespace ztpde;

struct SlashCase {
  std::string bytes;
  std::string text;
};

class SlashDecimal : public ::testing::TestWithParam<SlashCase> {};

TEST_P(SlashDecimal, EncodesSignedBytesAndDecodesThemBack) {
  EXPECT_EQ(SlashDecimalFromBytes(GetParam().bytes, 1023), GetParam().text);
  EXPECT_EQ(BytesFromSlashDecimal(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, SlashDecimal,
                         ::testing::Values(SlashCase{"a,b", "/97/44/98"}, SlashCase{"a/b", "/97/47/98"},
                                           SlashCase{"it's", "/105/116/39/115"},
                                           SlashCase{"\\", "/92"}, SlashCase{"\xE9", "/-23"},
                                           SlashCase{"\x80\xFF\x7F", "/-128/-1/127"},
                                           SlashCase{"", ""}));

TEST(SlashDecimal, OnlyTheFourCharactersNeedIt) {
  EXPECT_TRUE(NeedsSlashDecimal("a,b"));
  EXPECT_TRUE(NeedsSlashDecimal("'"));
  EXPECT_TRUE(NeedsSlashDecimal("a\\"));
  EXPECT_TRUE(NeedsSlashDecimal("/x"));
  EXPECT_FALSE(NeedsSlashDecimal("abc; \"x\" -1"));
  EXPECT_FALSE(NeedsSlashDecimal("\xE9t\xE9"));
  EXPECT_FALSE(NeedsSlashDecimal(""));
}

TEST(SlashDecimal, EncodingStopsBeforeAGroupThatDoesNotFit) {
  EXPECT_EQ(SlashDecimalFromBytes("a,b", 8), "/97/44");  // "/98" would make 9
  EXPECT_EQ(SlashDecimalFromBytes("a,b", 9), "/97/44/98");
  EXPECT_EQ(SlashDecimalFromBytes("\xE9\xE9", 4), "/-23");
  // 255 bytes of five-character groups stop at 1023 characters: 204 whole groups.
  const std::string text = SlashDecimalFromBytes(std::string(255, '\x80'), 1023);
  EXPECT_EQ(text.size(), 204u * 5u);
}

TEST(SlashDecimal, DecodingReadsPiecesAsAtoiDoes) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  const Case cases[] = {
      {"/300", "\xFF"},            // 256 and more give 255
      {"/256/97", "\xFF" "a"},
      {"/97//98", "a"},            // an empty piece gives 0 and ends the text
      {"/97/0/98", "a"},
      {"/97/x/98", "a"},           // no digits give 0
      {"/97abc/98", "ab"},         // anything after the digits ends the number
      {"/ 97/+98", "ab"},          // leading white space and a plus sign
      {"/-23", "\xE9"},
      {"/-300", "\xD4"},           // low 8 bits of a negative value
      {"/-256/97", ""},
      {"/99999999999999999999999", "\xFF"},
      {"/", ""},
      {"/97/", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesFromSlashDecimal(c.text), c.bytes) << c.text;
}

}  // namespace
