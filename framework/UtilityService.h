// Class operations that the panels share: the administrator test, help-cache repair, the sandbox
// test and UTF-16 buffer conversion. The class has no members.
#pragma once

#include <Foundation/Foundation.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

class UtilityService : public NSObject {
  ZP_CLASS(UtilityService, NSObject)

  // Whether the user is a member of the administrators' group (zplat::administratorGroup: CUPS's
  // SystemGroup), listed or by primary group, through the identity services. A failed call is logged and answers NO.
  static bool checkIfAdminUser(NSString* userName);

  // Removes a stale registration of the bundle's help book (one whose URL points into a language
  // folder) from the user's help cache (zplat::helpCachePath). The file is
  // rewritten atomically, and only when the entry is removed.
  static void removeHelpCacheForBundleID(NSString* bundleID);

  // 1 when the program runs in an application sandbox (its home folder lies in "Containers"),
  // else 0. Decided on the first call.
  static int isSandboxed();

  // A string of the code units before the first zero unit among the first lengthInBytes / 2,
  // read as UTF-16 little-endian; nil when there is no such unit or none before it.
  static Ref<NSString> stringFromUnicodeBuf_ofLength(const unichar* buffer, NSInteger lengthInBytes);
};

}  // namespace ZT_PDE_PREFIX
