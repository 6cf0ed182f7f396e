#include "XspStrings.h"

#include <algorithm>
#include <cstring>

#include "xspenclib.h"

namespace ZT_PDE_PREFIX {

namespace {

constexpr CFIndex kBufferSize = 256;
// What the byte functions may write into a buffer.
constexpr int kCapacity = 255;

// Converts the whole string into bytes of the encoding, stopping at the first character that does
// not convert or when the buffer is full; 0 when no character converted.
CFIndex ConvertedBytes(CFStringRef string, CFStringEncoding encoding, UInt8* buffer) {
  CFIndex used = 0;
  const CFIndex converted = CFStringGetBytes(string, CFRangeMake(0, CFStringGetLength(string)), encoding, 0,
                                             false, buffer, kBufferSize, &used);
  return converted > 0 ? used : 0;
}

}  // namespace

Ref<NSString> CreateEncryptedString(CFStringRef string, CFStringEncoding encoding) {
  if (string == nullptr) return nullptr;
  UInt8 plain[kBufferSize] = {};
  char text[kBufferSize] = {};
  const CFIndex length = ConvertedBytes(string, encoding, plain);
  if (length == 0) return nullptr;
  const int rc = XspScrambleToB64(plain, static_cast<int>(length), text, kCapacity + 1);
  std::fill(plain, plain + kBufferSize, 0);
  if (rc != XSP_SUCCESS) return nullptr;
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text),
                                 static_cast<CFIndex>(strlen(text)), kCFStringEncodingASCII, false);
}

Ref<NSString> CreateDecryptedString(CFStringRef string, CFStringEncoding encoding) {
  if (string == nullptr) return nullptr;
  UInt8 text[kBufferSize] = {};
  UInt8 scrambled[kBufferSize] = {};
  const CFIndex textLength = ConvertedBytes(string, kCFStringEncodingASCII, text);
  if (textLength == 0) return nullptr;

  int scrambledLength = 0;
  if (XspB64ToBin(reinterpret_cast<const char*>(text), static_cast<int>(textLength), scrambled, &scrambledLength,
                  kCapacity) != XSP_SUCCESS) {
    return nullptr;
  }
  std::fill(text, text + kBufferSize, 0);
  int plainLength = 0;
  if (XspEncrypt(scrambled, scrambledLength, text, &plainLength, kCapacity) != XSP_SUCCESS) return nullptr;
  return CFStringCreateWithBytes(kCFAllocatorDefault, text, plainLength, encoding, false);
}

}  // namespace ZT_PDE_PREFIX
