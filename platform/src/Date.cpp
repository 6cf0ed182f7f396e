// NSDate: seconds since the reference date, shown in local time.
#include <Foundation/NSDate.h>

#include <chrono>
#include <cmath>
#include <ctime>

// Keeps a moment as a double and formats it with strftime in the local time zone, ignoring the
// zone and locale arguments. Equality compares the doubles exactly.
ZP_IMPLEMENT_CLASS(NSDate, "NSDate") {}

Ref<NSDate> NSDate::date() {
  using namespace std::chrono;
  double now = duration<double>(system_clock::now().time_since_epoch()).count();
  // The system clock counts from the Unix epoch, so 978307260 gives 60 here.
  return Ref<NSDate>(new NSDate(now - 978307200.0));
}
Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(double t) { return Ref<NSDate>(new NSDate(t)); }
Ref<NSString> NSDate::descriptionWithCalendarFormat_timeZone_locale(NSString* format, NSObject*, NSObject*) const {
  if (!format) return NSString::string();
  // floor goes to the earlier second: -0.5 becomes -1, where a bare cast would give 0.
  time_t t = static_cast<time_t>(std::floor(timeIntervalSince1970()));
  struct tm local;
  if (!localtime_r(&t, &local)) return NSString::string();
  char buf[512];
  size_t n = strftime(buf, sizeof buf, format->UTF8String(), &local);
  return NSString::stringWithUTF8(std::string_view(buf, n));
}
bool NSDate::isEqual(NSObject* other) const {
  auto* d = dynamic_cast<NSDate*>(other);
  return d && d->t_ == t_;
}
