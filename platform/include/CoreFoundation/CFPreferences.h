// CF preferences: values by key in domains of application, user and host.
#pragma once

#include <CoreFoundation/CFBase.h>

// Values live in XML property-list files, one per domain (application, user, host):
//   all users:    $ZT_PREFERENCES_SYSTEM_DIR (default the install's ZT_SHARED_PREFERENCES_DIR)
//   current user: $ZT_PREFERENCES_USER_DIR (default zplat::userConfigDir()), files mode 0600
// File name: <application>.plist, ".GlobalPreferences" for any application; with the current
// host in ByHost/<application>.<host name>.plist. Set values are kept in memory until
// CFPreferencesSynchronize writes them (atomically); a write the system refuses (no right to
// the all-users folder) is dropped silently and Synchronize returns false.
extern NSString* const kCFPreferencesAnyApplication;
extern NSString* const kCFPreferencesCurrentApplication;
extern NSString* const kCFPreferencesAnyHost;
extern NSString* const kCFPreferencesCurrentHost;
extern NSString* const kCFPreferencesAnyUser;
extern NSString* const kCFPreferencesCurrentUser;

Ref<NSObject> CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
// A null value removes the key.
void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID, CFStringRef userName,
                           CFStringRef hostName);
Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName, CFStringRef hostName);
Ref<NSObject> CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);  // current user, any host
