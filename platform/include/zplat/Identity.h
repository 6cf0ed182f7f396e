// Test hook of the identity services (ApplicationServices/CSIdentity.h).
#pragma once

#include <string>

namespace zplat {
// Test hook: the named call ("CSGetLocalIdentityAuthority", "CSIdentityQueryCreateForName",
// "CSIdentityQueryExecute", "CSIdentityQueryCopyResults", "CSIdentityCreateGroupMembershipQuery")
// fails from now on; an empty name ends that. The environment variable ZT_CSIDENTITY_FAIL
// does the same for a whole process.
void setIdentityFailure(const std::string& callName);
}  // namespace zplat
