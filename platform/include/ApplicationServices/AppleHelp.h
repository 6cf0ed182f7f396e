// Apple Help (AH*): help books and their pages.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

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
