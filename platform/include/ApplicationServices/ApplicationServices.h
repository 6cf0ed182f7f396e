// Printing core (PM*): print settings and printers. Apple Help (AH*) and identity services
// (CSIdentity*) follow in their own sections.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <functional>

#include <string>
#include <utility>
#include <vector>

// ---- Print settings ----------------------------------------------------------------------
// An ordered key -> value store: a key keeps the place where it was first set.
class OpaquePMPrintSettings : public NSObject {
  ZP_CLASS(OpaquePMPrintSettings, NSObject)
  struct Entry {
    Ref<NSString> key;
    Ref<NSObject> value;
    bool locked = false;
  };
  std::vector<Entry> entries;
};
typedef OpaquePMPrintSettings* PMPrintSettings;

inline constexpr OSStatus kPMInvalidParameter = paramErr;
inline constexpr OSStatus kPMKeyNotFound = -30899;  // our own code: no value under the key
inline constexpr OSStatus kPMKeyLocked = -30898;    // our own code: the value is locked

// *value borrows the stored value (null and kPMKeyNotFound when absent).
OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, CFStringRef key, CFTypeRef* value);
// Stores value (a null value removes the key). A locked value cannot be replaced.
OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, CFStringRef key, CFTypeRef value, Boolean locked);

// ---- Printers ----------------------------------------------------------------------------
class OpaquePMPrinter : public NSObject {
  ZP_CLASS(OpaquePMPrinter, NSObject)
  Ref<NSString> printerID;  // CUPS queue name, or the name given with a PPD file
  std::string ppdPath;
  ppd_file_t* ppd = nullptr;  // owned: closed with the printer
  ~OpaquePMPrinter() override;
};
typedef OpaquePMPrinter* PMPrinter;

CFStringRef PMPrinterGetID(PMPrinter printer);  // borrowed; null for a null printer

namespace zplat {
Ref<OpaquePMPrintSettings> PMPrintSettingsCreate();
// Each option in array order, values as strings.
Ref<OpaquePMPrintSettings> PMPrintSettingsCreateWithCUPSOptions(int numOptions, cups_option_t* options);
// Adds every setting whose value is a string or number (booleans "true"/"false") to *options
// with cupsAddOption; returns the new count. The caller frees with cupsFreeOptions.
int PMPrintSettingsCopyCUPSOptions(PMPrintSettings settings, int numOptions, cups_option_t** options);
// name=value pairs in the order set (values as the CUPS options would carry them).
std::vector<std::pair<std::string, std::string>> PMPrintSettingsEntries(PMPrintSettings settings);
// A printer with its identifier; takes ownership of ppd (may be null).
Ref<OpaquePMPrinter> PMPrinterCreate(NSString* printerID, ppd_file_t* ppd, const std::string& ppdPath);
}  // namespace zplat

// ---- Apple Help --------------------------------------------------------------------------
// A help book is the folder named by the bundle's CFBundleHelpBookFolder (language folder
// first), titled by CFBundleHelpBookName. Registration records it in the process and in the
// user's help cache (zplat::helpCachePath()):
//   RegisteredBooks = { <bundle id> = ( { name = <book>; url = "file://<folder>/"; } ) }
//   RegistrationOrder = ( <bundle id>, ... )
inline constexpr OSStatus kAHInternalErr = -10790;
inline constexpr OSStatus kAHInternetConfigPrefErr = -10791;
OSStatus AHRegisterHelpBook(const FSRef* appBundleRef);
// Opens <book folder>/<path> (a page that leaves the book folder is refused): reports it
// (zplat::setHelpHandler; default "Help: <file>[#anchor]" on standard error) and starts the
// desktop opener ($ZT_HELP_OPENER, else xdg-open when a display is there; empty: none).
OSStatus AHGotoPage(CFStringRef bookname, CFStringRef path, CFStringRef anchor);

namespace zplat {
void setHelpHandler(std::function<void(const std::string& file, const std::string& anchor)> handler);
std::string helpCachePath();  // help-cache.plist in the user's settings folder (userConfigDir)
}  // namespace zplat

// ---- Identity services -------------------------------------------------------------------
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

namespace zplat {
// Test hook: the named call ("CSGetLocalIdentityAuthority", "CSIdentityQueryCreateForName",
// "CSIdentityQueryExecute", "CSIdentityQueryCopyResults", "CSIdentityCreateGroupMembershipQuery")
// fails from now on; an empty name ends that. The environment variable ZT_CSIDENTITY_FAIL
// does the same for a whole process.
void setIdentityFailure(const std::string& callName);
// The group whose members administer printing on this computer: $ZT_ADMIN_GROUP when set, else
// the first group of CUPS's SystemGroup (cups-files.conf in $CUPS_SERVERROOT, else in CUPS's
// configuration folder), else the build's default (ZT_DEFAULT_ADMIN_GROUP).
std::string administratorGroup();
}  // namespace zplat
