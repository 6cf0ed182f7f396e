/*
 * Opens an accounting help page through the call that suits the running system, after looking the
 * bundle up again as a CFBundle by its identifier.
 */
#include "AccountingHelp.h"

#include "HelpBook.h"
#include "PPDKeywords.h"
#include "PlatformUtilities.h"

namespace ZT_PDE_PREFIX {

void ShowAccountingHelpPage(ppd_file_t* ppd, NSBundle* bundle, CFStringRef page) {
  NSString* identifier = bundle != nullptr ? bundle->bundleIdentifier() : nullptr;
  CFBundleRef helpBundle = identifier != nullptr ? CFBundleGetBundleWithIdentifier(identifier) : nullptr;
  SInt32 version = 0;
  Gestalt_ALT(gestaltSystemVersion, &version);
  // The version holds one decimal digit per hex digit: 10.5.8 reads 0x1058, 10.6 reads 0x1060.
  if (version <= 0x105F) {
    GotoHelpPage2_105(ppd, zt::ppdkw::kZTJAHelpBookName, helpBundle, page, nullptr);
  } else {
    GotoHelpPage2_106(ppd, zt::ppdkw::kZTJAHelpFolderName, helpBundle, CFSTR(kAccountingHelpFolder), page,
                      nullptr);
  }
}

}  // namespace ZT_PDE_PREFIX
