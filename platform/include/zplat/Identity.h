// Test hook of the identity services (ApplicationServices/CSIdentity.h), and the administrators' group.
#pragma once

#include <string>

namespace zplat {
// Test hook: the named call ("CSGetLocalIdentityAuthority", "CSIdentityQueryCreateForName",
// "CSIdentityQueryExecute", "CSIdentityQueryCopyResults", "CSIdentityCreateGroupMembershipQuery")
// fails from now on; an empty name ends that. The environment variable ZT_CSIDENTITY_FAIL
// does the same for a whole process.
void setIdentityFailure(const std::string& callName);
// The group whose members administer printing on this computer: $ZT_ADMIN_GROUP when set, else
// the first group of CUPS's SystemGroup other than root (root only when it stands alone;
// cups-files.conf in $CUPS_SERVERROOT, else in CUPS's configuration folder), else the build's
// default (ZT_DEFAULT_ADMIN_GROUP).
std::string administratorGroup();
// Whether the process's user belongs to that group (as a member, or by its primary group), read
// from the same user and group files as the identity services.
bool inAdministratorsGroup();
}  // namespace zplat
