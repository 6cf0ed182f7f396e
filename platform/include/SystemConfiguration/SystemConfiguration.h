// System facts: the user-visible computer name.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

class OpaqueSCDynamicStore : public NSObject {
  ZP_CLASS(OpaqueSCDynamicStore, NSObject)
};
typedef OpaqueSCDynamicStore* SCDynamicStoreRef;

Ref<OpaqueSCDynamicStore> SCDynamicStoreCreate(CFAllocatorRef alloc, CFStringRef name, void* callout, void* context);
// The machine's pretty host name: PRETTY_HOSTNAME of /etc/machine-info (the file named by
// ZT_MACHINE_INFO instead, for tests); null when there is none. store may be null.
Ref<NSString> SCDynamicStoreCopyComputerName(SCDynamicStoreRef store, CFStringEncoding* nameEncoding);
