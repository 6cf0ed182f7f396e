// The one reader of the files the platform parses.
#include <zplat/BoundedFile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zplat {

FileRead readBoundedFile(const std::string& path, size_t maxSize, std::string& bytes, std::string* why) {
  bytes.clear();
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    bytes.clear();
    return FileRead::Refused;
  };
  // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then turns it away.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Absent;
    return refuse(std::string("cannot be opened: ") + strerror(errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int e = errno;
    close(fd);
    return refuse(std::string("cannot be examined: ") + strerror(e));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return refuse(S_ISDIR(st.st_mode) ? "is a folder" : "is no regular file");
  }
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize) {
    close(fd);
    return refuse("is larger than " + std::to_string(maxSize) + " bytes");
  }
  // Read at most one byte past the limit: a file that grows meanwhile is refused all the same.
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n = read(fd, &bytes[have], bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      close(fd);
      return refuse(std::string("cannot be read: ") + strerror(e));
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
    if (have > maxSize) {
      close(fd);
      return refuse("is larger than " + std::to_string(maxSize) + " bytes");
    }
    if (have == bytes.size()) bytes.resize(std::min(bytes.size() * 2, maxSize + 1));
  }
  close(fd);
  bytes.resize(have);
  return FileRead::Read;
}

}  // namespace zplat
