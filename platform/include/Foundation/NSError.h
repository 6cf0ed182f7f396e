// Errors and the system log.
#pragma once

#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>

class NSError : public NSObject {
  ZP_CLASS(NSError, NSObject)
  NSError() = default;
  static Ref<NSError> errorWithDomain_code_userInfo(NSString* domain, NSInteger code, NSDictionary* userInfo);
  NSString* domain() const { return domain_.get(); }
  NSInteger code() const { return code_; }
  NSDictionary* userInfo() const { return userInfo_.get(); }
  Ref<NSString> localizedDescription() const;
  Ref<NSString> description() const override { return localizedDescription(); }

 private:
  Ref<NSString> domain_;
  NSInteger code_ = 0;
  Ref<NSDictionary> userInfo_;
};
extern NSString* const NSLocalizedDescriptionKey;

namespace zplat {
// Where NSLog lines go: by default standard error as "<program>[<pid>] <text>\n". Tests install
// a handler to catch the lines (text without line feed); null restores the default.
void setLogHandler(std::function<void(const std::string& line)> handler);
void logLine(const std::string& text);
}  // namespace zplat

// The system log: one line on standard error (see zplat::setLogHandler).
template <class... A>
void NSLog(const char* format, const A&... args) {
  zplat::logLine(NSString::stringWithFormat(format, args...)->utf8());
}
