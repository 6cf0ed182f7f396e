// NSString behaviour and formatting.
#include <Foundation/Foundation.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// These tests check how strings are formatted, measured, searched, split, treated as paths and
// edited in place. Formatting is driven by a table that pairs an expected text with a function
// building the actual one, so a new case needs just a new row. The remaining tests call the string
// methods directly and compare their UTF-8 text or their numbers.
struct FormatCase {
  const char* expected;
  Ref<NSString> (*make)();
};

// Each row holds a captureless lambda, which converts to the plain function pointer. The "4 to 12"
// row passes 64-bit and long arguments to %d, which C's printf does not allow, so the formatter
// has to cope with argument types wider than the format names. "%4s" pads "ab" to four places, and
// "%2$@ %1$@" takes its arguments in swapped order.
const FormatCase kFormatCases[] = {
    {"Localizable2", [] { return NSString::stringWithFormat("Localizable%@", NSSTR("2")); }},
    {"Help/page.html", [] { return NSString::stringWithFormat("%s/%@", "Help", NSSTR("page.html")); }},
    {"4 to 12", [] { return NSString::stringWithFormat("%d to %d", 4ULL, static_cast<unsigned long>(12)); }},
    {"-5 7 ff FF 'x' 100%", [] { return NSString::stringWithFormat("%ld %lu %x %X '%c' 100%%", -5L, 7UL, 255, 255, 'x'); }},
    {"(null) |  ab|", [] { return NSString::stringWithFormat("%@ |%4s|", static_cast<NSObject*>(nullptr), "ab"); }},
    {"b a", [] { return NSString::stringWithFormat("%2$@ %1$@", NSSTR("a"), NSSTR("b")); }},
    {"3", [] { return NSString::stringWithFormat("%@", NSNumber::numberWithInt(3)); }},
    {"0.5 007", [] { return NSString::stringWithFormat("%g %03d", 0.5, 7); }},
};

TEST(StringFormat, Table) {
  for (const FormatCase& c : kFormatCases) EXPECT_STREQ(c.make()->UTF8String(), c.expected);
  // A localised format text with %d.
  Ref<NSString> fmt = NSSTR("Between %d and %d characters.");
  EXPECT_STREQ(NSString::stringWithFormat(fmt, 4ULL, 8ULL)->UTF8String(), "Between 4 and 8 characters.");
}

TEST(StringBasics, LengthsInUtf16UnitsAndComparisons) {
  Ref<NSString> s = NSString::stringWithUTF8String("a\xC3\xA9\xF0\x9F\x98\x80");  // a é 😀
  ASSERT_TRUE(s);
  // The seven UTF-8 bytes (1 + 2 + 4) make four UTF-16 units: one for a, one for é and a surrogate
  // pair for the emoji, whose first half is 0xD83D.
  EXPECT_EQ(s->length(), 4u);
  EXPECT_EQ(s->characterAtIndex(1), 0xE9);
  EXPECT_EQ(s->characterAtIndex(2), 0xD83D);
  // 0xC3 opens a two-byte sequence, but "(" is no continuation byte, so no string is made.
  EXPECT_EQ(NSString::stringWithUTF8String("\xC3("), nullptr);  // invalid UTF-8
  EXPECT_TRUE(NSSTR("abc")->isEqualToString(NSString::stringWithUTF8("abc")));
  EXPECT_TRUE(NSSTR("abc")->isEqual(NSString::stringWithUTF8("abc")));
  EXPECT_FALSE(NSSTR("abc")->isEqualToString(nullptr));
  EXPECT_TRUE(NSSTR("file:///x/English.lproj/Help")->containsString(NSSTR(".lproj")));
  // An empty search text counts as not contained.
  EXPECT_FALSE(NSSTR("abc")->containsString(NSSTR("")));
  EXPECT_EQ(NSSTR("abcabc")->rangeOfString(NSSTR("ca")).location, 2u);
  EXPECT_TRUE(NSSTR("JBA Admin")->hasPrefix(NSSTR("JBA")));
  EXPECT_EQ(NSSTR("12abc")->intValue(), 12);
  EXPECT_EQ(NSSTR("x")->intValue(), 0);
  Ref<NSArray> parts = NSSTR("4,12")->componentsSeparatedByString(NSSTR(","));
  ASSERT_EQ(parts->count(), 2u);
  EXPECT_EQ(ns_cast<NSString>(parts->lastObject())->intValue(), 12);
}

TEST(StringBasics, Paths) {
  setenv("HOME", "/home/tester", 1);
  EXPECT_STREQ(NSSTR("~/Library/Preferences/com.apple.help.plist")->stringByExpandingTildeInPath()->UTF8String(),
               "/home/tester/Library/Preferences/com.apple.help.plist");
  // Only the current user's "~" is expanded; "~other" comes back unchanged.
  EXPECT_STREQ(NSSTR("~other/x")->stringByExpandingTildeInPath()->UTF8String(), "~other/x");
  EXPECT_STREQ(NSSTR("/a/b.plugin/")->lastPathComponent()->UTF8String(), "b.plugin");
  EXPECT_STREQ(NSSTR("/a/b.plugin")->pathExtension()->UTF8String(), "plugin");
  EXPECT_STREQ(NSSTR("/a/b.plugin")->stringByDeletingPathExtension()->UTF8String(), "/a/b");
  EXPECT_STREQ(NSSTR("/a")->stringByAppendingPathComponent(NSSTR("b"))->UTF8String(), "/a/b");
  EXPECT_STREQ(NSSTR("/a/b")->stringByDeletingLastPathComponent()->UTF8String(), "/a");
}

TEST(StringBasics, MutableString) {
  Ref<NSMutableString> m = NSMutableString::stringWithString(NSSTR("ab"));
  // The UTF-8 text is fetched once before the edits, so a form kept from this call must not be
  // returned after them.
  const char* before = m->UTF8String();
  EXPECT_STREQ(before, "ab");
  m->appendFormat("%d", 3);
  m->insertString_atIndex(NSSTR("-"), 1);
  // "ab" grows to "ab3", then "-" goes in at index 1. Deleting two units from the start afterwards
  // leaves "b3".
  EXPECT_STREQ(m->UTF8String(), "a-b3");
  m->deleteCharactersInRange(NSMakeRange(0, 2));
  EXPECT_STREQ(m->UTF8String(), "b3");
}

}  // namespace
