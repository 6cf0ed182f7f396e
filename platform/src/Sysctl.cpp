// The kernel-release query.
#include <zplat/Sysctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Reports the kernel release as text, by number pair or by name; the by-name form accepts one name
// and hands the rest to the numeric form. The release comes from ZT_KERNEL_RELEASE when that is
// set and not empty. Failures return -1 with errno set, and the value is read-only.
extern "C" int sysctl(int* name, unsigned namelen, void* oldp, size_t* oldlenp, void* newp, size_t newlen) {
  if (!name || namelen != 2 || name[0] != CTL_KERN || name[1] != KERN_OSRELEASE) {
    errno = ENOENT;
    return -1;
  }
  if (newp || newlen) {
    errno = EPERM;
    return -1;
  }
  if (!oldlenp) {
    errno = EINVAL;
    return -1;
  }
  const char* env = getenv("ZT_KERNEL_RELEASE");
  const char* release = env && *env ? env : "10.8.0";
  // The count includes the terminating zero: "10.8.0" needs 7 bytes.
  size_t need = strlen(release) + 1;
  if (!oldp) {
    *oldlenp = need;
    return 0;
  }
  // Nothing is copied into a short buffer, but the needed size is reported so that the caller can
  // retry.
  if (*oldlenp < need) {
    *oldlenp = need;
    errno = ENOMEM;
    return -1;
  }
  memcpy(oldp, release, need);
  *oldlenp = need;
  return 0;
}

extern "C" int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen) {
  if (!name || strcmp(name, "kern.osrelease") != 0) {
    errno = ENOENT;
    return -1;
  }
  int mib[2] = {CTL_KERN, KERN_OSRELEASE};
  return sysctl(mib, 2, oldp, oldlenp, newp, newlen);
}
