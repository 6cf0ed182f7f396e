// Byte buffers, dates (for property lists) and file URLs.
#pragma once

#include <Foundation/NSString.h>

#include <vector>

class NSData : public NSObject {
  ZP_CLASS(NSData, NSObject)
  NSData() = default;
  explicit NSData(std::vector<uint8_t> b) : bytes_(std::move(b)) {}

  static Ref<NSData> data();
  static Ref<NSData> dataWithBytes_length(const void* bytes, NSUInteger length);
  static Ref<NSData> dataWithContentsOfFile(NSString* path);  // null when unreadable
  NSUInteger length() const { return bytes_.size(); }
  const void* bytes() const { return bytes_.data(); }
  const std::vector<uint8_t>& vector() const { return bytes_; }
  // Atomic: written to a temporary file in the same folder, then renamed over the path.
  // A private file gets mode 0600; another keeps the mode it has, or gets 0644 less the umask.
  bool writeToFile_atomically(NSString* path, bool atomically) const;
  bool writeToFile(const std::string& path, bool atomically, bool privateFile) const;
  bool isEqual(NSObject* other) const override;

 private:
  std::vector<uint8_t> bytes_;
};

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

class NSURL : public NSObject {
  ZP_CLASS(NSURL, NSObject)
  NSURL() = default;
  static Ref<NSURL> fileURLWithPath(NSString* path);
  NSString* path() const { return path_.get(); }
  Ref<NSString> absoluteString() const;  // "file://" + path
  bool isFileURL() const { return true; }
  bool isEqual(NSObject* other) const override;

 private:
  Ref<NSString> path_;
};

class NSFileManager : public NSObject {
  ZP_CLASS(NSFileManager, NSObject)
  static NSFileManager* defaultManager();
  bool fileExistsAtPath(NSString* path) const;
  bool fileExistsAtPath_isDirectory(NSString* path, bool* isDirectory) const;
  bool removeItemAtPath(NSString* path) const;
};

NSString* NSHomeDirectory();  // HOME, else the user database's home; nil when neither
Ref<NSString> NSUserName();   // login name of the real user id
