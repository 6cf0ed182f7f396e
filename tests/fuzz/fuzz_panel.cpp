// Fuzz target "panel": the panels' decoders and checkers from the framework, against plain readings
// of what they must give and the round trips that must hold.
//
// Input: an operation byte, then the operation's bytes. Strings are made from UTF-8 (null when not
// UTF-8) or, when the mode bit asks, from raw UTF-16 code units (lone surrogates too).
//   op % 4 == 0  ticket strings: encoding, mode, string. CopyEncodedString against the slash-decimal
//                rule, CopyDecodedString of its result back to the string, CopyDecodedString of the
//                string itself against the decoding rule.
//   op % 4 == 1  scrambler: a sub-operation byte, then its bytes. XspB64ToBin on any text and
//                capacity; XspBinToB64/XspB64ToBin and XspEncrypt round trips; CreateEncryptedString
//                and CreateDecryptedString round trip up to 189 bytes; CreateDecryptedString of any text.
//   op % 4 == 2  input checker: a length limit, up to two code-range lists, then proposed texts.
//   op % 4 == 3  the accounting panel's password readings: which PPD lines there are, then the
//                *ZTJAPasswdLimit value, a NUL, the *ZTJAPasswdScope value, a NUL and proposed
//                passwords; the settings dialog's controller reads the PPD, and its lengths and the
//                password field's checker must be what the values say.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <cups/ppd.h>

#include "DetailedSettingController.h"
#include "FuzzSupport.h"
#include "InputStringChecker.h"
#include "PlatformUtilities.h"
#include "XspStrings.h"
#include "xspenclib.h"

using namespace zt::fuzz;
using namespace ztpde;

namespace {

constexpr CFStringEncoding kEncodings[] = {kCFStringEncodingUTF8, kCFStringEncodingShiftJIS_X0213,
                                           kCFStringEncodingISOLatin1, kCFStringEncodingWindowsLatin1};

CFStringEncoding PickEncoding(uint8_t b) { return kEncodings[b % 4]; }

std::string Units(NSString* s) {
  std::string out;
  if (s == nullptr) return "(null)";
  for (char16_t u : s->u16()) {
    char hex[8];
    snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(u));
    out += hex;
  }
  return out;
}

// A string from the input: UTF-8 bytes, or code units two bytes each (little-endian).
Ref<NSString> MakeString(const std::string& bytes, bool units) {
  if (!units) return NSString::stringWithUTF8String(bytes.substr(0, bytes.find('\0')).c_str());
  std::u16string s;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    s += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return Ref<NSString>(new NSString(std::move(s)));
}

bool Same(NSString* a, NSString* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->u16() == b->u16();
}

// ---- Ticket strings ----

std::string ModelSlashText(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    const std::string group = "/" + std::to_string(static_cast<int>(static_cast<signed char>(c)));
    if (text.size() + group.size() > 1023) break;
    text += group;
  }
  return text;
}

// Pieces after each "/", read as atoi reads them; 256 and more give 255, else the low 8 bits; a
// piece that gives 0 ends the text.
std::string ModelSlashBytes(const std::string& text) {
  std::string bytes;
  size_t at = 1;
  for (;;) {
    const size_t stop = text.find('/', at);
    const std::string piece = text.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
    size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || (piece[i] >= '\t' && piece[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
    long long v = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
      if (v < (1LL << 40)) v = v * 10 + (piece[i] - '0');
    }
    if (negative) v = -v;
    const unsigned char byte = v >= 256 ? 0xFF : static_cast<unsigned char>(v & 0xFF);
    if (byte == 0) break;
    bytes += static_cast<char>(byte);
    if (stop == std::string::npos) break;
    at = stop + 1;
  }
  return bytes;
}

void FuzzTicketStrings(InputBytes in) {
  const CFStringEncoding enc = PickEncoding(in.byte());
  const uint8_t mode = in.byte();
  Ref<NSString> x = MakeString(in.rest(), (mode & 1) != 0);
  if (x == nullptr) return;

  char bytes[256];
  const bool converts = CFStringGetCString(x, bytes, sizeof bytes, enc);
  Ref<NSString> encoded = CopyEncodedString(x, enc);
  if (!converts) {
    if (encoded != nullptr) Violation("CopyEncodedString of a text that does not convert", Units(x));
  } else {
    const std::string b(bytes);
    Ref<NSString> want = b.find_first_of(",'\\/") == std::string::npos
                             ? x
                             : CFStringCreateWithCString(kCFAllocatorDefault, ModelSlashText(b).c_str(), enc);
    if (!Same(encoded, want)) Violation("CopyEncodedString", Units(x) + "\ngot  " + Units(encoded) + "\nwant " + Units(want));
    // Back again, for a text that its bytes give back and whose slash form fits the decoder's buffer.
    Ref<NSString> again = CFStringCreateWithCString(kCFAllocatorDefault, bytes, enc);
    if (Same(again, x) && encoded->length() <= 255) {
      Ref<NSString> decoded = CopyDecodedString(encoded, enc);
      if (!Same(decoded, x)) Violation("CopyDecodedString(CopyEncodedString(x)) != x", Units(x) + "\ngot " + Units(decoded));
    }
  }

  // The string itself read as a slash-decimal text.
  Ref<NSString> decoded = CopyDecodedString(x, enc);
  Ref<NSString> want;
  if (x->length() == 0 || x->characterAtIndex(0) != u'/') {
    want = x;
  } else if (converts) {
    want = CFStringCreateWithCString(kCFAllocatorDefault, ModelSlashBytes(bytes).c_str(), enc);
  }
  if (!Same(decoded, want)) Violation("CopyDecodedString", Units(x) + "\ngot  " + Units(decoded) + "\nwant " + Units(want));
}

// ---- Scrambler ----

// A buffer of exactly n bytes (at least one, so that the pointer is never null), for ASan to guard.
std::unique_ptr<unsigned char[]> Exact(size_t n) { return std::unique_ptr<unsigned char[]>(new unsigned char[n ? n : 1]); }

void FuzzBase64Decoder(InputBytes& in) {
  const int cap = in.byte();
  const std::string text = in.rest();
  auto out = Exact(static_cast<size_t>(cap));
  auto textCopy = Exact(text.size());
  memcpy(textCopy.get(), text.data(), text.size());
  int outLen = -12345;
  const int rc = XspB64ToBin(reinterpret_cast<const char*>(textCopy.get()), static_cast<int>(text.size()), out.get(), &outLen, cap);
  const int len = static_cast<int>(text.size());
  if (len < 1 || len % 4 != 0) {
    if (rc != XSP_ERR_BAD_LENGTH) Violation("XspB64ToBin of a length that is not a multiple of 4: " + std::to_string(rc));
    return;
  }
  if (rc == XSP_SUCCESS && (outLen < 0 || outLen > cap || outLen > 3 * len / 4)) Violation("XspB64ToBin length " + std::to_string(outLen));
  if (rc != XSP_SUCCESS && rc != XSP_ERR_BAD_LENGTH && rc != XSP_ERR_NO_SPACE) Violation("XspB64ToBin result " + std::to_string(rc));
}

void FuzzByteRoundTrips(InputBytes& in) {
  const int smallCap = in.byte();
  const std::string plain = in.rest().substr(0, 4096);
  const int n = static_cast<int>(plain.size());
  if (n == 0) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(plain.data());

  auto scrambled = Exact(plain.size());
  int len = 0;
  if (XspEncrypt(p, n, scrambled.get(), &len, n) != XSP_SUCCESS || len != n) Violation("XspEncrypt");
  auto back = Exact(plain.size());
  int backLen = 0;
  if (XspEncrypt(scrambled.get(), n, back.get(), &backLen, n) != XSP_SUCCESS || backLen != n ||
      memcmp(back.get(), p, plain.size()) != 0) {
    Violation("XspEncrypt twice is not the identity");
  }
  if (smallCap > 0 && smallCap < n) {
    auto cut = Exact(static_cast<size_t>(smallCap));
    int cutLen = -1;
    const int rc = XspEncrypt(p, n, cut.get(), &cutLen, smallCap);
    if (rc != XSP_ERR_NO_SPACE || cutLen > smallCap || cutLen % 4 != 0) Violation("XspEncrypt into a small buffer");
  }

  int needed = 0;
  if (XspBinToB64(p, n, nullptr, &needed, 0) != XSP_ERR_NO_SPACE || needed != 4 * ((n + 2) / 3)) {
    Violation("XspBinToB64 size answer " + std::to_string(needed));
  }
  auto text = Exact(static_cast<size_t>(needed));
  int textLen = 0;
  if (XspBinToB64(p, n, reinterpret_cast<char*>(text.get()), &textLen, needed) != XSP_SUCCESS || textLen != needed) {
    Violation("XspBinToB64");
  }
  if (needed > 1) {
    auto tooSmall = Exact(static_cast<size_t>(needed - 1));
    int l = 0;
    if (XspBinToB64(p, n, reinterpret_cast<char*>(tooSmall.get()), &l, needed - 1) != XSP_ERR_NO_SPACE) {
      Violation("XspBinToB64 into a buffer one byte short");
    }
  }
  auto decoded = Exact(plain.size());
  int decodedLen = 0;
  const int rc = XspB64ToBin(reinterpret_cast<const char*>(text.get()), textLen, decoded.get(), &decodedLen, n);
  if (rc != XSP_SUCCESS || decodedLen != n || memcmp(decoded.get(), p, plain.size()) != 0) {
    Violation("XspB64ToBin(XspBinToB64(x)) != x", "rc " + std::to_string(rc) + " length " + std::to_string(decodedLen) + " of " + std::to_string(n));
  }
}

void FuzzPasswordStrings(InputBytes& in, bool any) {
  const CFStringEncoding enc = PickEncoding(in.byte());
  const uint8_t mode = in.byte();
  Ref<NSString> x = MakeString(in.rest(), (mode & 1) != 0);
  if (x == nullptr) return;
  if (any) {
    CreateDecryptedString(x, enc);  // anything: it must only not crash or overrun
    return;
  }
  // The part that converts: characters up to the first one the encoding cannot hold, 256 bytes at most.
  UInt8 bytes[256];
  CFIndex used = 0;
  const CFIndex chars = CFStringGetBytes(x, CFRangeMake(0, CFStringGetLength(x)), enc, 0, false, bytes, sizeof bytes, &used);
  Ref<NSString> scrambled = CreateEncryptedString(x, enc);
  if (chars == 0 || used > 189) {
    if (scrambled != nullptr) Violation("CreateEncryptedString of " + std::to_string(used) + " bytes", Units(x));
    return;
  }
  if (scrambled == nullptr) Violation("CreateEncryptedString failed for " + std::to_string(used) + " bytes", Units(x));
  Ref<NSString> plain = CreateDecryptedString(scrambled, enc);
  Ref<NSString> prefix = x->substringToIndex(static_cast<NSUInteger>(chars));
  // A text is given back when its bytes give it back in the encoding.
  Ref<NSString> again = CFStringCreateWithBytes(kCFAllocatorDefault, bytes, used, enc, false);
  if (Same(again, prefix) && !Same(plain, prefix)) {
    Violation("CreateDecryptedString(CreateEncryptedString(x)) != x", Units(prefix) + "\ngot " + Units(plain));
  }
}

void FuzzScrambler(InputBytes in) {
  switch (in.byte() % 4) {
    case 0:
      FuzzBase64Decoder(in);
      break;
    case 1:
      FuzzByteRoundTrips(in);
      break;
    case 2:
      FuzzPasswordStrings(in, false);
      break;
    default:
      FuzzPasswordStrings(in, true);
      break;
  }
}

// ---- Input checker ----

void FuzzChecker(InputBytes in) {
  Ref<InputStringChecker> checker(new InputStringChecker());
  const uint8_t limitByte = in.byte();
  uint64_t maxLength = UINT64_MAX;
  if (limitByte != 0) {
    maxLength = limitByte == 0xFF ? in.u32() : limitByte - 1u;
    checker->setMaxLength(maxLength);
  }
  std::vector<bool> accepted;  // empty: no list set
  const int lists = in.byte() % 3;
  for (int l = 0; l < lists; ++l) {
    const int pairs = in.byte() % 9;
    std::vector<uint16_t> list;
    for (int i = 0; i < pairs; ++i) {
      list.push_back(in.u16());
      list.push_back(in.u16());
    }
    list.push_back(0);
    list.push_back(0);
    checker->setAcceptableCodeRange(list.data());
    accepted.assign(65536, false);
    for (size_t i = 0; list[i] != 0; i += 2) {
      for (uint32_t u = list[i]; u <= list[i + 1]; ++u) accepted[u] = true;
    }
  }
  while (in.left() > 0) {
    const size_t units = in.byte();
    Ref<NSString> text = MakeString(in.bytes(2 * units), true);
    bool want = text->length() <= maxLength;
    if (want && !accepted.empty()) {
      for (char16_t u : text->u16()) want = want && accepted[u];
    }
    Ref<NSString> replacement;
    Ref<NSString> error;
    const bool got = checker->isPartialStringValid_newEditingString_errorDescription(text, &replacement, &error);
    if (got != want || replacement != nullptr || error != nullptr) Violation("isPartialStringValid", Units(text));
    if (!Same(checker->stringForObjectValue(text), text)) Violation("stringForObjectValue");
    Ref<NSObject> value;
    if (!checker->getObjectValue_forString_errorDescription(&value, text, &error) || !Same(ns_cast<NSString>(value.get()), text)) {
      Violation("getObjectValue");
    }
  }
}

// ---- The accounting panel's password readings ----

// The items of a comma list as the panel reads them: each as strtoll reads it; none may be negative.
bool ModelItems(const std::string& value, std::vector<long long>* items) {
  size_t at = 0;
  for (;;) {
    const size_t comma = value.find(',', at);
    const std::string part = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const long long v = strtoll(part.c_str(), nullptr, 10);
    if (v < 0) return false;
    items->push_back(v);
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

// Keeps the printable ASCII bytes a quoted PPD value can hold as they are.
std::string QuotedValue(const std::string& raw) {
  std::string v;
  for (char c : raw) {
    if (c >= 0x20 && c < 0x7F && c != '"' && v.size() < 200) v += c;
  }
  return v;
}

void FuzzAccountingReadings(InputBytes in) {
  const uint8_t which = in.byte();  // bit 0: a limit line, bit 1: a scope line, bit 2: the admin dialog
  const std::string rest = in.rest();
  const std::vector<std::string> f = SplitFields(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), 3);
  const std::string limit = QuotedValue(f[0]);
  const std::string scope = QuotedValue(f[1]);
  std::string ppdText =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*PCFileName: \"ZTFUZZ.PPD\"\n"
      "*Manufacturer: \"Zentro\"\n*Product: \"(Zentro Fuzz)\"\n*ModelName: \"Zentro Fuzz\"\n"
      "*ShortNickName: \"Zentro Fuzz\"\n*NickName: \"Zentro Fuzz\"\n*PSVersion: \"(3010.000) 0\"\n";
  if (which & 1) ppdText += "*ZTJAPasswdLimit: \"" + limit + "\"\n";
  if (which & 2) ppdText += "*ZTJAPasswdScope: \"" + scope + "\"\n";
  const std::string path = ScratchDir() + "/panel.ppd";
  WriteFile(path, ppdText);
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  if (ppd == nullptr) return;  // not a case of this target: the PPDs it writes are well formed

  Ref<DetailedSettingController> controller =
      (which & 4) ? Ref<DetailedSettingController>(new AdminSettingController())
                  : Ref<DetailedSettingController>(new UserSettingController());
  Ref<NSSecureTextField> field(new NSSecureTextField());
  controller->setValue_forKey(field.get(), "passwordTextField");
  controller->awakeFromNib();
  controller->setPPD(ppd);

  // What the PPD gives, by the rules: the last two items of the limit are the lengths; the scope's
  // items, in pairs, are the accepted code units, each one a UTF-16 code unit.
  uint64_t minLength = 4;
  uint64_t maxLength = 12;
  std::vector<long long> items;
  if ((which & 1) && ModelItems(limit, &items) && items.size() >= 2) {
    minLength = static_cast<uint64_t>(items[items.size() - 2]);
    maxLength = static_cast<uint64_t>(items[items.size() - 1]);
  }
  if (controller->minPasswordLength() != minLength || controller->maxPasswordLength() != maxLength) {
    ppdClose(ppd);
    Violation("ZTJAPasswdLimit reading", Escaped(limit) + ": " + std::to_string(controller->minPasswordLength()) + "," +
                                             std::to_string(controller->maxPasswordLength()));
  }
  std::vector<bool> accepted(65536, false);
  for (uint32_t u = 0x20; u <= 0x7E; ++u) accepted[u] = true;
  items.clear();
  if ((which & 2) && ModelItems(scope, &items) && !items.empty() && items.size() % 2 == 0) {
    bool units = true;
    for (long long item : items) units = units && item <= 0xFFFF;
    if (units) {
      accepted.assign(65536, false);
      for (size_t i = 0; i + 1 < items.size() && items[i] != 0; i += 2) {
        for (long long u = items[i]; u <= items[i + 1]; ++u) accepted[static_cast<size_t>(u)] = true;
      }
    }
  }
  ppdClose(ppd);

  auto* checker = dynamic_cast<InputStringChecker*>(field->formatter());
  if (checker == nullptr) Violation("the password field has no input checker");
  const uint64_t fieldLimit = maxLength != 0 ? maxLength : 12;
  InputBytes texts(reinterpret_cast<const uint8_t*>(f[2].data()), f[2].size());
  while (texts.left() > 0) {
    const size_t units = texts.byte() % 40;
    Ref<NSString> text = MakeString(texts.bytes(2 * units), true);
    bool want = text->length() <= fieldLimit;
    for (char16_t u : text->u16()) want = want && accepted[u];
    Ref<NSString> replacement;
    Ref<NSString> error;
    if (checker->isPartialStringValid_newEditingString_errorDescription(text, &replacement, &error) != want) {
      Violation("password field check", "limit " + Escaped(limit) + ", scope " + Escaped(scope) + ", text " + Units(text));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  InputBytes in(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      FuzzTicketStrings(in);
      break;
    case 1:
      FuzzScrambler(in);
      break;
    case 2:
      FuzzChecker(in);
      break;
    default:
      FuzzAccountingReadings(in);
      break;
  }
  return 0;
}
