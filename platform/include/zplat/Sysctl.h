// The kernel-release query of the BSD systems (their <sys/sysctl.h>; under its own name here, so
// that it never stands in for a system header). Only CTL_KERN/KERN_OSRELEASE is answered: the
// text of the environment variable ZT_KERNEL_RELEASE, else "10.8.0" (the kernel of
// system 10.6.8). Linux kernel releases are no such releases, so a setting supplies it.
#pragma once

#include <stddef.h>

#define CTL_KERN 1
#define KERN_OSRELEASE 2

#ifdef __cplusplus
extern "C" {
#endif
// Returns 0, or -1 with errno: ENOENT for other names, ENOMEM when the text and its NUL do not
// fit (*oldlenp then holds the size needed), EPERM for a write. A null oldp asks for the size.
int sysctl(int* name, unsigned namelen, void* oldp, size_t* oldlenp, void* newp, size_t newlen);
int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);
#ifdef __cplusplus
}
#endif
