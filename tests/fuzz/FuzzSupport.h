// Pieces shared by the fuzz targets: splitting an input into fields, a scratch folder of the
// process, files, and the one way a target reports a broken property (abort with a message).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EscapedBytes.h"
#include "TestFiles.h"

namespace zt::fuzz {

// Splits data at NUL bytes into exactly count fields; the last field takes the rest of the data
// (NUL bytes included), missing fields are empty.
std::vector<std::string> SplitFields(const uint8_t* data, size_t size, size_t count);

// A folder of this process under /dev/shm (else /tmp), made on first use and removed at exit.
const std::string& ScratchDir();

// A fresh empty folder under ScratchDir() (its contents removed when it already exists).
std::string FreshDir(const std::string& name);

// Writes a whole file; a file that cannot be written is a violation.
void WriteFile(const std::string& path, const std::string& bytes);
using zt::test::ReadFile;
using zt::test::FolderEntries;

// Readable form of bytes, at most limit bytes of the input shown.
inline std::string Escaped(const std::string& bytes, size_t limit = 400) {
  return zt::test::EscapedBytes(bytes, limit);
}

// Writes "property failed: <what>" and the detail to standard error, then aborts, which libFuzzer
// reports as a crash with the input that caused it.
[[noreturn]] void Violation(const std::string& what, const std::string& detail = "");

// Where two byte strings first differ, with the bytes around it, for a violation's detail.
std::string FirstDifference(const std::string& expected, const std::string& actual);

// Reads the next value from the front of an input, consuming it; zero when the input is used up.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte();
  uint16_t u16();
  uint32_t u32();
  // Up to n bytes.
  std::string bytes(size_t n);
  // Everything that is left.
  std::string rest();
  size_t left() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace zt::fuzz
