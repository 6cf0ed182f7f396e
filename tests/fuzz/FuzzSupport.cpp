/*
 * Cuts raw fuzz input into fields or numbers, manages scratch files and reports broken properties.
 * The scratch folder is made on the first call of ScratchDir, shared by later calls and removed at
 * normal exit. Failed file operations that are checked here end in Violation, as broken properties
 * do. InputBytes consumes its data from the front and yields zeros or shortened strings once it
 * runs out, so short input is no error.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zt::fuzz {

// The last field takes all that remains, null bytes included: with count 2, the bytes a, 0, b, 0,
// c give "a" and then b, 0, c. Fields the input does not reach stay empty.
std::vector<std::string> SplitFields(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> fields(count);
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  for (size_t i = 0; i < count && p <= end; ++i) {
    if (i + 1 == count) {
      fields[i].assign(p, end);
      break;
    }
    const void* nul = memchr(p, '\0', static_cast<size_t>(end - p));
    const char* stop = nul != nullptr ? static_cast<const char*>(nul) : end;
    fields[i].assign(p, stop);
    if (stop == end) break;
    p = stop + 1;
  }
  return fields;
}

namespace {

std::string* gScratch = nullptr;

void RemoveScratch() {
  if (gScratch == nullptr) return;
  std::error_code ignored;
  std::filesystem::remove_all(*gScratch, ignored);
}

}  // namespace

const std::string& ScratchDir() {
  if (gScratch == nullptr) {
    // In memory where the machine has it: every run writes a few files.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zt-fuzz-XXXXXX" : "/tmp/zt-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Violation("cannot make the scratch folder", strerror(errno));
    // mkdtemp has replaced the X characters in place, so pattern now holds the real folder name.
    gScratch = new std::string(pattern);
    atexit(RemoveScratch);
  }
  return *gScratch;
}

std::string FreshDir(const std::string& name) {
  const std::string path = ScratchDir() + "/" + name;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  std::filesystem::create_directories(path);
  return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  if (!zt::test::WriteFile(path, bytes)) Violation("cannot write " + path, strerror(errno));
}

void Violation(const std::string& what, const std::string& detail) {
  fprintf(stderr, "\n==== property failed: %s\n%s\n", what.c_str(), detail.c_str());
  fflush(stderr);
  // abort does not run atexit handlers, so the scratch folder is still there after a violation.
  abort();
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // Up to 60 matching bytes are shown as context: a difference at byte 100 prints bytes 40 to 199.
  const size_t from = at > 60 ? at - 60 : 0;
  return "first difference at byte " + std::to_string(at) + " (expected " + std::to_string(expected.size()) +
         " bytes, got " + std::to_string(actual.size()) + ")\n  expected: ..." +
         Escaped(expected.substr(from, 160)) + "\n  actual:   ..." + Escaped(actual.substr(from, 160));
}

uint8_t InputBytes::byte() {
  if (size_ == 0) return 0;
  --size_;
  return *data_++;
}

uint16_t InputBytes::u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }

uint32_t InputBytes::u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }

std::string InputBytes::bytes(size_t n) {
  if (n > size_) n = size_;
  std::string s(reinterpret_cast<const char*>(data_), n);
  data_ += n;
  size_ -= n;
  return s;
}

std::string InputBytes::rest() { return bytes(size_); }

}  // namespace zt::fuzz
