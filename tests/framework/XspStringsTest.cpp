#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XspStrings.h"
#include "xspenclib.h"

namespace {

using namespace ztpde;

Ref<NSString> S(const std::string& utf8) { return NSString::stringWithUTF8String(utf8.c_str()); }

// A text of n bytes in the encoding, of one-byte and (in UTF-8) two-byte characters.
std::string TextOfBytes(size_t n, bool twoByteCharacters) {
  std::string text;
  // No "~" or "\\": Shift_JIS reads 0x7E and 0x5C as overline and yen sign.
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789 !#$%&()*+-.:;<=>?@[]^_{|}";
  size_t bytes = 0;
  for (size_t i = 0; bytes < n; ++i) {
    if (twoByteCharacters && n - bytes >= 2 && i % 3 == 1) {
      text += "\xC3\xA9";
      bytes += 2;
    } else {
      text += letters[i % letters.size()];
      bytes += 1;
    }
  }
  return text;
}

TEST(ScrambledString, IsTheKeyedBytesInBase64) {
  Ref<NSString> scrambled = CreateEncryptedString(S("abcde"), kCFStringEncodingUTF8);
  ASSERT_NE(scrambled, nullptr);
  unsigned char expected[5];
  for (int i = 0; i < 5; ++i) expected[i] = static_cast<unsigned char>("abcde"[i] ^ xspkey[i % 4]);
  char b64[16];
  int len = 0;
  ASSERT_EQ(XspBinToB64(expected, 5, b64, &len, sizeof b64), XSP_SUCCESS);
  EXPECT_EQ(scrambled->utf8(), std::string(b64, static_cast<size_t>(len)));
  EXPECT_EQ(scrambled->length(), 8u);
}

struct RoundTripCase {
  CFStringEncoding encoding;
  bool twoByteCharacters;
};

class ScrambledRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ScrambledRoundTrip, EveryLengthUpTo189BytesAndNotBeyond) {
  const RoundTripCase& c = GetParam();
  for (size_t n = 1; n <= 191; ++n) {
    Ref<NSString> text = S(TextOfBytes(n, c.twoByteCharacters));
    ASSERT_NE(text, nullptr);
    Ref<NSString> scrambled = CreateEncryptedString(text, c.encoding);
    // A two-byte character can end a text one byte early; measure what was asked for.
    const size_t bytes = TextOfBytes(n, c.twoByteCharacters).size();
    if (bytes > 189) {
      EXPECT_EQ(scrambled, nullptr) << bytes << " bytes";
      continue;
    }
    ASSERT_NE(scrambled, nullptr) << bytes << " bytes";
    EXPECT_EQ(scrambled->length(), 4 * ((bytes + 2) / 3));
    Ref<NSString> plain = CreateDecryptedString(scrambled, c.encoding);
    ASSERT_NE(plain, nullptr) << bytes << " bytes";
    EXPECT_TRUE(plain->isEqualToString(text)) << bytes << " bytes: " << plain->utf8();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ScrambledRoundTrip,
                         ::testing::Values(RoundTripCase{kCFStringEncodingUTF8, false},
                                           RoundTripCase{kCFStringEncodingUTF8, true},
                                           RoundTripCase{kCFStringEncodingISOLatin1, false},
                                           RoundTripCase{kCFStringEncodingShiftJIS_X0213, false}));

TEST(ScrambledString, Latin1CharactersCountOneByteEach) {
  std::string text;
  for (int i = 0; i < 189; ++i) text += "\xC3\xA9";  // 189 bytes in Latin-1, 378 in UTF-8
  Ref<NSString> scrambled = CreateEncryptedString(S(text), kCFStringEncodingISOLatin1);
  ASSERT_NE(scrambled, nullptr);
  EXPECT_TRUE(CreateDecryptedString(scrambled, kCFStringEncodingISOLatin1)->isEqualToString(S(text)));
  EXPECT_EQ(CreateEncryptedString(S(text + "\xC3\xA9"), kCFStringEncodingISOLatin1), nullptr);
  EXPECT_EQ(CreateEncryptedString(S(text), kCFStringEncodingUTF8), nullptr);
}

TEST(ScrambledString, OnlyCharactersBeforeTheFirstUnrepresentableOneAreScrambled) {
  Ref<NSString> partial = CreateEncryptedString(S("ab\xE2\x82\xAC" "cd"), kCFStringEncodingISOLatin1);
  Ref<NSString> firstTwo = CreateEncryptedString(S("ab"), kCFStringEncodingISOLatin1);
  ASSERT_NE(partial, nullptr);
  EXPECT_TRUE(partial->isEqualToString(firstTwo));
  EXPECT_EQ(CreateEncryptedString(S("\xE2\x82\xAC" "ab"), kCFStringEncodingISOLatin1), nullptr);
}

TEST(ScrambledString, TextsThatGiveNothing) {
  EXPECT_EQ(CreateEncryptedString(nullptr, kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(CreateEncryptedString(S(""), kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(CreateEncryptedString(S(std::string(256, 'a')), kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(CreateEncryptedString(S(std::string(300, 'a')), kCFStringEncodingUTF8), nullptr);

  const char* notScrambled[] = {"", "abcde", "abc", "Zm9v*A==", "====", "\xE2\x82\xAC"};
  for (const char* text : notScrambled) {
    EXPECT_EQ(CreateDecryptedString(S(text), kCFStringEncodingUTF8), nullptr) << text;
  }
  EXPECT_EQ(CreateDecryptedString(nullptr, kCFStringEncodingUTF8), nullptr);

  // Scrambled Latin-1 that is no valid UTF-8.
  Ref<NSString> latin = CreateEncryptedString(S("\xC3\xA9"), kCFStringEncodingISOLatin1);
  ASSERT_NE(latin, nullptr);
  EXPECT_EQ(CreateDecryptedString(latin, kCFStringEncodingUTF8), nullptr);
}

}  // namespace
