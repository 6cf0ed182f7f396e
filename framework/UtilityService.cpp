/*
 * Answers questions about the user and the process, repairs the help cache and turns UTF-16
 * buffers into strings. The administrator test runs two identity queries in a row, the first to
 * find the group and the second to list its members. The cache repair reads a property list, edits
 * it in memory and writes it back only when an entry has been removed. Apart from the remembered
 * sandbox answer, no state is kept between calls.
 */
#include "UtilityService.h"

#include <ApplicationServices/ApplicationServices.h>
#include <zplat/Help.h>
#include <zplat/Identity.h>
#include <CoreFoundation/CoreFoundation.h>
#include <sys/stat.h>
#include <zplat/PropertyList.h>

#include "PlatformUtilities.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(UtilityService, ZT_PDE_CLASS_NAME("UtilityService")) {}

namespace {

// Stops a query on every way out of the scope.
class QueryStopper {
 public:
  explicit QueryStopper(CSIdentityQueryRef query) : query_(query) {}
  ~QueryStopper() {
    if (query_ != nullptr) CSIdentityQueryStop(query_);
  }
  // A copy would stop the same query a second time when it went out of scope.
  QueryStopper(const QueryStopper&) = delete;
  QueryStopper& operator=(const QueryStopper&) = delete;

 private:
  CSIdentityQueryRef query_;
};

// The help book's URL of a cache entry ("RegisteredBooks" -> identifier -> [ { url } ]), or nil.
NSString* RegisteredBookURL(NSObject* entry) {
  NSArray* registrations = ns_cast<NSArray>(entry);
  if (registrations == nullptr) return nullptr;
  NSDictionary* first = ns_cast<NSDictionary>(registrations->firstObject());
  return first ? ns_cast<NSString>(first->objectForKey("url")) : nullptr;
}

// Whether only the owner may read the file: keep it that way when it is rewritten.
bool IsPrivateFile(NSString* path) {
  struct stat info {};
  // A file that cannot be examined counts as not private.
  return stat(path->UTF8String(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) == 0;
}

}  // namespace

bool UtilityService::checkIfAdminUser(NSString* userName) {
  if (userName == nullptr) return false;
  CSIdentityAuthorityRef authority = CSGetLocalIdentityAuthority();
  if (authority == nullptr) return false;

  Ref<OpaqueCSIdentityQuery> groupQuery = CSIdentityQueryCreateForName(
      kCFAllocatorDefault, NSString::stringWithUTF8(zplat::administratorGroup()), kCSIdentityQueryStringEquals, kCSIdentityClassGroup, authority);
  if (groupQuery == nullptr) {
    NSLog("UtilityService - CSIdentityQueryCreateForName failed.");
    return false;
  }
  Ref<NSArray> groups;
  {
    // The inner scope stops the group query as soon as its results are copied, before the
    // membership query begins. The array outlives the scope because it is declared outside.
    QueryStopper stop(groupQuery);
    if (!CSIdentityQueryExecute(groupQuery, 0, nullptr)) {
      NSLog("UtilityService - CSIdentityQueryExecute failed.");
      return false;
    }
    groups = CSIdentityQueryCopyResults(groupQuery);
  }
  if (groups == nullptr) {
    NSLog("UtilityService - CSIdentityQueryCopyResults failed.");
    return false;
  }
  CSIdentityRef group = ns_cast<OpaqueCSIdentity>(groups->firstObject());
  if (group == nullptr) return false;

  Ref<OpaqueCSIdentityQuery> memberQuery = CSIdentityCreateGroupMembershipQuery(kCFAllocatorDefault, group);
  if (memberQuery == nullptr) {
    NSLog("UtilityService - CSIdentityCreateGroupMembershipQuery failed.");
    return false;
  }
  // Declared after memberQuery and so destroyed before it: the query is stopped while the
  // reference still holds it, also on the early returns below.
  QueryStopper stop(memberQuery);
  if (!CSIdentityQueryExecute(memberQuery, 0, nullptr)) return false;
  Ref<NSArray> members = CSIdentityQueryCopyResults(memberQuery);
  if (members == nullptr) return false;
  for (NSObject* object : *members) {
    CSIdentityRef member = ns_cast<OpaqueCSIdentity>(object);
    NSString* name = member ? CSIdentityGetPosixName(member) : nullptr;
    // The comparison is with the POSIX short name, so a user's full name does not match. Members
    // without a short name are passed over.
    if (name != nullptr && name->length() > 0 && name->isEqualToString(userName)) return true;
  }
  return false;
}

void UtilityService::removeHelpCacheForBundleID(NSString* bundleID) {
  Ref<NSString> path = NSString::stringWithUTF8(zplat::helpCachePath());
  if (bundleID == nullptr || path == nullptr || path->length() == 0 || !NSFileManager::defaultManager()->fileExistsAtPath(path)) return;

  Ref<NSObject> plist = zplat::readPropertyListFile(path->utf8(), true);
  // The root and the book table are edited in place, so both have to be mutable; if either cast
  // yields null, the file is left alone.
  NSMutableDictionary* root = ns_cast<NSMutableDictionary>(plist);
  NSMutableDictionary* books = root ? ns_cast<NSMutableDictionary>(root->objectForKey("RegisteredBooks")) : nullptr;
  if (books == nullptr) return;

  Ref<NSArray> keys = books->allKeys();
  for (NSObject* key : *keys) {
    NSString* name = ns_cast<NSString>(key);
    if (name == nullptr || !name->isEqualToString(bundleID)) continue;

    NSString* url = RegisteredBookURL(books->objectForKey(name));
    // Only a registration whose URL points into a localised .lproj folder is dropped. With any
    // other URL the method ends here and the file is not rewritten.
    if (url == nullptr || !url->containsString(NSSTR(".lproj"))) return;
    books->removeObjectForKey(name);
    if (NSMutableArray* order = ns_cast<NSMutableArray>(root->objectForKey("RegistrationOrder"))) {
      // The identifier is kept in two places, and its entry in the order list has to go along with
      // the book. It may be absent there, hence the test for NSNotFound.
      const NSUInteger index = order->indexOfObject(bundleID);
      if (index != static_cast<NSUInteger>(NSNotFound)) order->removeObjectAtIndex(index);
    }
    // A failed check is only logged; what prevents a write is the null test on the serialised data
    // below.
    if (!NSPropertyListSerialization::propertyList_isValidForFormat(root, NSPropertyListXMLFormat_v1_0)) {
      NSLog("Illegal Property List.");
    }
    Ref<NSData> xml = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        root, NSPropertyListXMLFormat_v1_0, 0, nullptr);
    // IsPrivateFile is evaluated before the call starts, so it sees the permissions of the old
    // file and not those of its replacement.
    if (xml != nullptr) xml->writeToFile(path->utf8(), true, IsPrivateFile(path));
    return;
  }
}

int UtilityService::isSandboxed() {
  static int sandboxed = -1;
  if (sandboxed == -1) {
    NSString* home = NSHomeDirectory();
    // A sandboxed process has its home inside Library/Containers, so the path itself gives the
    // answer. It is worked out once and then kept for the life of the process.
    sandboxed = home != nullptr && home->containsString(NSSTR("Containers")) ? 1 : 0;
  }
  return sandboxed;
}

Ref<NSString> UtilityService::stringFromUnicodeBuf_ofLength(const unichar* buffer, NSInteger lengthInBytes) {
  if (buffer == nullptr || lengthInBytes <= 0) return nullptr;
  const int units = unicharLength(buffer, lengthInBytes);
  // Covers both an empty text (0) and a buffer without a zero unit (-1), so an unterminated buffer
  // gives nil and not its whole contents.
  if (units <= 0) return nullptr;
  // The terminator is left out: the six bytes 41 00 42 00 00 00 give 2 units, so 4 bytes are read
  // as "AB". The byte order is fixed as little-endian, and the last argument says that no byte
  // order mark is expected.
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(buffer),
                                 static_cast<CFIndex>(units) * 2, kCFStringEncodingUTF16LE, false);
}

}  // namespace ZT_PDE_PREFIX
