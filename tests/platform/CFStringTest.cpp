// Conversions between strings and the printer encodings: strict, partial, normalised.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks how strings are turned into bytes of a given encoding and back. CFStringGetCString
// converts a whole string or fails, while CFStringGetBytes converts as much as it can and reports
// both the characters taken and the bytes used. Creating a string from bytes must fail where the
// bytes are not valid in the encoding. u8 builds the input from UTF-8 escapes; lengths and ranges
// count UTF-16 units, so a character outside the basic plane counts as two.
Ref<NSString> u8(const char* s) { return NSString::stringWithUTF8String(s); }

struct CStringCase {
  const char* utf8;
  CFStringEncoding enc;
  const char* bytes;  // null: conversion must fail
};

// Characters are paired with encodings that have them and encodings that lack them: e acute is the
// single byte E9 in Latin 1 but does not exist in ASCII.
const CStringCase kCStringCases[] = {
    {"abc", kCFStringEncodingASCII, "abc"},
    {"\xC3\xA9", kCFStringEncodingASCII, nullptr},
    {"\xC3\xA9", kCFStringEncodingISOLatin1, "\xE9"},
    {"\xE2\x82\xAC", kCFStringEncodingISOLatin1, nullptr},       // euro sign
    {"\xE2\x82\xAC", kCFStringEncodingWindowsLatin1, "\x80"},
    {"\xE3\x81\x82", kCFStringEncodingShiftJIS_X0213, "\x82\xA0"},  // hiragana a
    {"\xE3\x81\x82", kCFStringEncodingWindowsLatin1, nullptr},
    {"\xF0\x9F\x98\x80", kCFStringEncodingUTF8, "\xF0\x9F\x98\x80"},
    {"", kCFStringEncodingShiftJIS_X0213, ""},
};

TEST(CFString, GetCStringIsStrict) {
  for (const CStringCase& c : kCStringCases) {
    SCOPED_TRACE(std::string(c.utf8) + " enc " + std::to_string(c.enc));
    char buf[64];
    Boolean ok = CFStringGetCString(u8(c.utf8), buf, sizeof buf, c.enc);
    EXPECT_EQ(ok, c.bytes != nullptr);
    // A failed conversion must leave an empty string in the buffer, not the part converted so far.
    if (c.bytes) EXPECT_STREQ(buf, c.bytes);
    else EXPECT_STREQ(buf, "");
    if (c.bytes) {
      // Each row that converts is also read backwards and must give the original string again.
      Ref<NSString> back = CFStringCreateWithCString(nullptr, c.bytes, c.enc);
      ASSERT_TRUE(back);
      EXPECT_TRUE(back->isEqualToString(u8(c.utf8)));
    }
  }
}

TEST(CFString, GetCStringNeedsRoomForTheTerminator) {
  char buf[4];
  // Three bytes and the terminator fill the buffer exactly; one letter more needs five.
  EXPECT_TRUE(CFStringGetCString(u8("abc"), buf, 4, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(u8("abcd"), buf, 4, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(u8("\xC3\xA9\xC3\xA9"), buf, 4, kCFStringEncodingUTF8));  // 4 bytes + NUL
  EXPECT_FALSE(CFStringGetCString(nullptr, buf, 4, kCFStringEncodingUTF8));
}

TEST(CFString, CreateRejectsBytesInvalidInTheEncoding) {
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xE9", kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x81", kCFStringEncodingWindowsLatin1), nullptr);  // undefined in CP1252
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x80", kCFStringEncodingASCII), nullptr);
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "\x82", kCFStringEncodingShiftJIS_X0213), nullptr);  // lead byte alone
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "a", 0x1234), nullptr);
  // This call takes a length instead of relying on a terminator, and in Latin 1 each of the three
  // bytes becomes one character.
  Ref<NSString> s = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>("ab\xE9"), 3, kCFStringEncodingISOLatin1, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(CFStringGetLength(s), 3);
}

TEST(CFString, GetBytesStopsAtTheFirstUnrepresentableCharacter) {
  UInt8 buf[256];
  CFIndex used = -1;
  // The literal is split because a hex escape takes in all hex digits that follow, and c and d are
  // such digits.
  Ref<NSString> s = u8("ab\xE2\x82\xAC" "cd");  // "ab€cd"
  CFIndex n = CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), kCFStringEncodingISOLatin1, 0, false, buf,
                               sizeof buf, &used);
  // With a loss byte of 0 the conversion stops before the euro sign, after two characters.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(used, 2);
  EXPECT_EQ(memcmp(buf, "ab", 2), 0);
  // With '?' as loss byte the euro sign is replaced and the conversion runs to the end.
  n = CFStringGetBytes(s, CFRangeMake(0, 5), kCFStringEncodingISOLatin1, '?', false, buf, sizeof buf, &used);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), used), "ab?cd");
}

TEST(CFString, GetBytesStopsWhenTheBufferIsFull) {
  UInt8 buf[8];
  CFIndex used = 0;
  Ref<NSString> s = u8("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86");  // three 2-byte characters
  // Five bytes hold two characters of two bytes each; the fifth byte stays unused because half a
  // character is never written.
  CFIndex n = CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingShiftJIS_X0213, 0, false, buf, 5, &used);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(used, 4);
  // Measuring without a buffer.
  n = CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingShiftJIS_X0213, 0, false, nullptr, 0, &used);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(used, 6);
  // A surrogate pair converts whole or not at all.
  Ref<NSString> emoji = u8("a\xF0\x9F\x98\x80");
  // The emoji is two UTF-16 units and four UTF-8 bytes. After the "a" only three of the four bytes
  // are left, so one unit is converted; with a buffer of five all three are.
  n = CFStringGetBytes(emoji, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, buf, 4, &used);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(used, 1);
  n = CFStringGetBytes(emoji, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, buf, 5, &used);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(used, 5);
}

TEST(CFString, NormalizeKC) {
  Ref<NSMutableString> m = CFStringCreateMutableCopy(nullptr, 0, u8("\xEF\xBC\xA1\xEF\xBD\xB1" "e\xCC\x81"));  // fullwidth A, halfwidth ka, e + acute
  // Form KC replaces compatibility forms with their ordinary characters and then composes, so the
  // wide A becomes a plain one, the halfwidth kana a full one, and e with its accent the single
  // character C3 A9.
  CFStringNormalize(m, kCFStringNormalizationFormKC);
  EXPECT_STREQ(m->UTF8String(), "A\xE3\x82\xA2\xC3\xA9");
}

}  // namespace
