// The filter's text-conversion module: Unicode work (strict UTF-8 decoding, NFKC, UTF-16 counting)
// with ICU; the printer's character sets from glibc's iconv (ICU for Mac OS Roman), used strictly:
// no //TRANSLIT, no substitution callback, so a character the set cannot hold fails the whole
// conversion instead of turning into a substitute.
#include "TextConversion.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "FilterState.h"
#include "IconvText.h"

namespace {

using zt::enc::Converter;

// How many UTF-16 code units one debug dump shows at most: all of any 1023-byte input before
// normalisation. The length line in front of each dump always gives the full count.
constexpr int kMaxDumpUnits = 1024;

__attribute__((format(printf, 2, 3))) void Log(const TextConversionLog* log, const char* fmt, ...) {
  if (log == nullptr || log->line == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  const int length = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (length >= 0) {
    std::string text(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(text.data(), text.size(), fmt, again);
    log->line(log->context, text.c_str());
  }
  va_end(again);
}

void LogUnits(const TextConversionLog* log, const char* tag, const char* what, const icu::UnicodeString& s,
              bool hidden) {
  if (log == nullptr || log->line == nullptr) return;  // the dump is not even made
  std::string units;
  if (!hidden) {
    const int n = std::min(s.length(), kMaxDumpUnits);
    char unit[16];
    for (int i = 0; i < n; ++i) {
      std::snprintf(unit, sizeof unit, "0x%X ", static_cast<unsigned>(s.charAt(i)));
      units += unit;
    }
  }
  Log(log, "LOG:%s %s Unicode = %s", tag, what, units.c_str());
}

// Strict UTF-8 decoding: an ill-formed sequence fails instead of becoming U+FFFD.
bool DecodeUTF8(const char* in, icu::UnicodeString& out) {
  const int32_t bytes = static_cast<int32_t>(std::min<size_t>(std::strlen(in), INT32_MAX));
  UErrorCode err = U_ZERO_ERROR;
  int32_t units = 0;
  UChar* buf = out.getBuffer(bytes > 0 ? bytes : 1);  // never more units than bytes
  if (!buf) return false;
  u_strFromUTF8(buf, out.getCapacity(), &units, in, bytes, &err);
  out.releaseBuffer(U_SUCCESS(err) ? units : 0);
  return U_SUCCESS(err);
}

// Steps shared by both modes: decode, normalise to NFKC, and log each stage under the mode's tag.
bool PrepareUnicode(const char* tag, const char* in, bool hidden, icu::UnicodeString& normalized,
                    const TextConversionLog* log) {
  Log(log, "LOG:%s in UTF8 String = %s  string Length = %d", tag, hidden ? kHiddenLogText : in,
      static_cast<int>(std::min<size_t>(std::strlen(in), INT_MAX)));
  icu::UnicodeString original;
  if (!DecodeUTF8(in, original)) return false;
  Log(log, "LOG:%s original Unicode Length = %d", tag, original.length());
  LogUnits(log, tag, "original", original, hidden);

  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(err);
  if (U_FAILURE(err)) return false;
  normalized = nfkc->normalize(original, err);
  if (U_FAILURE(err)) return false;
  Log(log, "LOG:%s normalized Unicode Length = %d ", tag, normalized.length());
  LogUnits(log, tag, "normalized", normalized, hidden);
  return true;
}

// Converts s into the printer's set in out (outSize bytes with the NUL). Returns the byte count,
// or -1 when a character is not in the set, the result does not fit, or the converter cannot be
// opened.
int ConvertStrict(const char* charset, Converter converter, const icu::UnicodeString& s, char* out,
                  int outSize, const TextConversionLog* log) {
  if (converter == Converter::Icu) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(charset, &err);
    if (U_FAILURE(err)) {
      Log(log, "LOG(error): ConvertToPrinterLanguageStr cannot convert into %s", charset);
      return -1;
    }
    // No substitute and no fallback: only characters the set holds as such.
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    ucnv_setFallback(cnv, false);
    const int32_t bytes = ucnv_fromUChars(cnv, out, outSize, s.getBuffer(), s.length(), &err);
    // ICU skips a default-ignorable character that the set lacks (U+200B, U+FFF1...) without asking
    // the callback; reading the bytes back shows that it is gone.
    icu::UnicodeString back;
    if (err == U_ZERO_ERROR && bytes < outSize) {
      ucnv_resetToUnicode(cnv);
      UChar* units = back.getBuffer(bytes + 1);
      const int32_t got = units != nullptr ? ucnv_toUChars(cnv, units, bytes + 1, out, bytes, &err) : 0;
      back.releaseBuffer(U_SUCCESS(err) ? got : 0);
    }
    ucnv_close(cnv);
    // A warning here means there was no room for the NUL: that does not fit either.
    if (err != U_ZERO_ERROR || bytes >= outSize || back != s) return -1;
    return bytes;
  }
  std::string utf8;
  s.toUTF8String(utf8);
  std::string converted;
  const IconvResult result = IconvWhole(charset, "UTF-8", utf8, converted);
  if (result == IconvResult::kCannotOpen)
    Log(log, "LOG(error): ConvertToPrinterLanguageStr cannot convert from %s into %s", "UTF-8", charset);
  if (result != IconvResult::kConverted || converted.size() >= static_cast<size_t>(outSize)) return -1;
  std::memcpy(out, converted.data(), converted.size());
  out[converted.size()] = '\0';
  return static_cast<int>(converted.size());
}

// The longest run of whole characters from the start of s whose bytes in the printer's set fit in
// limit bytes, converted into out: a cut never leaves the first bytes of a multi-byte character
// (Shift_JIS, UTF-8) in front of the closing quote, in any set. Each character takes one byte at
// least, so the search starts at limit characters.
void CutToWholeCharacters(const icu::UnicodeString& s, int limit, const char* charset, Converter converter,
                          char* out, int outSize, const TextConversionLog* log) {
  int32_t units = s.countChar32() > limit ? s.moveIndex32(0, limit) : s.length();
  while (units > 0) {
    std::memset(out, 0, outSize);
    const int bytes = ConvertStrict(charset, converter, icu::UnicodeString(s, 0, units), out, outSize, log);
    if (bytes >= 0 && bytes <= limit) return;
    units = s.moveIndex32(units, -1);
  }
  std::memset(out, 0, outSize);
}

bool ConvertCharMode(const char* in, char* out, int outSize, int limit, bool forceMakeData, bool hidden,
                     const TextConversionLog* log) noexcept {
  icu::UnicodeString s;
  if (!PrepareUnicode("CHAR", in, hidden, s, log) || s.length() == 0) return false;
  Log(log, "LOG:CHAR Limit Length = %d ", limit);

  if (s.length() > limit) {
    if (!forceMakeData) return true;  // dropped: out stays cleared
    int32_t cut = limit;
    // Never leave half a surrogate pair: the whole character goes.
    if (cut > 0 && U16_IS_LEAD(s.charAt(cut - 1)) && U16_IS_TRAIL(s.charAt(cut))) --cut;
    s.truncate(cut);
  }
  UErrorCode err = U_ZERO_ERROR;
  int32_t bytes = 0;
  u_strToUTF8(out, outSize, &bytes, s.getBuffer(), s.length(), &err);
  // A warning here means there was no room for the NUL: that does not fit either.
  if (err != U_ZERO_ERROR || bytes >= outSize) std::memset(out, 0, outSize);
  return true;
}

void ConvertByteMode(const char* in, char* out, int outSize, int limit, bool forceMakeData,
                     const char* charset, Converter converter, bool hidden,
                     const TextConversionLog* log) noexcept {
  icu::UnicodeString s;
  if (!PrepareUnicode("BYTE", in, hidden, s, log) || s.length() == 0) return;
  Log(log, "LOG:BYTE Limit Length = %d ", limit);

  const int bytes = ConvertStrict(charset, converter, s, out, outSize, log);
  if (bytes < 0) {
    std::memset(out, 0, outSize);  // no partial text survives
  } else if (bytes > limit) {
    std::memset(out, 0, outSize);
    if (forceMakeData) CutToWholeCharacters(s, limit, charset, converter, out, outSize, log);
  }
}

constexpr TextConversionModule kModule = {kTextConversionAbi, ConvertCharMode, ConvertByteMode};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TextConversionModule* jobfilter_text_conversion() {
  return &kModule;
}
