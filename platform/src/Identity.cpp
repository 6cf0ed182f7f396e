// Identity services over the user and group databases.
#include <ApplicationServices/ApplicationServices.h>
#include <zplat/BoundedFile.h>
#include <zplat/Identity.h>

#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <strings.h>

// Answers identity queries from the system's user and group databases, or from test files named in
// the environment. Creating a query only stores a search closure with its criteria;
// CSIdentityQueryExecute runs it and keeps the results, which are then copied out, so the calls
// must come in that order. Running a query again searches afresh. The administrator check uses the
// same account lists, with a group name taken from the environment, the CUPS configuration or a
// built-in default.
ZP_IMPLEMENT_CLASS(OpaqueCSIdentityAuthority, "CSIdentityAuthority") {}
ZP_IMPLEMENT_CLASS(OpaqueCSIdentity, "CSIdentity") {}
ZP_IMPLEMENT_CLASS(OpaqueCSIdentityQuery, "CSIdentityQuery") {}

namespace {

std::string& failingCall() {
  static std::string call;
  return call;
}

// Tells whether a test wants this call to fail. A name set through setIdentityFailure hides the
// environment variable entirely; setting an empty name brings the variable back into play.
bool fails(const char* call) {
  if (!failingCall().empty()) return failingCall() == call;
  const char* env = getenv("ZT_CSIDENTITY_FAIL");
  return env && std::string(env) == call;
}

// One record serves users and groups. For a group, id and gid both hold the group number and
// members lists its user names; for a user, members stays empty.
struct Account {
  std::string name;
  unsigned id;
  unsigned gid;
  std::vector<std::string> members;
};

// An account file named in the environment, read whole within bounds (a device or a FIFO named
// there is refused, not read for ever) and handed to fgetpwent/fgetgrent from memory; null when
// it cannot be read, with one line saying why.
FILE* openAccountFile(const char* path) {
  std::string bytes, why;
  zplat::FileRead r = zplat::readBoundedFile(path, zplat::kMaxParsedFileSize, bytes, &why);
  if (r == zplat::FileRead::Refused) NSLog("%s ignored: %s", path, why.c_str());
  // fmemopen's own buffer (one byte more: it takes no empty one), so the file outlives bytes.
  FILE* f = r == zplat::FileRead::Read ? fmemopen(nullptr, bytes.size() + 1, "w+") : nullptr;
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
  }
  return f;
}

// Every entry of the database (the test file when one is named).
std::vector<Account> users() {
  std::vector<Account> out;
  const char* file = getenv("ZT_PASSWD_FILE");
  if (file && *file) {
    FILE* f = openAccountFile(file);
    if (!f) return out;
    while (struct passwd* pw = fgetpwent(f)) out.push_back({pw->pw_name, pw->pw_uid, pw->pw_gid, {}});
    fclose(f);
    return out;
  }
  setpwent();
  while (struct passwd* pw = getpwent()) out.push_back({pw->pw_name, pw->pw_uid, pw->pw_gid, {}});
  endpwent();
  return out;
}

std::vector<Account> groups() {
  std::vector<Account> out;
  auto add = [&](struct group* gr) {
    Account a{gr->gr_name, gr->gr_gid, gr->gr_gid, {}};
    for (char** m = gr->gr_mem; m && *m; ++m) a.members.emplace_back(*m);
    out.push_back(std::move(a));
  };
  const char* file = getenv("ZT_GROUP_FILE");
  if (file && *file) {
    FILE* f = openAccountFile(file);
    if (!f) return out;
    while (struct group* gr = fgetgrent(f)) add(gr);
    fclose(f);
    return out;
  }
  setgrent();
  while (struct group* gr = getgrent()) add(gr);
  endgrent();
  return out;
}

Ref<OpaqueCSIdentity> identity(const Account& a, CSIdentityClass cls) {
  Ref<OpaqueCSIdentity> i(new OpaqueCSIdentity());
  i->identityClass = cls;
  i->posixName = NSString::stringWithUTF8(a.name);
  i->posixID = a.id;
  return i;
}

}  // namespace

namespace zplat {
void setIdentityFailure(const std::string& callName) { failingCall() = callName; }

bool inAdministratorsGroup() {
  const struct passwd* me = getpwuid(geteuid());
  if (me == nullptr) return false;
  const std::string name = me->pw_name;  // the next lookups may reuse the record
  const std::string admin = administratorGroup();
  for (const Account& g : groups()) {
    if (g.name != admin) continue;
    if (std::find(g.members.begin(), g.members.end(), name) != g.members.end()) return true;
    // A group entry commonly leaves out users who have it as their primary group, so the member
    // list alone would miss them.
    for (const Account& u : users())
      if (u.name == name && u.gid == g.id) return true;
  }
  return false;
}
}  // namespace zplat

CSIdentityAuthorityRef CSGetLocalIdentityAuthority() {
  if (fails("CSGetLocalIdentityAuthority")) return nullptr;
  // Created once and retained for good, so callers get a borrowed pointer that stays valid.
  static OpaqueCSIdentityAuthority* local = [] { auto* a = new OpaqueCSIdentityAuthority(); a->retain(); return a; }();
  return local;
}

Ref<OpaqueCSIdentityQuery> CSIdentityQueryCreateForName(CFAllocatorRef, CFStringRef name, CSIdentityQueryStringComparisonMethod comparison,
                                                        CSIdentityClass identityClass, CSIdentityAuthorityRef authority) {
  if (fails("CSIdentityQueryCreateForName") || !name || !authority) return nullptr;
  if (identityClass != kCSIdentityClassUser && identityClass != kCSIdentityClassGroup) return nullptr;
  if (comparison != kCSIdentityQueryStringEquals && comparison != kCSIdentityQueryStringBeginsWith) return nullptr;
  Ref<OpaqueCSIdentityQuery> q(new OpaqueCSIdentityQuery());
  std::string wanted = name->utf8();
  // The closure holds copies of the criteria, so the name passed in may go away before the query
  // runs.
  q->search = [wanted, comparison, identityClass]() -> Ref<NSArray> {
    Ref<NSMutableArray> found = NSMutableArray::array();
    for (const Account& a : identityClass == kCSIdentityClassUser ? users() : groups()) {
      // For a prefix search compare looks at no more than the first wanted.size() characters: "lp"
      // matches "lp" and "lpadmin" but not "l", and an empty name matches every account.
      bool match = comparison == kCSIdentityQueryStringEquals ? a.name == wanted : a.name.compare(0, wanted.size(), wanted) == 0;
      if (match) found->addObject(identity(a, identityClass));
    }
    return found;
  };
  return q;
}

Ref<OpaqueCSIdentityQuery> CSIdentityCreateGroupMembershipQuery(CFAllocatorRef, CSIdentityRef group) {
  if (fails("CSIdentityCreateGroupMembershipQuery") || !group || group->identityClass != kCSIdentityClassGroup) return nullptr;
  Ref<OpaqueCSIdentityQuery> q(new OpaqueCSIdentityQuery());
  // Name and number are copied here, so the query does not keep or need the group object.
  std::string groupName = group->posixName ? group->posixName->utf8() : std::string();
  unsigned gid = group->posixID;
  q->search = [groupName, gid]() -> Ref<NSArray> {
    Ref<NSMutableArray> found = NSMutableArray::array();
    std::vector<Account> all = users();
    std::vector<std::string> names;
    // If several groups share the name, the member list of the last one is used.
    for (const Account& g : groups())
      if (g.name == groupName) names = g.members;
    // Adds users who have this as their primary group, after the listed members and without
    // repeats. If group 50 lists ann and bob, and ann and cy have gid 50, the names are ann, bob,
    // cy.
    for (const Account& u : all)
      if (u.gid == gid && std::find(names.begin(), names.end(), u.name) == names.end()) names.push_back(u.name);
    for (const std::string& n : names) {
      Account a{n, 0, 0, {}};
      for (const Account& u : all)
        if (u.name == n) a = u;
      found->addObject(identity(a, kCSIdentityClassUser));
    }
    return found;
  };
  return q;
}

Boolean CSIdentityQueryExecute(CSIdentityQueryRef query, CSIdentityQueryFlags, Ref<NSError>* error) {
  if (!query || fails("CSIdentityQueryExecute")) {
    if (error) *error = NSError::errorWithDomain_code_userInfo(NSSTR("CSIdentityErrorDomain"), -2, nullptr);
    return false;
  }
  // A query without a closure gets an empty array, not null, so it still counts as executed.
  query->results = query->search ? query->search() : NSArray::array();
  return true;
}

Ref<NSArray> CSIdentityQueryCopyResults(CSIdentityQueryRef query) {
  if (!query || fails("CSIdentityQueryCopyResults")) return nullptr;
  // Null means the query has not run yet, while an empty array means it found nothing. The caller
  // gets its own array.
  return query->results ? NSArray::arrayWithArray(query->results) : nullptr;
}

void CSIdentityQueryStop(CSIdentityQueryRef query) {
  if (query) query->stopped = true;
}

CFStringRef CSIdentityGetPosixName(CSIdentityRef identity) { return identity ? identity->posixName.get() : nullptr; }
unsigned CSIdentityGetPosixID(CSIdentityRef identity) { return identity ? identity->posixID : 0; }
CSIdentityClass CSIdentityGetClass(CSIdentityRef identity) { return identity ? identity->identityClass : 0; }

namespace zplat {
// Finds the group in order of precedence: the environment variable, the first SystemGroup line
// with a value in cups-files.conf, then the built-in default. A file that cannot be opened yields
// no lines and so leads to the default.
std::string administratorGroup() {
  if (const char* group = getenv("ZT_ADMIN_GROUP"); group && *group) return group;
  const char* root = getenv("CUPS_SERVERROOT");
  std::ifstream in(std::string(root && *root ? root : ZT_CUPS_SERVERROOT) + "/cups-files.conf");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string directive, first, next;
    // The directive must be the first word of the line, in any case, so "#SystemGroup" does not
    // count.
    if (!(words >> directive >> first) || strcasecmp(directive.c_str(), "SystemGroup") != 0) continue;
    // Debian names "root lpadmin": the superuser's group holds no administrators of printing.
    while (first == "root" && words >> next) first = next;
    return first;
  }
  return ZT_DEFAULT_ADMIN_GROUP;
}
}  // namespace zplat
