// Byte buffers, read from and written to files.
#pragma once

#include <Foundation/NSString.h>

#include <cstdint>
#include <string>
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
