// NSData: byte buffers, read from and written to files.
#include <Foundation/NSData.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Holds a byte vector filled from memory or from a whole file, and writes it back out. Reading
// gives null on failure, never partial contents, and writing gives false. The path method forwards
// to writeToFile, which settles the permission bits first and then writes either in place or into
// a temporary file that is renamed over the path.
ZP_IMPLEMENT_CLASS(NSData, "NSData") { b.selector("length"); }

Ref<NSData> NSData::data() { return Ref<NSData>(new NSData()); }
Ref<NSData> NSData::dataWithBytes_length(const void* bytes, NSUInteger length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  return Ref<NSData>(new NSData(p ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>()));
}
Ref<NSData> NSData::dataWithContentsOfFile(NSString* path) {
  if (!path) return nullptr;
  FILE* f = fopen(path->UTF8String(), "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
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
  // The mask can only be read by setting it, so the old value goes back at once.
  umask(mask);
  mode_t mode = privateFile ? 0600 : (0644 & ~mask);
  struct stat old;
  if (!privateFile && stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
  int fd;
  std::string target = path;
  if (atomically) {
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    // sizeof suffix counts the closing null, which mkstemp needs because it edits the template as
    // a C string. The temporary file lies beside the target, so the rename stays within one
    // folder.
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof suffix);
    fd = mkstemp(tmpl.data());
    target = tmpl.data();
    // mkstemp creates the file as 0600, so the chosen mode must be set here.
    if (fd >= 0) fchmod(fd, mode);
  } else {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  }
  if (fd < 0) return false;
  size_t off = 0;
  bool ok = true;
  while (off < bytes_.size()) {
    ssize_t w = write(fd, bytes_.data() + off, bytes_.size() - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may take fewer bytes than asked for, so the loop goes on from the new offset.
    off += static_cast<size_t>(w);
  }
  // The data must reach the disk before the rename gives it the final name.
  if (ok && atomically && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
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
