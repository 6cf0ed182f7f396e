// The slash-decimal form of ticket texts: "/" and the signed decimal value of each byte ("a,b" is
// "/97/44/98"). The panels write it for texts whose bytes the print settings cannot carry as they
// are; the filter and the panels read it back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zt::slashdecimal {

// A decoded piece of 256 or more has always meant different things to the two readers, and what
// each side reads back is kept as it was, so the rule is named at every call.
enum class LargePiece {
  kLowByteUpTo256,  // the filter: up to 256 its low byte (256 gives 0, the text's end), above 256 the end
  kSaturate,        // the panels: 256 and more give 0xFF
};

// Whether a converted text holds one of the bytes that the print settings cannot carry as they
// are: comma, apostrophe, backslash or slash.
inline bool NeedsEncoding(std::string_view bytes) { return bytes.find_first_of(",'\\/") != std::string_view::npos; }

// "/" and the signed decimal value of each byte, at most maxLength characters: encoding stops
// before the first byte whose group would not fit.
inline std::string Encode(std::string_view bytes, size_t maxLength) {
  std::string text;
  for (char byte : bytes) {
    const std::string group = "/" + std::to_string(static_cast<int>(static_cast<signed char>(byte)));
    if (text.size() + group.size() > maxLength) break;
    text += group;
  }
  return text;
}

// A piece read as atoi reads it (white space, sign, digits; whatever follows is ignored), held to
// a range that cannot overflow.
constexpr long long PieceValue(std::string_view piece) {
  size_t at = 0;
  while (at < piece.size() && (piece[at] == ' ' || (piece[at] >= '\t' && piece[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < piece.size() && (piece[at] == '+' || piece[at] == '-')) negative = piece[at++] == '-';
  long long value = 0;
  for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at) {
    if (value < (1LL << 40)) value = value * 10 + (piece[at] - '0');
  }
  return negative ? -value : value;
}

// The byte a piece's value stands for; 0 ends the text. Values below the int range end it under
// the filter's rule, which reads pieces as ints.
constexpr unsigned char ByteOf(long long value, LargePiece rule) {
  if (rule == LargePiece::kSaturate) return value >= 256 ? 0xFF : static_cast<unsigned char>(value & 0xFF);
  if (value > 256 || value < -2147483648LL) return 0;
  return static_cast<unsigned char>(value & 0xFF);
}

// The bytes of a slash-decimal text, from the piece after its first slash; a piece that gives the
// byte 0 ends the text ("/97//98" gives "a").
inline std::string Decode(std::string_view text, LargePiece rule) {
  std::string bytes;
  size_t start = text.find('/');
  if (start == std::string_view::npos) return bytes;
  for (++start;;) {
    const size_t end = text.find('/', start);
    const unsigned char byte = ByteOf(PieceValue(text.substr(start, end - start)), rule);
    if (byte == 0) break;
    bytes += static_cast<char>(byte);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return bytes;
}

}  // namespace zt::slashdecimal
