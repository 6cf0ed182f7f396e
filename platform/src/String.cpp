// NSString, NSMutableString and the format engine.
#include <CoreFoundation/CFString.h>  // NSString's other encodings go through CFString
#include <Foundation/NSString.h>

#include "Unicode.h"

#include <unicode/ustring.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zplat {

// Converts with ICU and overwrites out. With strict set, malformed input returns false and leaves
// out empty; otherwise each bad sequence becomes U+FFFD and the conversion goes on.
bool utf8ToUtf16(std::string_view in, std::u16string& out, bool strict) {
  out.clear();
  if (in.empty()) return true;
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = 0;
  // One UTF-16 unit per input byte is always enough: a two-byte "é" needs one unit and a four-byte
  // emoji needs two. The surplus is cut off after the conversion.
  out.resize(in.size());
  if (strict)
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len, in.data(),
                  static_cast<int32_t>(in.size()), &err);
  else
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len, in.data(),
                         static_cast<int32_t>(in.size()), 0xFFFD, nullptr, &err);
  // A completely filled buffer yields only a "not terminated" warning, which U_FAILURE does not
  // count as an error.
  if (U_FAILURE(err)) { out.clear(); return false; }
  out.resize(len);
  return true;
}

// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view in) {
  std::string out;
  if (in.empty()) return out;
  // Three bytes per unit is the worst case. A surrogate pair takes two units but only four bytes,
  // and a replaced lone surrogate takes three.
  out.resize(in.size() * 3);
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = 0;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, reinterpret_cast<const UChar*>(in.data()),
                     static_cast<int32_t>(in.size()), 0xFFFD, nullptr, &err);
  if (U_FAILURE(err)) return std::string();
  out.resize(len);
  return out;
}

// Null is taken as the empty string, and malformed UTF-8 is replaced, so this always returns a
// string.
NSString* makeConstantString(const char* utf8) {
  std::u16string s;
  utf8ToUtf16(utf8 ? utf8 : "", s, false);
  NSString* str = new NSString(std::move(s));
  str->retain();  // never released
  return str;
}

// ---- Format engine ---------------------------------------------------------------------------
std::string formatUTF8(std::string_view fmt, std::span<const FormatArg> args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%') { out += c; continue; }
    size_t start = i++;
    if (i >= fmt.size()) { out += '%'; break; }
    // An escaped percent sign uses up no argument.
    if (fmt[i] == '%') { out += '%'; continue; }
    // Optional position "n$".
    size_t argIndex = next;
    {
      size_t j = i;
      size_t num = 0;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') num = num * 10 + (fmt[j++] - '0');
      // Digits count as a position only if a dollar sign follows. "%2$@" selects args[1], while in
      // "%05d" the index i stays put and the digits are read again below as flag and width.
      if (j < fmt.size() && fmt[j] == '$' && j > i && num > 0) { argIndex = num - 1; i = j + 1; }
    }
    std::string spec = "%";
    while (i < fmt.size() && strchr("-+ #0", fmt[i])) spec += fmt[i++];
    while (i < fmt.size() && (isdigit(static_cast<unsigned char>(fmt[i])) || fmt[i] == '.')) spec += fmt[i++];
    while (i < fmt.size() && strchr("hlqLzjt", fmt[i])) ++i;  // length modifiers: the argument knows its type
    // The format ended inside a specification, so its text is copied out unchanged.
    if (i >= fmt.size()) { out.append(fmt.substr(start)); break; }
    char conv = fmt[i];
    // A specification without a matching argument gets null, which the cases below print as
    // "(null)" or zero instead of reading past the span.
    const FormatArg* a = argIndex < args.size() ? &args[argIndex] : nullptr;
    // Unnumbered specifications carry on after the last one used, even a numbered one: in "%2$@
    // %@" the second takes args[2].
    next = argIndex + 1;
    char buf[512];
    // Converts from the kind that was actually stored, so %d with a Double argument prints its
    // whole part. Strings and objects give 0.
    auto asInt = [&]() -> long long {
      if (!a) return 0;
      if (a->kind == FormatArg::Int) return a->i;
      if (a->kind == FormatArg::UInt) return static_cast<long long>(a->u);
      if (a->kind == FormatArg::Double) return static_cast<long long>(a->d);
      return 0;
    };
    auto asUInt = [&]() -> unsigned long long {
      if (!a) return 0;
      if (a->kind == FormatArg::UInt) return a->u;
      if (a->kind == FormatArg::Int) return static_cast<unsigned long long>(a->i);
      if (a->kind == FormatArg::Double) return static_cast<unsigned long long>(a->d);
      return 0;
    };
    switch (conv) {
      case '@': {
        std::string text = "(null)";
        if (a && a->kind == FormatArg::Object && a->o) text = a->o->description()->utf8();
        else if (a && a->kind == FormatArg::CStr && a->s) text = a->s;
        // Without flags or width the text is appended directly, which also keeps any NUL inside
        // it. Otherwise snprintf does the padding with the specification turned into %s, so widths
        // count UTF-8 bytes, not characters.
        if (spec == "%") out += text;
        else { std::string f = spec + "s"; std::vector<char> big(text.size() + 256); snprintf(big.data(), big.size(), f.c_str(), text.c_str()); out += big.data(); }
        break;
      }
      case 's': {
        const char* text = "(null)";
        // Keeps the description alive while text points into it; a temporary would be gone before
        // snprintf reads it.
        std::string holder;
        if (a && a->kind == FormatArg::CStr && a->s) text = a->s;
        else if (a && a->kind == FormatArg::Object && a->o) { holder = a->o->description()->utf8(); text = holder.c_str(); }
        std::string f = spec + "s";
        std::vector<char> big(strlen(text) + 256);
        snprintf(big.data(), big.size(), f.c_str(), text);
        out += big.data();
        break;
      }
      case 'd': case 'i':
        // The argument is always passed as a long long, so the modifier dropped while parsing is
        // replaced by ll: "%05ld" becomes "%05lld".
        snprintf(buf, sizeof buf, (spec + "lld").c_str(), asInt());
        out += buf;
        break;
      case 'u': case 'x': case 'X': case 'o':
        // As for %d, but keeping the conversion letter: "%08lx" becomes "%08llx".
        snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), asUInt());
        out += buf;
        break;
      case 'c':
        snprintf(buf, sizeof buf, (spec + "c").c_str(), static_cast<int>(asInt()));
        out += buf;
        break;
      case 'C': {
        // One UTF-16 unit at a time, so half of a surrogate pair comes out as U+FFFD.
        char16_t ch = static_cast<char16_t>(asUInt());
        out += utf16ToUtf8(std::u16string_view(&ch, 1));
        break;
      }
      case 'f': case 'F': case 'g': case 'G': case 'e': case 'E': {
        double d = a ? (a->kind == FormatArg::Double ? a->d : static_cast<double>(asInt())) : 0;
        snprintf(buf, sizeof buf, (spec + conv).c_str(), d);
        out += buf;
        break;
      }
      case 'p':
        // Flags and width are dropped for pointers.
        snprintf(buf, sizeof buf, "%p", a ? (a->kind == FormatArg::Object ? static_cast<const void*>(a->o) : a->p) : nullptr);
        out += buf;
        break;
      default:
        // An unknown conversion is copied as written, but it has already advanced next and so
        // still uses up an argument.
        out.append(fmt.substr(start, i - start + 1));
        break;
    }
  }
  return out;
}

}  // namespace zplat

using zplat::utf16ToUtf8;
using zplat::utf8ToUtf16;

ZP_IMPLEMENT_CLASS(NSString, "NSString") {
  b.selector("length");
  b.selector("UTF8String");
}
ZP_IMPLEMENT_CLASS(NSMutableString, "NSMutableString") {
  b.selector("appendString:");
  b.selector("setString:");
}

// Lets a null argument act as an empty string throughout this class. The view points into s, so it
// must not be kept after s changes or goes away.
static std::u16string_view u16of(NSString* s) { return s ? std::u16string_view(s->u16()) : std::u16string_view(); }

Ref<NSString> NSString::string() { return Ref<NSString>(new NSString()); }

// Returns null for a null pointer and for malformed UTF-8, unlike stringWithUTF8, which replaces
// what it cannot decode.
Ref<NSString> NSString::stringWithUTF8String(const char* utf8) {
  if (!utf8) return nullptr;
  std::u16string s;
  if (!utf8ToUtf16(utf8, s, true)) return nullptr;
  return Ref<NSString>(new NSString(std::move(s)));
}

Ref<NSString> NSString::stringWithUTF8(std::string_view utf8) {
  std::u16string s;
  utf8ToUtf16(utf8, s, false);
  return Ref<NSString>(new NSString(std::move(s)));
}

Ref<NSString> NSString::stringWithString(NSString* s) { return Ref<NSString>(new NSString(std::u16string(u16of(s)))); }

Ref<NSString> NSString::stringWithCharacters_length(const unichar* chars, NSUInteger length) {
  // A null pointer is accepted only together with a length of 0, so the length is forced to match.
  if (!chars) length = 0;
  return Ref<NSString>(new NSString(std::u16string(reinterpret_cast<const char16_t*>(chars), length)));
}

// The two encoding types number their members differently, so a value must be mapped and not cast.
// Anything not listed becomes the invalid id.
static CFStringEncoding cfEncodingOf(NSStringEncoding enc) {
  switch (enc) {
    case NSASCIIStringEncoding: return kCFStringEncodingASCII;
    case NSUTF8StringEncoding: return kCFStringEncodingUTF8;
    case NSISOLatin1StringEncoding: return kCFStringEncodingISOLatin1;
    case NSWindowsCP1252StringEncoding: return kCFStringEncodingWindowsLatin1;
    case NSUTF16LittleEndianStringEncoding: return kCFStringEncodingUTF16LE;
    default: return kCFStringEncodingInvalidId;
  }
}

Ref<NSString> NSString::stringWithCString_encoding(const char* bytes, NSStringEncoding enc) {
  return CFStringCreateWithCString(nullptr, bytes, cfEncodingOf(enc));
}

void NSString::getCharacters_range(unichar* buffer, NSRange range) const {
  if (!buffer || range.location > s_.size()) return;
  // Clamping against the remaining length avoids adding location and length, which could overflow.
  // The buffer must hold the clamped number of units, and no terminator is written.
  NSUInteger n = std::min<NSUInteger>(range.length, s_.size() - range.location);
  memcpy(buffer, s_.data() + range.location, n * sizeof(unichar));
}

// Converted on first use and kept, so the pointer stays good as long as the cache does. Code that
// edits s_ must drop the cache, or callers would go on getting the old text.
const char* NSString::UTF8String() const {
  if (!utf8_) utf8_ = std::make_unique<std::string>(utf16ToUtf8(s_));
  return utf8_->c_str();
}

const char* NSString::cStringUsingEncoding(NSStringEncoding enc) const {
  if (enc == NSUTF8StringEncoding) return UTF8String();
  CFIndex used = 0;
  NSString* self = const_cast<NSString*>(this);
  // The first pass has no buffer and only measures. With a loss byte of 0 the conversion stops at
  // the first character the encoding lacks, so a short count means null: "é" in ASCII, for
  // example.
  CFIndex n = CFStringGetBytes(self, CFRangeMake(0, s_.size()), cfEncodingOf(enc), 0, false, nullptr, 0, &used);
  if (n != static_cast<CFIndex>(s_.size())) return nullptr;
  std::string bytes(static_cast<size_t>(used), '\0');
  CFStringGetBytes(self, CFRangeMake(0, s_.size()), cfEncodingOf(enc), 0, false,
                   reinterpret_cast<UInt8*>(bytes.data()), used, &used);
  // Each call replaces the stored bytes, so a pointer from an earlier call with a non-UTF-8
  // encoding is no longer good.
  cstr_ = std::make_unique<std::string>(std::move(bytes));
  return cstr_->c_str();
}

bool NSString::isEqualToString(NSString* other) const { return other && other->s_ == s_; }

bool NSString::isEqual(NSObject* other) const {
  auto* s = dynamic_cast<NSString*>(other);
  return s && s->s_ == s_;
}

// Orders by UTF-16 code unit with no regard to language or case, so "Z" sorts before "a". Null
// compares as the empty string.
NSComparisonResult NSString::compare(NSString* other) const {
  int c = std::u16string_view(s_).compare(u16of(other));
  return c < 0 ? NSOrderedAscending : c > 0 ? NSOrderedDescending : NSOrderedSame;
}

NSRange NSString::rangeOfString(NSString* other) const {
  std::u16string_view o = u16of(other);
  // An empty or null search string is never found, so containsString is false for it too.
  if (o.empty()) return NSRange{static_cast<NSUInteger>(NSNotFound), 0};
  size_t pos = s_.find(o);
  if (pos == std::u16string::npos) return NSRange{static_cast<NSUInteger>(NSNotFound), 0};
  return NSRange{pos, o.size()};
}

bool NSString::containsString(NSString* other) const {
  return rangeOfString(other).location != static_cast<NSUInteger>(NSNotFound);
}

bool NSString::hasPrefix(NSString* prefix) const {
  std::u16string_view p = u16of(prefix);
  // An empty prefix does not match. A prefix longer than the string is harmless, because substr
  // stops at the end and the comparison fails.
  return !p.empty() && std::u16string_view(s_).substr(0, p.size()) == p;
}

bool NSString::hasSuffix(NSString* suffix) const {
  std::u16string_view p = u16of(suffix);
  // The size test must come before the subtraction, which would wrap for a suffix longer than the
  // string.
  return !p.empty() && s_.size() >= p.size() && std::u16string_view(s_).substr(s_.size() - p.size()) == p;
}

Ref<NSString> NSString::substringFromIndex(NSUInteger from) const {
  // The test keeps substr from throwing when the index lies past the end; the result is then
  // empty.
  return Ref<NSString>(new NSString(from < s_.size() ? s_.substr(from) : std::u16string()));
}

Ref<NSString> NSString::substringToIndex(NSUInteger to) const {
  return Ref<NSString>(new NSString(s_.substr(0, std::min<NSUInteger>(to, s_.size()))));
}

Ref<NSString> NSString::substringWithRange(NSRange r) const {
  // Only the start needs a check, since substr cuts an overlong length to what is left.
  if (r.location >= s_.size()) return string();
  return Ref<NSString>(new NSString(s_.substr(r.location, r.length)));
}

Ref<NSString> NSString::stringByAppendingString(NSString* other) const {
  return Ref<NSString>(new NSString(s_ + std::u16string(u16of(other))));
}

Ref<NSArray> NSString::componentsSeparatedByString(NSString* separator) const {
  Ref<NSMutableArray> parts = NSMutableArray::array();
  std::u16string_view sep = u16of(separator);
  // There is nothing to split at, so the result is a single copy of the whole string.
  if (sep.empty()) {
    parts->addObject(NSString::stringWithString(const_cast<NSString*>(this)));
    return parts;
  }
  size_t start = 0;
  while (true) {
    size_t pos = s_.find(sep, start);
    // Neighbouring, leading and trailing separators give empty parts: "a,,b" gives "a", "" and
    // "b". An empty string gives one empty part, so the array is never empty.
    parts->addObject(Ref<NSString>(new NSString(s_.substr(start, pos == std::u16string::npos ? std::u16string::npos : pos - start))));
    if (pos == std::u16string::npos) break;
    start = pos + sep.size();
  }
  return parts;
}

Ref<NSString> NSString::stringByReplacingOccurrencesOfString_withString(NSString* target, NSString* replacement) const {
  std::u16string_view t = u16of(target), r = u16of(replacement);
  // An empty target would match at every position without moving forward, and the loop would not
  // end.
  if (t.empty()) return Ref<NSString>(new NSString(s_));
  std::u16string out;
  size_t start = 0;
  while (true) {
    size_t pos = s_.find(t, start);
    if (pos == std::u16string::npos) { out.append(s_, start); break; }
    out.append(s_, start, pos - start);
    out.append(r);
    // The search goes on after the match in the original, so inserted text is not searched again:
    // replacing "aa" by "b" in "aaa" gives "ba".
    start = pos + t.size();
  }
  return Ref<NSString>(new NSString(std::move(out)));
}

Ref<NSString> NSString::stringByExpandingTildeInPath() const {
  // Only "~" alone or "~/..." is expanded; "~name" is returned unchanged.
  if (s_.empty() || s_[0] != u'~' || (s_.size() > 1 && s_[1] != u'/')) return Ref<NSString>(new NSString(s_));
  NSString* home = NSHomeDirectory();
  if (!home) return Ref<NSString>(new NSString(s_));
  return Ref<NSString>(new NSString(home->u16() + s_.substr(1)));
}

Ref<NSString> NSString::stringByAppendingPathComponent(NSString* component) const {
  std::u16string out = s_;
  std::u16string_view c = u16of(component);
  // Adds one slash only where none is there, and the loop below strips those of the component: "a"
  // and "/b" give "a/b". With an empty base the component keeps its leading slash and stays
  // absolute.
  if (!out.empty() && out.back() != u'/' && !c.empty()) out += u'/';
  while (!c.empty() && c.front() == u'/' && !out.empty()) c.remove_prefix(1);
  out.append(c);
  return Ref<NSString>(new NSString(std::move(out)));
}

Ref<NSString> NSString::lastPathComponent() const {
  std::u16string s = s_;
  while (s.size() > 1 && s.back() == u'/') s.pop_back();
  size_t slash = s.rfind(u'/');
  // Trailing slashes are already gone, so "/a/b/" gives "b". The size test covers the root, where
  // "/" is its own last component and not an empty string.
  if (slash == std::u16string::npos || s.size() == 1) return Ref<NSString>(new NSString(s));
  return Ref<NSString>(new NSString(s.substr(slash + 1)));
}

Ref<NSString> NSString::stringByDeletingLastPathComponent() const {
  std::u16string s = s_;
  while (s.size() > 1 && s.back() == u'/') s.pop_back();
  size_t slash = s.rfind(u'/');
  // A bare name has no parent and gives an empty string, while "/a" and "/" both give "/".
  if (slash == std::u16string::npos) return string();
  if (slash == 0) return Ref<NSString>(new NSString(u"/"));
  return Ref<NSString>(new NSString(s.substr(0, slash)));
}

Ref<NSString> NSString::pathExtension() const {
  Ref<NSString> last = lastPathComponent();
  size_t dot = last->s_.rfind(u'.');
  // A leading dot marks a hidden file, not an extension, so ".profile" gives an empty string. Only
  // the last dot counts: "a.tar.gz" gives "gz".
  if (dot == std::u16string::npos || dot == 0) return string();
  return Ref<NSString>(new NSString(last->s_.substr(dot + 1)));
}

Ref<NSString> NSString::stringByDeletingPathExtension() const {
  size_t slash = s_.rfind(u'/');
  size_t dot = s_.rfind(u'.');
  // The dot must have at least one character between it and the last slash. "a/b.c" (slash 1, dot
  // 3) becomes "a/b", but "a/.b" (dot 2) and "x.d/file" stay whole.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash + 2) || dot == 0)
    return Ref<NSString>(new NSString(s_));
  return Ref<NSString>(new NSString(s_.substr(0, dot)));
}

int NSString::intValue() const {
  long long v = longLongValue();
  // Clamps to the int range instead of dropping the high bits: "99999999999" gives INT_MAX.
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}
NSInteger NSString::integerValue() const { return static_cast<NSInteger>(longLongValue()); }
long long NSString::longLongValue() const {
  errno = 0;
  // Reads a decimal prefix, so "12abc" gives 12 and text without leading digits gives 0. Values
  // out of range stop at the limits of long long.
  return strtoll(UTF8String(), nullptr, 10);
}
double NSString::doubleValue() const { return strtod(UTF8String(), nullptr); }
bool NSString::boolValue() const {
  const char* p = UTF8String();
  while (*p == ' ' || *p == '\t') ++p;
  // strchr also finds the terminator of its own list, so the second test keeps an empty string
  // from counting as true.
  if (strchr("YyTt", *p) && *p) return true;
  // Otherwise any nonzero number is true: "12" is, "0" and "no" are not.
  return strtoll(p, nullptr, 10) != 0;
}

// Returns this same object, not a copy, so the description of a mutable string follows its later
// edits.
Ref<NSString> NSString::description() const { return Ref<NSString>(const_cast<NSString*>(this)); }

// ---- NSMutableString -------------------------------------------------------------------------
Ref<NSMutableString> NSMutableString::string() { return Ref<NSMutableString>(new NSMutableString()); }
Ref<NSMutableString> NSMutableString::stringWithString(NSString* s) {
  return Ref<NSMutableString>(new NSMutableString(std::u16string(u16of(s))));
}
void NSMutableString::setString(NSString* s) { setU16(std::u16string(u16of(s))); }
void NSMutableString::appendString(NSString* s) { s_.append(u16of(s)); changed(); }
void NSMutableString::insertString_atIndex(NSString* s, NSUInteger index) {
  // An index past the end appends. The text is copied first, so a string can be inserted into
  // itself.
  s_.insert(std::min<NSUInteger>(index, s_.size()), std::u16string(u16of(s)));
  changed();
}
void NSMutableString::deleteCharactersInRange(NSRange r) {
  // erase would throw for a start past the end, and it cuts an overlong length by itself.
  if (r.location < s_.size()) s_.erase(r.location, r.length);
  changed();
}
void NSMutableString::replaceCharactersInRange_withString(NSRange r, NSString* s) {
  // A start exactly at the end is allowed and appends; anything beyond it leaves the string
  // untouched.
  if (r.location > s_.size()) return;
  s_.replace(r.location, std::min<NSUInteger>(r.length, s_.size() - r.location), std::u16string(u16of(s)));
  changed();
}
