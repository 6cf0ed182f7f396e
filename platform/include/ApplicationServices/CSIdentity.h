// Identity services (CSIdentity*): users and groups.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

// Over the system's user and group databases (or, for tests, the files named by
// ZT_PASSWD_FILE and ZT_GROUP_FILE).
typedef CFIndex CSIdentityClass;
inline constexpr CSIdentityClass kCSIdentityClassUser = 1;
inline constexpr CSIdentityClass kCSIdentityClassGroup = 2;
typedef CFIndex CSIdentityQueryStringComparisonMethod;
inline constexpr CSIdentityQueryStringComparisonMethod kCSIdentityQueryStringEquals = 1;
inline constexpr CSIdentityQueryStringComparisonMethod kCSIdentityQueryStringBeginsWith = 2;
typedef CFOptionFlags CSIdentityQueryFlags;

class OpaqueCSIdentityAuthority : public NSObject {
  ZP_CLASS(OpaqueCSIdentityAuthority, NSObject)
};
class OpaqueCSIdentity : public NSObject {
  ZP_CLASS(OpaqueCSIdentity, NSObject)
  CSIdentityClass identityClass = kCSIdentityClassUser;
  Ref<NSString> posixName;
  unsigned posixID = 0;
};
class OpaqueCSIdentityQuery : public NSObject {
  ZP_CLASS(OpaqueCSIdentityQuery, NSObject)
  std::function<Ref<NSArray>()> search;
  Ref<NSArray> results;
  bool stopped = false;
};
typedef OpaqueCSIdentityAuthority* CSIdentityAuthorityRef;
typedef OpaqueCSIdentity* CSIdentityRef;
typedef OpaqueCSIdentityQuery* CSIdentityQueryRef;

CSIdentityAuthorityRef CSGetLocalIdentityAuthority();
Ref<OpaqueCSIdentityQuery> CSIdentityQueryCreateForName(CFAllocatorRef alloc, CFStringRef name,
                                                        CSIdentityQueryStringComparisonMethod comparison,
                                                        CSIdentityClass identityClass, CSIdentityAuthorityRef authority);
// The members of a group: users listed in it and users whose primary group it is.
Ref<OpaqueCSIdentityQuery> CSIdentityCreateGroupMembershipQuery(CFAllocatorRef alloc, CSIdentityRef group);
Boolean CSIdentityQueryExecute(CSIdentityQueryRef query, CSIdentityQueryFlags flags, Ref<NSError>* error);
Ref<NSArray> CSIdentityQueryCopyResults(CSIdentityQueryRef query);  // CSIdentity objects; null before Execute
void CSIdentityQueryStop(CSIdentityQueryRef query);
CFStringRef CSIdentityGetPosixName(CSIdentityRef identity);
unsigned CSIdentityGetPosixID(CSIdentityRef identity);
CSIdentityClass CSIdentityGetClass(CSIdentityRef identity);
