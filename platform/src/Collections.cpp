// Numbers, arrays, dictionaries, data, dates, URLs, errors, the log and colours.
#include <AppKit/NSColor.h>
#include <Foundation/Foundation.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

// Builds value objects (numbers, arrays, dictionaries, data, dates, file URLs, errors, colours) on
// the standard library and POSIX calls, and writes the log. Factories return counted Ref objects,
// while lookups such as objectForKey return plain pointers to what the container holds. The
// insertion methods keep nulls out of arrays and dictionaries, so the comparing and printing loops
// call each element without a test. Equality goes by value through isEqual, which indexOfObject,
// removeObject and the container comparisons rely on. A missing file or a read past the end of an
// array gives null, not an exception.
extern "C" char* program_invocation_short_name;

ZP_IMPLEMENT_CLASS(NSNumber, "NSNumber") { b.selector("intValue"); b.selector("boolValue"); }
ZP_IMPLEMENT_CLASS(NSArray, "NSArray") { b.selector("count"); }
ZP_IMPLEMENT_CLASS(NSMutableArray, "NSMutableArray") { b.selector("addObject:"); }
ZP_IMPLEMENT_CLASS(NSDictionary, "NSDictionary") { b.selector("objectForKey:"); }
ZP_IMPLEMENT_CLASS(NSMutableDictionary, "NSMutableDictionary") { b.selector("setObject:forKey:"); }
ZP_IMPLEMENT_CLASS(NSData, "NSData") { b.selector("length"); }
ZP_IMPLEMENT_CLASS(NSDate, "NSDate") {}
ZP_IMPLEMENT_CLASS(NSURL, "NSURL") { b.selector("path"); }
ZP_IMPLEMENT_CLASS(NSFileManager, "NSFileManager") {}
ZP_IMPLEMENT_CLASS(NSError, "NSError") {}
ZP_IMPLEMENT_CLASS(NSColor, "NSColor") {}

// ---- NSNumber --------------------------------------------------------------------------------
Ref<NSNumber> NSNumber::numberWithBool(bool v) { return Ref<NSNumber>(new NSNumber(Kind::Bool, v, v, v)); }
Ref<NSNumber> NSNumber::numberWithInt(int v) { return numberWithLongLong(v); }
Ref<NSNumber> NSNumber::numberWithInteger(NSInteger v) { return numberWithLongLong(v); }
// Fills the signed, unsigned and double views at once, so the getters only return a field and
// kind_ tells which view is the exact one. For -1 the views are -1, 18446744073709551615 and -1.0.
Ref<NSNumber> NSNumber::numberWithLongLong(long long v) {
  return Ref<NSNumber>(new NSNumber(Kind::Int, v, static_cast<unsigned long long>(v), static_cast<double>(v)));
}
Ref<NSNumber> NSNumber::numberWithUnsignedLongLong(unsigned long long v) {
  return Ref<NSNumber>(new NSNumber(Kind::UInt, static_cast<long long>(v), v, static_cast<double>(v)));
}
Ref<NSNumber> NSNumber::numberWithDouble(double v) {
  // Converting a double outside the range of long long is undefined in C++, so NaN, infinities and
  // magnitudes from 9.2e18 up get 0 as their integer view and keep their value only in d_. Others
  // are cut toward zero: -2.7 gives -2.
  long long i = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<long long>(v) : 0;
  return Ref<NSNumber>(new NSNumber(Kind::Double, i, static_cast<unsigned long long>(i), v));
}
// A double is tested on d_ because its integer view drops the fraction: 0.5 has i_ equal to 0 but
// is true.
bool NSNumber::boolValue() const { return kind_ == Kind::Double ? d_ != 0 : i_ != 0; }
long long NSNumber::longLongValue() const { return i_; }
unsigned long long NSNumber::unsignedLongLongValue() const { return u_; }
double NSNumber::doubleValue() const { return d_; }
Ref<NSString> NSNumber::stringValue() const {
  char buf[64];
  switch (kind_) {
    case Kind::Bool: case Kind::Int: snprintf(buf, sizeof buf, "%lld", i_); break;
    case Kind::UInt: snprintf(buf, sizeof buf, "%llu", u_); break;
    case Kind::Double: snprintf(buf, sizeof buf, "%.17g", d_); break;
  }
  // Seventeen digits read back exactly but look long: 0.1 prints as 0.10000000000000001. The loop
  // tries one digit first, gets "0.1", reads back the same double and stops. NaN is not equal to
  // itself, so it never matches and keeps the first form.
  if (kind_ == Kind::Double) {  // shortest form that reads back
    for (int prec = 1; prec <= 17; ++prec) {
      char t[64];
      snprintf(t, sizeof t, "%.*g", prec, d_);
      if (strtod(t, nullptr) == d_) { strcpy(buf, t); break; }
    }
  }
  return NSString::stringWithUTF8(buf);
}
// Kinds do not have to match, so true, 1 and 1.0 are all equal. Null is equal to no number.
bool NSNumber::isEqualToNumber(NSNumber* o) const { return o && compare(o) == NSOrderedSame; }
bool NSNumber::isEqual(NSObject* other) const { return isEqualToNumber(dynamic_cast<NSNumber*>(other)); }
NSComparisonResult NSNumber::compare(NSNumber* o) const {
  if (!o) return NSOrderedDescending;
  // One double is enough for both sides to be compared as doubles. 2 against 2.5 is ascending,
  // where the integer views would tie.
  if (kind_ == Kind::Double || o->kind_ == Kind::Double) {
    return d_ < o->d_ ? NSOrderedAscending : d_ > o->d_ ? NSOrderedDescending : NSOrderedSame;
  }
  if (kind_ == Kind::UInt || o->kind_ == Kind::UInt) {
    // With an unsigned side, signs are settled before u_ is used. For Int -1 against UInt 5, an is
    // true and bn false, so the result is ascending; comparing u_ alone would put -1 on top as
    // 18446744073709551615. Past this test neither side is negative, so both u_ values are exact.
    bool an = kind_ != Kind::UInt && i_ < 0, bn = o->kind_ != Kind::UInt && o->i_ < 0;
    if (an != bn) return an ? NSOrderedAscending : NSOrderedDescending;
    return u_ < o->u_ ? NSOrderedAscending : u_ > o->u_ ? NSOrderedDescending : NSOrderedSame;
  }
  return i_ < o->i_ ? NSOrderedAscending : i_ > o->i_ ? NSOrderedDescending : NSOrderedSame;
}

// ---- Arrays ----------------------------------------------------------------------------------
Ref<NSArray> NSArray::array() { return Ref<NSArray>(new NSArray()); }
Ref<NSArray> NSArray::arrayWithObjects(std::initializer_list<NSObject*> objects) {
  Ref<NSArray> a(new NSArray());
  for (NSObject* o : objects)
    if (o) a->items_.emplace_back(o);
  return a;
}
Ref<NSArray> NSArray::arrayWithArray(NSArray* other) {
  Ref<NSArray> a(new NSArray());
  // Copies the list of references, not the objects: both arrays share their elements, but later
  // insertions and removals in one do not show in the other.
  if (other) a->items_ = other->items_;
  return a;
}
NSObject* NSArray::objectAtIndex(NSUInteger i) const { return i < items_.size() ? items_[i].get() : nullptr; }
// Tries identity before isEqual, and returns the first match or NSNotFound.
NSUInteger NSArray::indexOfObject(NSObject* o) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == o || (o && items_[i]->isEqual(o))) return i;
  return static_cast<NSUInteger>(NSNotFound);
}
NSUInteger NSArray::indexOfObjectIdenticalTo(NSObject* o) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == o) return i;
  return static_cast<NSUInteger>(NSNotFound);
}
void NSArray::makeObjectsPerformSelector(const char* selector) const {
  std::vector<NSObject*> raw;
  for (const auto& r : items_) raw.push_back(r.get());
  for (NSObject* o : raw) o->performSelector(selector);
}
// Order counts: (1, 2) is not equal to (2, 1). The size test comes first, so the loop can index
// both arrays with the same i.
bool NSArray::isEqual(NSObject* other) const {
  auto* a = dynamic_cast<NSArray*>(other);
  if (!a || a->items_.size() != items_.size()) return false;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i]->isEqual(a->items_[i])) return false;
  return true;
}
Ref<NSString> NSArray::description() const {
  std::string s = "(";
  for (size_t i = 0; i < items_.size(); ++i) s += (i ? ", " : "") + items_[i]->description()->utf8();
  return NSString::stringWithUTF8(s + ")");
}
Ref<NSMutableArray> NSMutableArray::array() { return Ref<NSMutableArray>(new NSMutableArray()); }
Ref<NSMutableArray> NSMutableArray::arrayWithArray(NSArray* other) {
  Ref<NSMutableArray> a = array();
  a->addObjectsFromArray(other);
  return a;
}
void NSMutableArray::addObject(NSObject* o) { if (o) items_.emplace_back(o); }
void NSMutableArray::addObjectsFromArray(NSArray* other) { if (other) for (NSObject* o : *other) addObject(o); }
void NSMutableArray::insertObject_atIndex(NSObject* o, NSUInteger i) {
  // An index past the end is clamped to the size, so inserting at 10 into three elements appends
  // at 3. Without the clamp the iterator would be invalid.
  if (o) items_.emplace(items_.begin() + std::min<NSUInteger>(i, items_.size()), o);
}
void NSMutableArray::removeObjectAtIndex(NSUInteger i) { if (i < items_.size()) items_.erase(items_.begin() + i); }
// Removes every entry equal to the object, not only the first.
void NSMutableArray::removeObject(NSObject* o) {
  std::erase_if(items_, [o](const Ref<NSObject>& r) { return r.get() == o || (o && r->isEqual(o)); });
}
void NSMutableArray::removeObjectIdenticalTo(NSObject* o) {
  std::erase_if(items_, [o](const Ref<NSObject>& r) { return r.get() == o; });
}
void NSMutableArray::removeLastObject() { if (!items_.empty()) items_.pop_back(); }
void NSMutableArray::removeAllObjects() {
  // The elements move to a local vector that is destroyed on return. The array is therefore
  // already empty when releasing an element runs its destructor, which may reach back into this
  // array.
  std::vector<Ref<NSObject>> old;
  old.swap(items_);
}
void NSMutableArray::replaceObjectAtIndex_withObject(NSUInteger i, NSObject* o) {
  if (i < items_.size() && o) items_[i] = o;
}

// ---- Dictionaries ----------------------------------------------------------------------------
Ref<NSDictionary> NSDictionary::dictionary() { return Ref<NSDictionary>(new NSDictionary()); }
// Each pair is value first, then key. Going through the mutable class gives its rules: a later
// duplicate key replaces the earlier value, a pair with a null key is skipped, and a null value
// removes a key set before it. The finished entries are then copied into a plain NSDictionary.
Ref<NSDictionary> NSDictionary::dictionaryWithObjectsAndKeys(std::initializer_list<std::pair<NSObject*, NSString*>> pairs) {
  Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  for (auto& p : pairs) d->setObject_forKey(p.first, p.second);
  Ref<NSDictionary> r(new NSDictionary());
  r->entries_ = d->entries();
  return r;
}
Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(NSDictionary* other) {
  Ref<NSDictionary> r(new NSDictionary());
  if (other) r->entries_ = other->entries();
  return r;
}
// Entries sit in a vector in insertion order, so a lookup is a linear scan by UTF-16 text.
// setObject_forKey searches here before it appends, which keeps keys unique and makes the first
// match the only one.
std::vector<std::pair<Ref<NSString>, Ref<NSObject>>>::iterator NSDictionary::find(std::u16string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first->u16() == key) return it;
  return entries_.end();
}
NSObject* NSDictionary::objectForKey(NSString* key) const {
  if (!key) return nullptr;
  // find() is not const because the mutable class writes through its iterator; here the result is
  // only read, so the cast changes nothing.
  auto it = const_cast<NSDictionary*>(this)->find(key->u16());
  return it == entries_.end() ? nullptr : it->second.get();
}
// Compares UTF-8 text directly, which saves building an NSString for the lookup.
NSObject* NSDictionary::objectForKey(const char* key) const {
  if (!key) return nullptr;
  for (const auto& e : entries_)
    if (strcmp(e.first->UTF8String(), key) == 0) return e.second.get();
  return nullptr;
}
// Keys come out in entry order, the same order allValues uses, so index i in both arrays belongs
// to one entry.
Ref<NSArray> NSDictionary::allKeys() const {
  Ref<NSMutableArray> a = NSMutableArray::array();
  for (const auto& e : entries_) a->addObject(e.first);
  return a;
}
Ref<NSArray> NSDictionary::allValues() const {
  Ref<NSMutableArray> a = NSMutableArray::array();
  for (const auto& e : entries_) a->addObject(e.second);
  return a;
}
bool NSDictionary::isEqual(NSObject* other) const {
  auto* d = dynamic_cast<NSDictionary*>(other);
  // With equal counts and unique keys, finding each key of this dictionary in the other proves
  // that neither has extras. Insertion order therefore does not matter.
  if (!d || d->count() != count()) return false;
  for (const auto& e : entries_) {
    NSObject* v = d->objectForKey(e.first.get());
    if (!v || !e.second->isEqual(v)) return false;
  }
  return true;
}
Ref<NSString> NSDictionary::description() const {
  std::string s = "{";
  for (size_t i = 0; i < entries_.size(); ++i)
    s += (i ? "; " : "") + entries_[i].first->utf8() + " = " + entries_[i].second->description()->utf8();
  return NSString::stringWithUTF8(s + "}");
}
Ref<NSMutableDictionary> NSMutableDictionary::dictionary() { return Ref<NSMutableDictionary>(new NSMutableDictionary()); }
Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithDictionary(NSDictionary* other) {
  Ref<NSMutableDictionary> d = dictionary();
  if (other) d->entries_ = other->entries();
  return d;
}
// A null object means removal. Replacing a value keeps the entry's place: after setting a, b and a
// again, the order is still a, b.
void NSMutableDictionary::setObject_forKey(NSObject* object, NSString* key) {
  if (!key) return;
  if (!object) return removeObjectForKey(key);
  auto it = find(key->u16());
  if (it != entries_.end()) it->second = object;
  else entries_.emplace_back(NSString::stringWithString(key), object);  // keys are copied
}
void NSMutableDictionary::setObject_forKey(NSObject* object, const char* key) {
  if (key) setObject_forKey(object, NSString::stringWithUTF8(key));
}
void NSMutableDictionary::removeObjectForKey(NSString* key) {
  if (!key) return;
  auto it = find(key->u16());
  if (it != entries_.end()) entries_.erase(it);
}
void NSMutableDictionary::removeObjectForKey(const char* key) {
  if (key) removeObjectForKey(NSString::stringWithUTF8(key));
}

// ---- Data, dates, URLs, files ----------------------------------------------------------------
Ref<NSData> NSData::data() { return Ref<NSData>(new NSData()); }
// Copies the bytes, so the caller may free its buffer afterwards. A null pointer gives empty data
// whatever the length says.
Ref<NSData> NSData::dataWithBytes_length(const void* bytes, NSUInteger length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  return Ref<NSData>(new NSData(p ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>()));
}
// Null means the file could not be opened or read; an empty file gives a data object of length 0,
// so callers can tell the two apart.
Ref<NSData> NSData::dataWithContentsOfFile(NSString* path) {
  if (!path) return nullptr;
  FILE* f = fopen(path->UTF8String(), "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error. The error flag tells them apart
  // and must be read before fclose ends the stream.
  bool bad = ferror(f);
  fclose(f);
  if (bad) return nullptr;
  return Ref<NSData>(new NSData(std::move(bytes)));
}
bool NSData::writeToFile_atomically(NSString* path, bool atomically) const {
  return path && writeToFile(path->utf8(), atomically, false);
}
bool NSData::writeToFile(const std::string& path, bool atomically, bool privateFile) const {
  // A private file is always 0600; another keeps the mode it has, or gets 0644 less the umask.
  mode_t mask = umask(0);
  // The umask can only be read by setting it, so the old value goes straight back. With a mask of
  // 077 the default mode becomes 0644 & ~077 = 0600.
  umask(mask);
  mode_t mode = privateFile ? 0600 : (0644 & ~mask);
  struct stat old;
  // Only a regular file passes on its permission bits, and only when the file is not private.
  if (!privateFile && stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  int fd;
  std::string target = path;
  if (atomically) {
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    // sizeof counts the closing zero, so the template ends up terminated as mkstemp needs. Adding
    // the suffix to the full path puts the temporary file in the same directory, hence on the same
    // file system, which rename requires.
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof suffix);
    fd = mkstemp(tmpl.data());
    // mkstemp replaces the X characters in place, so the real name can only be taken after the
    // call.
    target = tmpl.data();
    // mkstemp creates the file as 0600, so the chosen mode has to be set explicitly before the
    // file takes over the final name.
    if (fd >= 0) fchmod(fd, mode);
  } else {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  }
  if (fd < 0) return false;
  size_t off = 0;
  bool ok = true;
  // write may accept fewer bytes than asked. If the first call takes 65536 of 100000 bytes, off
  // moves to 65536 and the next call offers the remaining 34464. A call interrupted by a signal is
  // repeated from the same offset.
  while (off < bytes_.size()) {
    ssize_t w = write(fd, bytes_.data() + off, bytes_.size() - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    off += static_cast<size_t>(w);
  }
  // The contents must reach the disk before rename makes them visible; otherwise a crash could
  // leave the final name on an incomplete file.
  if (ok && atomically && fsync(fd) != 0) ok = false;
  // close can report a delayed write error, so it counts toward the result and comes before the
  // rename.
  if (close(fd) != 0) ok = false;
  // rename swaps the new file in as one step, so readers see either the old contents or the new.
  // On failure the temporary file is deleted and the old file stays as it was.
  if (atomically) {
    if (ok && rename(target.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(target.c_str());
  }
  return ok;
}
bool NSData::isEqual(NSObject* other) const {
  auto* d = dynamic_cast<NSData*>(other);
  return d && d->bytes_ == bytes_;
}

Ref<NSDate> NSDate::date() {
  using namespace std::chrono;
  double now = duration<double>(system_clock::now().time_since_epoch()).count();
  // The clock counts from the system epoch while the object stores seconds from its own reference
  // date, so the distance between the two is taken off.
  return Ref<NSDate>(new NSDate(now - 978307200.0));
}
Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(double t) { return Ref<NSDate>(new NSDate(t)); }
Ref<NSString> NSDate::descriptionWithCalendarFormat_timeZone_locale(NSString* format, NSObject*, NSObject*) const {
  if (!format) return NSString::string();
  // floor rounds times before the epoch down: -0.5 becomes second -1, where a plain cast would
  // give 0.
  time_t t = static_cast<time_t>(std::floor(timeIntervalSince1970()));
  struct tm local;
  if (!localtime_r(&t, &local)) return NSString::string();
  char buf[512];
  // The format follows strftime in the process's local time zone; the time zone and locale
  // arguments are ignored. If the text does not fit, strftime returns 0 and leaves the buffer
  // unspecified, so the string is built from n and comes out empty.
  size_t n = strftime(buf, sizeof buf, format->UTF8String(), &local);
  return NSString::stringWithUTF8(std::string_view(buf, n));
}
bool NSDate::isEqual(NSObject* other) const {
  auto* d = dynamic_cast<NSDate*>(other);
  return d && d->t_ == t_;
}

Ref<NSURL> NSURL::fileURLWithPath(NSString* path) {
  if (!path) return nullptr;
  Ref<NSURL> u(new NSURL());
  u->path_ = NSString::stringWithString(path);
  return u;
}
Ref<NSString> NSURL::absoluteString() const { return NSString::stringWithFormat("file://%@", path_.get()); }
bool NSURL::isEqual(NSObject* other) const {
  auto* u = dynamic_cast<NSURL*>(other);
  return u && u->path_->isEqualToString(path_);
}

NSFileManager* NSFileManager::defaultManager() {
  // Created on the first call and retained without a matching release, so the plain pointer stays
  // valid for the process.
  static NSFileManager* m = [] { auto* f = new NSFileManager(); f->retain(); return f; }();
  return m;
}
// stat follows symbolic links, so a link whose target is gone counts as missing.
bool NSFileManager::fileExistsAtPath(NSString* path) const {
  struct stat st;
  return path && stat(path->UTF8String(), &st) == 0;
}
// isDirectory may be null, and it is left untouched when the result is false.
bool NSFileManager::fileExistsAtPath_isDirectory(NSString* path, bool* isDirectory) const {
  struct stat st;
  if (!path || stat(path->UTF8String(), &st) != 0) return false;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return true;
}
// remove() deletes a file or an empty directory; a directory with entries stays and gives false.
bool NSFileManager::removeItemAtPath(NSString* path) const { return path && remove(path->UTF8String()) == 0; }

NSString* NSHomeDirectory() {
  // Computed on each call: tests move HOME. The result is kept until the next call.
  static Ref<NSString> last;
  const char* home = getenv("HOME");
  std::string h;
  // An empty HOME counts as unset and falls back to the password database. If that has no
  // directory either, the result is null.
  if (home && *home) h = home;
  else if (struct passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
  if (h.empty()) return nullptr;
  // The string is replaced only when the directory differs, so repeated calls with the same HOME
  // return the same pointer.
  if (!last || last->utf8() != h) last = NSString::stringWithUTF8(h);
  return last.get();
}

Ref<NSString> NSUserName() {
  struct passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? NSString::stringWithUTF8String(pw->pw_name) : nullptr;
}

// ---- Errors and the log ----------------------------------------------------------------------
NSString* const NSLocalizedDescriptionKey = zplat::makeConstantString("NSLocalizedDescription");

Ref<NSError> NSError::errorWithDomain_code_userInfo(NSString* domain, NSInteger code, NSDictionary* userInfo) {
  Ref<NSError> e(new NSError());
  e->domain_ = domain;
  e->code_ = code;
  e->userInfo_ = userInfo;
  return e;
}
// Prefers a string in userInfo; a missing or non-string value falls through to the general text.
// Domain "Disk" with code 5 ends in "(Disk error 5.)".
Ref<NSString> NSError::localizedDescription() const {
  if (userInfo_)
    if (auto* s = dynamic_cast<NSString*>(userInfo_->objectForKey(NSLocalizedDescriptionKey))) return s;
  return NSString::stringWithFormat("The operation couldn't be completed. (%@ error %ld.)", domain_.get(), code_);
}

namespace zplat {
// The handler is a static inside a function, so it is built on first use and can be called from
// initialisers of globals in other files.
static std::function<void(const std::string&)>& logHandler() {
  static std::function<void(const std::string&)> h;
  return h;
}
void setLogHandler(std::function<void(const std::string& line)> handler) { logHandler() = std::move(handler); }
// A handler gets the bare text; only the stderr form adds program name and process id. Setting an
// empty handler brings stderr back.
void logLine(const std::string& text) {
  if (logHandler()) return logHandler()(text);
  fprintf(stderr, "%s[%d] %s\n", program_invocation_short_name, static_cast<int>(getpid()), text.c_str());
}
}  // namespace zplat

// ---- Colours ---------------------------------------------------------------------------------
static NSColor* namedColor(const char* name, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  auto* c = new NSColor(name, r, g, b, a);
  c->retain();  // shared for the process
  return c;
}
NSColor* NSColor::blackColor() { static NSColor* c = namedColor("black", 0, 0, 0, 1); return c; }
NSColor* NSColor::whiteColor() { static NSColor* c = namedColor("white", 1, 1, 1, 1); return c; }
NSColor* NSColor::lightGrayColor() { static NSColor* c = namedColor("lightGray", 2.0 / 3, 2.0 / 3, 2.0 / 3, 1); return c; }
NSColor* NSColor::grayColor() { static NSColor* c = namedColor("gray", 0.5, 0.5, 0.5, 1); return c; }
NSColor* NSColor::darkGrayColor() { static NSColor* c = namedColor("darkGray", 1.0 / 3, 1.0 / 3, 1.0 / 3, 1); return c; }
NSColor* NSColor::redColor() { static NSColor* c = namedColor("red", 1, 0, 0, 1); return c; }
NSColor* NSColor::clearColor() { static NSColor* c = namedColor("clear", 0, 0, 0, 0); return c; }
// Returns the very same object as blackColor, so its colorName is "black".
NSColor* NSColor::controlTextColor() { return blackColor(); }
NSColor* NSColor::disabledControlTextColor() { return lightGrayColor(); }
Ref<NSColor> NSColor::colorWithCalibratedRed_green_blue_alpha(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
  return Ref<NSColor>(new NSColor(nullptr, r, g, b, a));
}
Ref<NSString> NSColor::colorName() const {
  // The name comes from the matching shared colour, not from this object, whose name_ is null when
  // it was made from components. A calibrated 1, 0, 0, 1 is therefore called "red".
  for (NSColor* c : {blackColor(), whiteColor(), lightGrayColor(), grayColor(), darkGrayColor(), redColor(), clearColor()})
    if (c->isEqual(const_cast<NSColor*>(this))) return NSString::stringWithUTF8(c->name_);
  return NSString::stringWithFormat("rgba(%g,%g,%g,%g)", r_, g_, b_, a_);
}
bool NSColor::isEqual(NSObject* other) const {
  auto* c = dynamic_cast<NSColor*>(other);
  // The tolerance absorbs rounding: 0.333333 differs from 1.0 / 3 by about 3.3e-7 and still
  // matches dark gray, while 0.33 does not.
  auto eq = [](CGFloat x, CGFloat y) { return std::fabs(x - y) < 1e-6; };
  return c && eq(c->r_, r_) && eq(c->g_, g_) && eq(c->b_, b_) && eq(c->a_, a_);
}
Ref<NSString> NSColor::description() const { return NSString::stringWithFormat("NSColor %@", colorName().get()); }
