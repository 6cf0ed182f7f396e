// Dates (for property lists).
#pragma once

#include <Foundation/NSString.h>

class NSDate : public NSObject {
  ZP_CLASS(NSDate, NSObject)
  NSDate() = default;
  explicit NSDate(double sinceReference) : t_(sinceReference) {}
  static Ref<NSDate> date();  // now
  static Ref<NSDate> dateWithTimeIntervalSinceReferenceDate(double t);
  double timeIntervalSinceReferenceDate() const { return t_; }  // seconds since 2001-01-01 UTC
  double timeIntervalSince1970() const { return t_ + 978307200.0; }
  // The date in local time through strftime: "%m/%d/%Y", "%H:%M:%S" (time zone and locale:
  // nil only, the process's own).
  Ref<NSString> descriptionWithCalendarFormat_timeZone_locale(NSString* format, NSObject* timeZone, NSObject* locale) const;
  bool isEqual(NSObject* other) const override;

 private:
  double t_ = 0;
};
