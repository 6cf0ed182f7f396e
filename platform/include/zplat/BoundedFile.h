// Reading the files the platform parses (property lists, string tables, interface files): only a
// regular file, of bounded size, and never blocking on a FIFO or a device.
#pragma once

#include <cstddef>
#include <string>

namespace zplat {

// Far above any real preference file, help cache, string table or interface file (tens of KB).
inline constexpr size_t kMaxParsedFileSize = 1 << 20;

enum class FileRead { Read, Absent, Refused };

// The whole file in bytes when it is a regular file (a symbolic link only when it ends at one)
// of at most maxSize bytes. Absent: no such file. Refused: anything else, with the reason in why.
FileRead readBoundedFile(const std::string& path, size_t maxSize, std::string& bytes, std::string* why);

}  // namespace zplat
