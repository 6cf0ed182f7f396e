// The panels' help books: registration and opening a page, from the bundle's information
// properties and, where the PPD names them, the printer's own book or folder.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <cups/ppd.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// Registers the bundle's help book; nothing for a null bundle or one without a file reference.
void RegisterHelpBook(CFBundleRef bundle);

// Opens a page of the book named by the bundle's "CFBundleHelpBookName".
void GotoHelpPage(CFBundleRef bundle, CFStringRef pagePath, CFStringRef anchor);

// Up to system 10.5: the book is the information property named by the PPD attribute that begins
// with keyword, else the one named by the value of "CFBundleHelpBookName", else that value itself.
void GotoHelpPage2_105(ppd_file_t* ppd, const char* keyword, CFBundleRef bundle, CFStringRef page,
                       CFStringRef anchor);

// From system 10.6: the page lies in the folder named by the PPD attribute that begins with
// keyword, else in defaultFolder, inside the book named by "CFBundleHelpBookName" (not localised).
void GotoHelpPage2_106(ppd_file_t* ppd, const char* keyword, CFBundleRef bundle, CFStringRef defaultFolder,
                       CFStringRef page, CFStringRef anchor);

}  // namespace ZT_PDE_PREFIX
