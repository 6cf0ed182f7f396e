/*
 * Tests the text-field formatter that accepts or refuses a proposed text as a whole, by its length
 * in UTF-16 code units and by a list of allowed ranges. A parameter table covers the limits and
 * ranges; separate tests then cover replacing the list, refusing edits in a real field, and
 * converting between strings and object values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputStringChecker.h"

namespace {

using namespace ztpde;

const uint16_t* const kUserNameRange = kUserNameAcceptableRange;  // the panels' own list
// A list is made of pairs, first and last character inclusive, ended by a single zero: this one
// admits "0" (0x30) to "9" (0x39).
const uint16_t kDigitsRange[] = {0x30, 0x39, 0};
const uint16_t kSurrogatesRange[] = {0x20, 0x7E, 0xD800, 0xDFFF, 0};
// Leaves out the low surrogates from 0xDC00 on, so the second half of a pair is refused even
// though the first half passes.
const uint16_t kHighSurrogatesRange[] = {0x20, 0x7E, 0xD800, 0xDBFF, 0};
// Tests the inclusive upper end near the 16-bit limit: 0xFFFE passes and 0xFFFF does not.
const uint16_t kTopRange[] = {0xFFF0, 0xFFFE, 0};

// Takes UTF-16 units as they are, so a case controls exactly which units the checker sees.
Ref<NSString> U16(std::u16string s) { return Ref<NSString>(new NSString(std::move(s))); }

struct CheckCase {
  uint64_t maxLength;        // 0: never set
  const uint16_t* ranges;    // null: never set
  std::u16string text;
  bool accepted;
};

class CheckerCases : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckerCases, JudgesTheWholeProposedText) {
  const CheckCase& c = GetParam();
  Ref<InputStringChecker> checker(new InputStringChecker());
  // The setters are skipped for zero and null, so those rows test a checker in its initial state.
  if (c.maxLength) checker->setMaxLength(c.maxLength);
  if (c.ranges) checker->setAcceptableCodeRange(c.ranges);
  Ref<NSString> replacement, error;
  EXPECT_EQ(checker->isPartialStringValid_newEditingString_errorDescription(U16(c.text), &replacement, &error),
            c.accepted);
  // Both outputs stay null on refusal too: the checker offers neither a corrected text nor a
  // message.
  EXPECT_EQ(replacement, nullptr);
  EXPECT_EQ(error, nullptr);
}

// The length limit is inclusive and counts units: the euro sign and the emoji take 1 + 2 = 3 and
// fit a limit of 3, while the emoji and "a" also take 3 and exceed a limit of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckerCases,
    ::testing::Values(
        CheckCase{8, nullptr, u"abcdefgh", true}, CheckCase{8, nullptr, u"abcdefghi", false},
        CheckCase{8, nullptr, u"", true},
        CheckCase{12, kDigitsRange, u"0123456789", true}, CheckCase{12, kDigitsRange, u"12a", false},
        CheckCase{12, kDigitsRange, u" 1", false},
        CheckCase{32, kUserNameRange, u"Jos\u00E9 O'Neil", true},    // e acute, 0xE9
        CheckCase{32, kUserNameRange, u"\u20AC", false},             // the euro sign
        CheckCase{32, kUserNameRange, u"\u00A0\u00FF\u0020\u007E", true},
        CheckCase{32, kUserNameRange, u"\u009F", false}, CheckCase{32, kUserNameRange, u"\u007F", false},
        CheckCase{32, kUserNameRange, u"\t", false},
        // No list: every character, only the length is limited.
        CheckCase{3, nullptr, u"\u20AC\U0001F600", true}, CheckCase{2, nullptr, u"\U0001F600a", false},
        // No limit: any length.
        CheckCase{0, kDigitsRange, std::u16string(100000, u'7'), true},
        // Outside the Basic Multilingual Plane: two code units, each tested and counted.
        CheckCase{2, kSurrogatesRange, u"\U0001F600", true}, CheckCase{1, kSurrogatesRange, u"\U0001F600", false},
        CheckCase{4, kHighSurrogatesRange, u"\U0001F600", false}, CheckCase{4, kUserNameRange, u"\U0001F600", false},
        CheckCase{4, kTopRange, u"\uFFFE\uFFF0", true}, CheckCase{4, kTopRange, u"\uFFFF", false}));

TEST(InputStringChecker, ASecondListReplacesTheFirst) {
  Ref<InputStringChecker> checker(new InputStringChecker());
  checker->setAcceptableCodeRange(kDigitsRange);
  std::vector<uint16_t> letters = {u'A', u'Z', 0};
  checker->setAcceptableCodeRange(letters.data());
  letters.assign({u'0', u'9', 0});  // the checker copied the list
  // Had the checker kept the pointer, it would now read the digit range and give the opposite
  // answers for "ABC" and "123". Null output pointers are allowed.
  EXPECT_TRUE(checker->isPartialStringValid_newEditingString_errorDescription(U16(u"ABC"), nullptr, nullptr));
  EXPECT_FALSE(checker->isPartialStringValid_newEditingString_errorDescription(U16(u"123"), nullptr, nullptr));
  EXPECT_FALSE(checker->isPartialStringValid_newEditingString_errorDescription(U16(u"abc"), nullptr, nullptr));
}

TEST(InputStringChecker, ARefusedEditLeavesTheFieldAsItWas) {
  Ref<InputStringChecker> checker(new InputStringChecker());
  checker->setMaxLength(8);
  checker->setAcceptableCodeRange(kUserNameRange);
  Ref<NSTextField> field(new NSTextField());
  field->setEditable(true);
  field->setFormatter(checker);

  // The paste is refused whole, not cut to the first eight characters, so the field stays empty.
  EXPECT_FALSE(field->userEditText(NSSTR("abcdefghijkl")));  // pasting twelve into an empty field
  EXPECT_EQ(field->stringValue()->utf8(), "");
  EXPECT_TRUE(field->userEditText(NSSTR("abcdefgh")));
  EXPECT_FALSE(field->userEditText(NSSTR("abcdefghi")));     // a ninth character
  EXPECT_EQ(field->stringValue()->utf8(), "abcdefgh");
  // Four characters are within the limit; the euro sign alone causes the refusal.
  EXPECT_FALSE(field->userEditText(U16(u"abc\u20AC")));
  EXPECT_EQ(field->stringValue()->utf8(), "abcdefgh");
}

TEST(InputStringChecker, ObjectValues) {
  Ref<InputStringChecker> checker(new InputStringChecker());
  Ref<NSString> text = NSSTR("abc");
  // Compares pointers: a string comes back as the same object, while a number or null gives null
  // instead of being turned into text.
  EXPECT_EQ(checker->stringForObjectValue(text).get(), text.get());
  EXPECT_EQ(checker->stringForObjectValue(zplat::boxInteger(5)), nullptr);
  EXPECT_EQ(checker->stringForObjectValue(nullptr), nullptr);

  Ref<NSObject> object;
  Ref<NSString> error;
  // The other direction accepts the string and yields an equal object; the test does not require
  // it to be the same one.
  EXPECT_TRUE(checker->getObjectValue_forString_errorDescription(&object, text, &error));
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->isEqual(text));
  EXPECT_EQ(error, nullptr);
}

}  // namespace
