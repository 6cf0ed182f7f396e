// Core Foundation string functions: strict conversions through iconv, normalisation with ICU.
#include <CoreFoundation/CFString.h>

#include "Unicode.h"

#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cstring>

namespace {

// Converts between byte encodings and the UTF-16 units that strings hold, and builds the CF string
// calls on top. Bytes enter through bytesToUnits and leave through unitsToBytes; both find the
// encoding's row in one table and use convert, which runs iconv, for encodings they do not handle
// themselves. A conversion succeeds as a whole or returns false; only CFStringGetBytes turns a
// failure into a partial result.
struct EncodingRow {
  CFStringEncoding encoding;
  const char* iconvName;
  int maxBytesPerUnit;
};
// Searched in order, first match wins.
constexpr EncodingRow kEncodingTable[] = {
    {kCFStringEncodingUTF8, "UTF-8", 3},
    {kCFStringEncodingShiftJIS_X0213, "SHIFT_JISX0213", 4},
    {kCFStringEncodingISOLatin1, "ISO-8859-1", 1},
    {kCFStringEncodingWindowsLatin1, "CP1252", 1},
    {kCFStringEncodingASCII, "ASCII", 1},
    {kCFStringEncodingUTF16LE, "UTF-16LE", 2},
};

const EncodingRow* findEncoding(CFStringEncoding enc) {
  for (const EncodingRow& r : kEncodingTable)
    if (r.encoding == enc) return &r;
  return nullptr;
}

// One iconv conversion of a whole input, strict. False on an invalid or unrepresentable
// sequence (or an incomplete one at the end).
bool convert(const char* to, const char* from, const char* in, size_t inLen, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Only a first guess, 56 bytes for 10 bytes of input; the buffer doubles whenever iconv reports
  // E2BIG.
  std::string buf(inLen * 4 + 16, '\0');
  char* inp = const_cast<char*>(in);
  size_t inLeft = inLen;
  char* outp = buf.data();
  size_t outLeft = buf.size();
  bool ok = true;
  while (inLeft > 0) {
    // iconv moves the pointers and counts forward itself, so after growing the buffer the loop
    // resumes where it stopped.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        // Resizing may move the buffer, so the output pointer is rebuilt from the number of bytes
        // already written.
        size_t used = buf.size() - outLeft;
        buf.resize(buf.size() * 2);
        outp = buf.data() + used;
        outLeft = buf.size() - used;
        continue;
      }
      ok = false;
      break;
    }
  }
  if (ok) {
    // iconv may hold back a SHIFT_JISX0213 character to see whether the next one combines with it;
    // without this call the last character could be lost.
    while (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) {  // flush a pending state
      if (errno != E2BIG) { ok = false; break; }
      size_t used = buf.size() - outLeft;
      buf.resize(buf.size() * 2);
      outp = buf.data() + used;
      outLeft = buf.size() - used;
    }
  }
  iconv_close(cd);
  if (ok) out.assign(buf.data(), buf.size() - outLeft);
  return ok;
}

bool bytesToUnits(const char* bytes, size_t len, CFStringEncoding enc, std::u16string& out) {
  out.clear();
  const EncodingRow* row = findEncoding(enc);
  if (!row) return false;
  if (enc == kCFStringEncodingUTF8) return zplat::utf8ToUtf16(std::string_view(bytes, len), out, true);
  if (enc == kCFStringEncodingUTF16LE) {
    // An odd number of bytes cannot be whole 16-bit units.
    if (len % 2) return false;
    out.resize(len / 2);
    memcpy(out.data(), bytes, len);
    return true;
  }
  std::string raw;
  // Naming the byte order keeps iconv from putting a byte-order mark in front, which would end up
  // as a character of the string.
  if (!convert("UTF-16LE", row->iconvName, bytes, len, raw)) return false;
  out.resize(raw.size() / 2);
  memcpy(out.data(), raw.data(), out.size() * 2);
  return true;
}

bool unitsToBytes(std::u16string_view units, CFStringEncoding enc, std::string& out) {
  out.clear();
  const EncodingRow* row = findEncoding(enc);
  if (!row) return false;
  if (enc == kCFStringEncodingUTF16LE) {
    // Units are copied as they are, before the surrogate check, so lone surrogates pass in this
    // encoding only.
    out.assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    return true;
  }
  // Lone surrogates cannot be represented in any byte encoding.
  for (size_t i = 0; i < units.size(); ++i) {
    char16_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate needs a low one right behind it: D83D DE00 passes and the extra step
      // skips its second half, while D83D alone fails.
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return convert(row->iconvName, "UTF-16LE", reinterpret_cast<const char*>(units.data()), units.size() * 2, out);
}

}  // namespace

Boolean CFStringIsEncodingAvailable(CFStringEncoding enc) { return findEncoding(enc) != nullptr; }

const char* CFStringGetIconvName(CFStringEncoding enc) {
  const EncodingRow* r = findEncoding(enc);
  return r ? r->iconvName : nullptr;
}

Ref<NSString> CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding enc) {
  if (!cStr) return nullptr;
  std::u16string units;
  if (!bytesToUnits(cStr, strlen(cStr), enc, units)) return nullptr;
  return Ref<NSString>(new NSString(std::move(units)));
}

Ref<NSString> CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding enc, Boolean) {
  // Null bytes are accepted with a count of 0. Negative counts must be turned away before the cast
  // to size_t.
  if (!bytes && numBytes > 0) return nullptr;
  if (numBytes < 0) return nullptr;
  std::u16string units;
  if (!bytesToUnits(reinterpret_cast<const char*>(bytes), static_cast<size_t>(numBytes), enc, units)) return nullptr;
  return Ref<NSString>(new NSString(std::move(units)));
}

Ref<NSString> CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  // A negative count is treated as 0.
  return NSString::stringWithCharacters_length(chars, numChars > 0 ? static_cast<NSUInteger>(numChars) : 0);
}

Ref<NSString> CFStringCreateCopy(CFAllocatorRef, CFStringRef str) {
  return str ? NSString::stringWithString(str) : nullptr;
}

Ref<NSMutableString> CFStringCreateMutable(CFAllocatorRef, CFIndex) { return NSMutableString::string(); }

Ref<NSMutableString> CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef str) {
  return NSMutableString::stringWithString(str);
}

CFIndex CFStringGetLength(CFStringRef str) { return str ? static_cast<CFIndex>(str->length()) : 0; }

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index) {
  return str && index >= 0 ? str->characterAtIndex(static_cast<NSUInteger>(index)) : 0;
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer) {
  // Range members are signed in CF, so negative ones are stopped before they reach the unsigned
  // range.
  if (str && range.location >= 0 && range.length >= 0)
    str->getCharacters_range(buffer, NSMakeRange(range.location, range.length));
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding enc) {
  if (!buffer || bufferSize <= 0) return false;
  // From here on each failure leaves an empty string in the buffer, never part of a text.
  buffer[0] = '\0';
  if (!str) return false;
  std::string bytes;
  if (!unitsToBytes(str->u16(), enc, bytes)) return false;
  // One byte more is needed for the terminating zero: "abc" fits only if bufferSize is at least 4.
  if (static_cast<CFIndex>(bytes.size()) + 1 > bufferSize) return false;
  memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

// Returns the number of UTF-16 units converted, while usedBufLen receives the number of bytes.
// With a null buffer nothing is written and the call only measures.
CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding enc, UInt8 lossByte, Boolean,
                         UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
  if (usedBufLen) *usedBufLen = 0;
  if (!str || range.location < 0 || range.length < 0 || !findEncoding(enc)) return 0;
  const std::u16string& all = str->u16();
  // substr throws for a start past the end, hence this test. A start equal to the length gives an
  // empty range, and a length reaching too far is cut.
  if (static_cast<size_t>(range.location) > all.size()) return 0;
  std::u16string_view units = std::u16string_view(all).substr(range.location, range.length);
  CFIndex limit = buffer ? maxBufLen : static_cast<CFIndex>(0x7fffffff);
  if (limit < 0) limit = 0;

  // The whole range at once is the common case.
  std::string whole;
  if (unitsToBytes(units, enc, whole) && static_cast<CFIndex>(whole.size()) <= limit) {
    if (buffer) memcpy(buffer, whole.data(), whole.size());
    if (usedBufLen) *usedBufLen = static_cast<CFIndex>(whole.size());
    return static_cast<CFIndex>(units.size());
  }
  // Otherwise one character (a code point) at a time, so that the result stops before the
  // first character that cannot be represented or would not fit.
  std::string out;
  size_t i = 0;
  while (i < units.size()) {
    // A surrogate pair is taken as two units at once, so it is never split between two calls.
    size_t n = (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ? 2 : 1;
    std::string piece;
    if (!unitsToBytes(units.substr(i, n), enc, piece)) {
      // A loss byte of 0 means stop here; any other value stands in for the whole character, even
      // for a pair.
      if (!lossByte) break;
      piece.assign(1, static_cast<char>(lossByte));
    }
    // For "aé" in UTF-8 with room for 2 bytes, a takes 1 and é would need 2 more, so the call
    // returns 1 unit and 1 byte used. The caller can go on from that unit.
    if (static_cast<CFIndex>(out.size() + piece.size()) > limit) break;
    out += piece;
    i += n;
  }
  if (buffer) memcpy(buffer, out.data(), out.size());
  if (usedBufLen) *usedBufLen = static_cast<CFIndex>(out.size());
  return static_cast<CFIndex>(i);
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding enc) {
  const EncodingRow* r = findEncoding(enc);
  // An upper bound without a terminating zero: 10 units in UTF-8 give 30. A surrogate pair needs 4
  // bytes, within the 6 counted for its two units.
  return r ? length * r->maxBytesPerUnit : 0;
}

void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form) {
  if (!str) return;
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* n = nullptr;
  switch (form) {
    case kCFStringNormalizationFormD: n = icu::Normalizer2::getNFDInstance(err); break;
    case kCFStringNormalizationFormKD: n = icu::Normalizer2::getNFKDInstance(err); break;
    case kCFStringNormalizationFormC: n = icu::Normalizer2::getNFCInstance(err); break;
    case kCFStringNormalizationFormKC: n = icu::Normalizer2::getNFKCInstance(err); break;
    default: return;
  }
  if (U_FAILURE(err) || !n) return;
  // This constructor refers to the string's own units without copying them, so str must not change
  // until normalize has built its separate result.
  icu::UnicodeString in(false, reinterpret_cast<const UChar*>(str->u16().data()), static_cast<int32_t>(str->length()));
  icu::UnicodeString out = n->normalize(in, err);
  if (U_FAILURE(err)) return;
  str->setU16(std::u16string(reinterpret_cast<const char16_t*>(out.getBuffer()), static_cast<size_t>(out.length())));
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended) {
  if (str) str->appendString(appended);
}

void CFStringAppendCString(CFMutableStringRef str, const char* cStr, CFStringEncoding enc) {
  if (!str) return;
  // Null when cStr is null or cannot be decoded; str then stays unchanged rather than gaining part
  // of the text.
  Ref<NSString> s = CFStringCreateWithCString(nullptr, cStr, enc);
  if (s) str->appendString(s);
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags flags) {
  // Null sorts before any string, and two nulls are equal.
  if (!a || !b) return a ? kCFCompareGreaterThan : b ? kCFCompareLessThan : kCFCompareEqualTo;
  if (flags & kCFCompareCaseInsensitive) {
    icu::UnicodeString x(false, reinterpret_cast<const UChar*>(a->u16().data()), static_cast<int32_t>(a->length()));
    icu::UnicodeString y(false, reinterpret_cast<const UChar*>(b->u16().data()), static_cast<int32_t>(b->length()));
    // Compares with full case folding, which can change lengths: "ß" folds to "ss" and so equals
    // "SS".
    int8_t c = x.caseCompare(y, U_FOLD_CASE_DEFAULT);
    return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
  }
  return a->compare(b);
}

CFStringEncoding CFStringGetSystemEncoding() { return kCFStringEncodingUTF8; }
