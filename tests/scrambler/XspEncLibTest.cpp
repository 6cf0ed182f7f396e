#include "xspenclib.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(XspKey, IsFourPrintableCharacters) {
  EXPECT_EQ(std::strlen(xspkey), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(xspkey[k]))) << k;
}

TEST(XspTables, InverseTableMatchesAlphabet) {
  ASSERT_EQ(std::strlen(B64CHR), 64u);
  EXPECT_EQ(std::string(B64CHR, 3), "ABC");
  EXPECT_EQ(B64CHR[62], '+');
  EXPECT_EQ(B64CHR[63], '/');
  int mapped = 0;
  for (int c = 0; c < 128; ++c) {
    if (B64TBL[c] == 0xFF) continue;
    ++mapped;
    EXPECT_EQ(B64CHR[B64TBL[c]], c) << "character " << c;
  }
  EXPECT_EQ(mapped, 64);
  EXPECT_EQ(B64TBL[static_cast<int>('=')], 0xFF);
}

// ---- XspEncrypt ---------------------------------------------------------------------------

TEST(XspEncrypt, ZeroBytesShowTheKeyRepeatingEveryFourBytes) {
  const Bytes zeros(7, 0);
  unsigned char out[7];
  int outLen = -1;
  ASSERT_EQ(XspEncrypt(zeros.data(), 7, out, &outLen, 7), XSP_SUCCESS);
  ASSERT_EQ(outLen, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], static_cast<unsigned char>(xspkey[i % 4])) << i;
}

TEST(XspEncrypt, IsItsOwnInverseForEveryShortLength) {
  const Bytes text = BytesOf("secret password!");
  for (int n = 1; n <= static_cast<int>(text.size()); ++n) {
    unsigned char once[16], twice[16];
    int len1 = 0, len2 = 0;
    ASSERT_EQ(XspEncrypt(text.data(), n, once, &len1, n), XSP_SUCCESS) << n;
    ASSERT_EQ(len1, n);
    EXPECT_NE(Bytes(once, once + n), Bytes(text.begin(), text.begin() + n)) << n;
    ASSERT_EQ(XspEncrypt(once, n, twice, &len2, n), XSP_SUCCESS) << n;
    ASSERT_EQ(len2, n);
    EXPECT_EQ(Bytes(twice, twice + n), Bytes(text.begin(), text.begin() + n)) << n;
  }
}

struct CapacityCase {
  int inLen;
  int capacity;
  int result;
  int outLen;  // -1: not written
};

class XspEncryptCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(XspEncryptCapacity, KeepsOnlyWholeGroupsThatFit) {
  const CapacityCase& c = GetParam();
  Bytes in(static_cast<size_t>(c.inLen > 0 ? c.inLen : 1), 'x');
  Bytes out(16, 0xEE);
  int outLen = -1;
  EXPECT_EQ(XspEncrypt(in.data(), c.inLen, out.data(), &outLen, c.capacity), c.result);
  EXPECT_EQ(outLen, c.outLen);
  for (size_t i = static_cast<size_t>(c.capacity > 0 ? c.capacity : 0); i < out.size(); ++i)
    ASSERT_EQ(out[i], 0xEE) << "written past the capacity at " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, XspEncryptCapacity,
                         ::testing::Values(CapacityCase{6, 4, XSP_ERR_NO_SPACE, 4},
                                           CapacityCase{6, 6, XSP_SUCCESS, 6},
                                           CapacityCase{6, 5, XSP_ERR_NO_SPACE, 4},
                                           CapacityCase{3, 3, XSP_SUCCESS, 3},
                                           CapacityCase{3, 2, XSP_ERR_NO_SPACE, 0},
                                           CapacityCase{8, 7, XSP_ERR_NO_SPACE, 4},
                                           CapacityCase{0, 4, XSP_ERR_BAD_LENGTH, -1},
                                           CapacityCase{-1, 4, XSP_ERR_BAD_LENGTH, -1},
                                           CapacityCase{4, 0, XSP_ERR_BAD_LENGTH, -1},
                                           CapacityCase{4, -4, XSP_ERR_BAD_LENGTH, -1}));

TEST(XspEncrypt, NullPointersAreRefused) {
  unsigned char buf[4] = {1, 2, 3, 4};
  int outLen = -1;
  EXPECT_EQ(XspEncrypt(nullptr, 4, buf, &outLen, 4), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspEncrypt(buf, 4, nullptr, &outLen, 4), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspEncrypt(buf, 4, buf, nullptr, 4), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(outLen, -1);
}

// ---- Base64 ---------------------------------------------------------------------------------

struct B64Case {
  Bytes bytes;
  std::string text;
};

// RFC 4648 section 10, plus bytes that need the two last alphabet characters.
const B64Case kB64Cases[] = {
    {BytesOf("f"), "Zg=="},         {BytesOf("fo"), "Zm8="},         {BytesOf("foo"), "Zm9v"},
    {BytesOf("foob"), "Zm9vYg=="},  {BytesOf("fooba"), "Zm9vYmE="},  {BytesOf("foobar"), "Zm9vYmFy"},
    {Bytes{0xFB, 0xFF}, "+/8="},    {Bytes{0x00, 0x00, 0x00}, "AAAA"}, {Bytes{0xFF}, "/w=="},
};

class Base64Vectors : public ::testing::TestWithParam<B64Case> {};

TEST_P(Base64Vectors, EncodeWithPadding) {
  const B64Case& c = GetParam();
  char out[16];
  int outLen = -1;
  ASSERT_EQ(XspBinToB64(c.bytes.data(), static_cast<int>(c.bytes.size()), out, &outLen, sizeof out),
            XSP_SUCCESS);
  EXPECT_EQ(std::string(out, static_cast<size_t>(outLen)), c.text);
}

TEST_P(Base64Vectors, DecodeGivesTheBytesBack) {
  const B64Case& c = GetParam();
  unsigned char out[16];
  int outLen = -1;
  ASSERT_EQ(XspB64ToBin(c.text.data(), static_cast<int>(c.text.size()), out, &outLen, sizeof out),
            XSP_SUCCESS);
  EXPECT_EQ(Bytes(out, out + outLen), c.bytes);
}

TEST_P(Base64Vectors, ExactCapacityIsEnough) {
  const B64Case& c = GetParam();
  char text[16];
  unsigned char bytes[16];
  int len = -1;
  const int textCap = static_cast<int>(c.text.size());
  ASSERT_EQ(XspBinToB64(c.bytes.data(), static_cast<int>(c.bytes.size()), text, &len, textCap),
            XSP_SUCCESS);
  const int byteCap = static_cast<int>(c.bytes.size());
  ASSERT_EQ(XspB64ToBin(c.text.data(), textCap, bytes, &len, byteCap), XSP_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Vectors, ::testing::ValuesIn(kB64Cases));

struct SizeQueryCase {
  bool encode;
  std::string input;  // bytes to encode, or text to decode
  int capacity;
  int needed;
};

class Base64SizeQuery : public ::testing::TestWithParam<SizeQueryCase> {};

TEST_P(Base64SizeQuery, AnswersTheNeededLength) {
  const SizeQueryCase& c = GetParam();
  unsigned char buf[32];
  int outLen = -1;
  const int len = static_cast<int>(c.input.size());
  int rc = c.encode ? XspBinToB64(reinterpret_cast<const unsigned char*>(c.input.data()), len,
                                  c.capacity ? reinterpret_cast<char*>(buf) : nullptr, &outLen,
                                  c.capacity)
                    : XspB64ToBin(c.input.data(), len, c.capacity ? buf : nullptr, &outLen, c.capacity);
  EXPECT_EQ(rc, XSP_ERR_NO_SPACE);
  EXPECT_EQ(outLen, c.needed);
}

INSTANTIATE_TEST_SUITE_P(Table, Base64SizeQuery,
                         ::testing::Values(SizeQueryCase{true, "abc", 0, 4},
                                           SizeQueryCase{true, "a", 0, 4},
                                           SizeQueryCase{true, "abcd", 0, 8},
                                           SizeQueryCase{true, "abcdef", 7, 8},
                                           SizeQueryCase{false, "Zm9vYg==", 0, 4},
                                           SizeQueryCase{false, "Zm9vYmE=", 0, 5},
                                           SizeQueryCase{false, "Zm9vYmFy", 5, 6}));

TEST(XspB64ToBin, WhiteSpaceIsSkippedButCountsTowardsTheLength) {
  const std::string text = "Z\nm\n9\nv\n";
  unsigned char out[16];
  int outLen = -1;
  ASSERT_EQ(XspB64ToBin(text.data(), 8, out, &outLen, sizeof out), XSP_SUCCESS);
  EXPECT_EQ(Bytes(out, out + outLen), BytesOf("foo"));
  // The size needed counts the white space as text: 3 bytes decode, 6 must fit.
  EXPECT_EQ(XspB64ToBin(text.data(), 8, out, &outLen, 5), XSP_ERR_NO_SPACE);
  EXPECT_EQ(outLen, 6);
  // Leading white space and other kinds of it.
  const std::string spaced = " \tZm9v\r\nYg==\v\f  ";
  ASSERT_EQ(spaced.size() % 4, 0u);
  ASSERT_EQ(XspB64ToBin(spaced.data(), static_cast<int>(spaced.size()), out, &outLen, sizeof out),
            XSP_SUCCESS);
  EXPECT_EQ(Bytes(out, out + outLen), BytesOf("foob"));
}

struct BadTextCase {
  std::string text;
  int result;
};

class XspB64ToBinRefuses : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(XspB64ToBinRefuses, Text) {
  const BadTextCase& c = GetParam();
  unsigned char out[16];
  int outLen = -1;
  EXPECT_EQ(XspB64ToBin(c.text.data(), static_cast<int>(c.text.size()), out, &outLen, sizeof out),
            c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, XspB64ToBinRefuses,
                         ::testing::Values(BadTextCase{"Zm9vY", XSP_ERR_BAD_LENGTH},   // 5 characters
                                           BadTextCase{"Zm9", XSP_ERR_BAD_LENGTH},
                                           BadTextCase{"", XSP_ERR_BAD_LENGTH},
                                           BadTextCase{"Zm9*", XSP_ERR_BAD_LENGTH},    // outside the alphabet
                                           BadTextCase{"Zm-_", XSP_ERR_BAD_LENGTH},    // URL-safe alphabet
                                           BadTextCase{"Zm\x80v", XSP_ERR_BAD_LENGTH}, // 8-bit byte
                                           BadTextCase{"Zm\xE9v", XSP_ERR_BAD_LENGTH},
                                           BadTextCase{std::string("Zm\0v", 4), XSP_ERR_BAD_LENGTH},
                                           BadTextCase{"=Zm9", XSP_ERR_BAD_LENGTH},    // padding too early
                                           BadTextCase{"Z=m9", XSP_ERR_BAD_LENGTH}));

TEST(XspB64ToBin, DecodingEndsAtThePaddedGroup) {
  const std::string text = "Zg==Zm9v";
  unsigned char out[16];
  int outLen = -1;
  ASSERT_EQ(XspB64ToBin(text.data(), 8, out, &outLen, sizeof out), XSP_SUCCESS);
  EXPECT_EQ(Bytes(out, out + outLen), BytesOf("f"));
}

TEST(Base64, NullPointersAndBadLengths) {
  unsigned char bytes[4] = {1, 2, 3, 4};
  char text[8] = "AAAA";
  int outLen = -1;
  EXPECT_EQ(XspBinToB64(nullptr, 3, text, &outLen, 8), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspBinToB64(bytes, 3, text, nullptr, 8), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspBinToB64(bytes, 3, nullptr, &outLen, 8), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspBinToB64(bytes, 0, text, &outLen, 8), XSP_ERR_BAD_LENGTH);
  EXPECT_EQ(XspBinToB64(bytes, 3, text, &outLen, -1), XSP_ERR_BAD_LENGTH);
  EXPECT_EQ(XspB64ToBin(nullptr, 4, bytes, &outLen, 4), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspB64ToBin(text, 4, bytes, nullptr, 4), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspB64ToBin(text, 4, nullptr, &outLen, 4), XSP_ERR_NULL_POINTER);
  EXPECT_EQ(XspB64ToBin(text, 4, bytes, &outLen, -1), XSP_ERR_BAD_LENGTH);
  EXPECT_EQ(outLen, -1);
}

TEST(Base64, RoundTripOfEveryByteValueAndLength) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<unsigned char>(255 - i);
  for (int n = 1; n <= 256; ++n) {
    char text[344];
    unsigned char back[256];
    int textLen = 0, backLen = 0;
    ASSERT_EQ(XspBinToB64(all.data(), n, text, &textLen, sizeof text), XSP_SUCCESS) << n;
    ASSERT_EQ(textLen, 4 * ((n + 2) / 3)) << n;
    ASSERT_EQ(XspB64ToBin(text, textLen, back, &backLen, sizeof back), XSP_SUCCESS) << n;
    ASSERT_EQ(Bytes(back, back + backLen), Bytes(all.begin(), all.begin() + n)) << n;
  }
}

}  // namespace

// ---- XspScrambleToB64 ---------------------------------------------------------------------

// The one call that the panels and the filter scramble with: undone by Base64 decoding and the
// key, for lengths around a Base64 group and up to the longest it takes; refusals leave "".
TEST(XspScrambleToB64, UndoneByB64ToBinAndTheKey) {
  for (int n : {1, 2, 3, 4, 12, static_cast<int>(XSP_MAX_SCRAMBLE_BYTES)}) {
    Bytes plain(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) plain[static_cast<size_t>(i)] = static_cast<unsigned char>('0' + i % 10);
    char text[4 * ((XSP_MAX_SCRAMBLE_BYTES + 2) / 3) + 1];
    ASSERT_EQ(XspScrambleToB64(plain.data(), n, text, sizeof text), XSP_SUCCESS) << n;
    ASSERT_EQ(std::strlen(text), 4u * ((static_cast<unsigned>(n) + 2) / 3)) << n;
    unsigned char back[XSP_MAX_SCRAMBLE_BYTES];
    int backLen = 0;
    ASSERT_EQ(XspB64ToBin(text, static_cast<int>(std::strlen(text)), back, &backLen, sizeof back), XSP_SUCCESS);
    ASSERT_EQ(backLen, n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(back[i] ^ static_cast<unsigned char>(xspkey[i % 4]), plain[i]) << n;
  }
  const Bytes pin = BytesOf("1234");
  char small[8] = "x";  // the 8 characters of "1234" need 9 bytes with the NUL
  EXPECT_EQ(XspScrambleToB64(pin.data(), 4, small, sizeof small), XSP_ERR_NO_SPACE);
  EXPECT_STREQ(small, "");
  const Bytes tooLong(XSP_MAX_SCRAMBLE_BYTES + 1, 'x');
  char text[400] = "x";
  EXPECT_EQ(XspScrambleToB64(tooLong.data(), static_cast<int>(tooLong.size()), text, sizeof text),
            XSP_ERR_BAD_LENGTH);
  EXPECT_EQ(XspScrambleToB64(pin.data(), 0, text, sizeof text), XSP_ERR_BAD_LENGTH);
  EXPECT_EQ(XspScrambleToB64(nullptr, 4, text, sizeof text), XSP_ERR_NULL_POINTER);
}
