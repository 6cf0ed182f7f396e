// The accounting panel's help pages: the page of the view and those of the two settings dialogs.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <cups/ppd.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// The folder of the help book that holds the pages, unless the PPD names another.
inline constexpr char kAccountingHelpFolder[] = "ZentroJobAccountHelp";

// Opens a page of the bundle's help book: up to 10.5 the book that the PPD's ZTJAHelpBookName or the
// bundle names, from 10.6 on the page inside the PPD's ZTJAHelpFolderName or the default folder.
void ShowAccountingHelpPage(ppd_file_t* ppd, NSBundle* bundle, CFStringRef page);

}  // namespace ZT_PDE_PREFIX
