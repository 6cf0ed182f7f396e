/*
 * Sets up what a print panel needs from its host and bundle, and gives panels shared steps for
 * loading their interface, registering help and building a summary. initWithCallback_andBundle has
 * to run first, because the later calls read the bundle, host object, PPD and string table it
 * stores. Loading an interface takes the file name from the PPD where possible, lets the caller's
 * connect judge the result, and registers the help book only on success.
 */
#include "BasicPdeInterface.h"

#include "HelpBook.h"
#include "PPDKeywords.h"
#include "PlatformUtilities.h"
#include "UtilityService.h"
#include "ZTVMTRLocalization.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(BasicPdeInterface, ZT_PDE_CLASS_NAME("BasicPdeInterface")) {}

BasicPdeInterface* BasicPdeInterface::initWithCallback_andBundle(NSObject* callback, NSBundle* bundle) {
  if (pluginBundle == nullptr) pluginBundle = bundle;
  pdePluginCallbackObject = nullptr;
  thePDEName = nullptr;
  ppd = nullptr;
  // When this cast yields null, ppd stays null too, and the panel goes on without a
  // printer-specific table.
  pdePluginCallbackObject = ns_cast<PDEPluginCallback>(callback);
  if (pdePluginCallbackObject != nullptr) ppd = pdePluginCallbackObject->ppdFile();

  localizedFileName = nullptr;
  if (ppd != nullptr) {
    if (Ref<NSString> index = CopyPPDAttribute(ppd, zt::ppdkw::kZTLocalizableFileIndex)) {
      // An index of "3" gives the table name "Localizable3".
      localizedFileName = NSString::stringWithFormat("Localizable%@", index.get());
    }
  }
  return this;
}

NSString* BasicPdeInterface::panelName() {
  // A title once found is kept, so a later change of bundle or table does not alter it; a null
  // result is looked up again on the next call.
  if (thePDEName == nullptr) {
    thePDEName = ztvmtrLocalizedStringForKey_value_table(pluginBundle, NSSTR("Custom PDE Title"), nullptr,
                                                         localizedFileName);
  }
  return thePDEName;
}

NSString* BasicPdeInterface::panelKind() {
  return pluginBundle != nullptr ? pluginBundle->bundleIdentifier() : nullptr;
}

// ---- What the panels share -------------------------------------------------------------------

PMPrintSettings BasicPdeInterface::printSettings() const {
  return pdePluginCallbackObject != nullptr ? pdePluginCallbackObject->printSettings() : nullptr;
}

CFStringEncoding BasicPdeInterface::ticketEncoding() const { return GetEncodingInfoFromPPD(ppd); }

bool BasicPdeInterface::loadInterfaceFile(const char* keyword, NSString* defaultName,
                                          const std::function<bool()>& connect, Ref<NSString>* fileName) {
  // Set before the first early return, so that the caller has a name to report even then.
  if (fileName != nullptr) *fileName = defaultName;
  if (pluginBundle == nullptr) return false;
  topLevelObjs = NSMutableArray::array();
  if (topLevelObjs == nullptr) return false;
  Ref<NSDictionary> nameTable =
      NSDictionary::dictionaryWithObjectsAndKeys({{this, NSNibOwner}, {topLevelObjs.get(), NSNibTopLevelObjects}});
  if (nameTable == nullptr) return false;

  Ref<NSString> name = interfaceFileName(keyword, defaultName);
  if (fileName != nullptr) *fileName = name;
  const bool loaded = pluginBundle->loadNibFile_externalNameTable_withZone(name, nameTable, nullptr);
  // A failed load skips connect, so connect may count on the file's objects being there.
  const bool connected = loaded && connect();
  // Loading handed over one reference for each top-level object: topLevelObjs alone keeps them.
  if (loaded) topLevelObjs->makeObjectsPerformSelector("release");
  // The extra references are gone by now, so dropping the array gives up the panel's last hold on
  // the objects through it.
  if (!connected) {
    // An interface file without the controller: nothing of it stays.
    topLevelObjs = nullptr;
    return false;
  }
  registerHelpBook();
  return true;
}

// A missing attribute falls back to defaultName silently, while a null, empty or slash-containing
// value is logged first: "PanelB" is accepted, "../PanelB" is refused.
Ref<NSString> BasicPdeInterface::interfaceFileName(const char* keyword, NSString* defaultName) const {
  const ppd_attr_t* attr = ppd != nullptr ? ppdFindAttr_ALT(ppd, keyword, nullptr) : nullptr;
  if (attr == nullptr) return defaultName;
  Ref<NSString> name = attr->value != nullptr ? NSString::stringWithUTF8String(attr->value) : nullptr;
  if (name != nullptr && name->length() > 0 && !name->containsString(NSSTR("/"))) return name;
  NSLog("%@ - %s \"%s\" is no interface file name.", className().get(), keyword,
        attr->value != nullptr ? attr->value : "");
  return defaultName;
}

void BasicPdeInterface::registerHelpBook() const {
  NSString* bundleID = pluginBundle != nullptr ? pluginBundle->bundleIdentifier() : nullptr;
  SInt32 version = 0;
  Gestalt_ALT(gestaltSystemVersion, &version);
  // The version is written in hexadecimal digits: 10.6.8 reads 0x1068 and falls inside the range,
  // 10.7 reads 0x1070 and does not.
  if (version >= 0x1060 && version <= 0x106F) UtilityService::removeHelpCacheForBundleID(bundleID);
  RegisterHelpBook(bundleID != nullptr ? CFBundleGetBundleWithIdentifier(bundleID) : nullptr);
}

BasicPdeInterface::SummaryLines::SummaryLines()
    : info_(NSMutableDictionary::dictionary()), order_(NSMutableArray::array()) {}

// Titles must differ within a summary: a repeated one replaces the earlier value, yet appears
// twice in the display order.
void BasicPdeInterface::SummaryLines::add(NSString* title, NSString* value) {
  info_->setObject_forKey(value, title);
  order_->addObject(title);
}

Ref<NSDictionary> BasicPdeInterface::SummaryLines::finish() {
  info_->setObject_forKey(order_, SUMMARY_DISPLAY_ORDER);
  return info_;
}

}  // namespace ZT_PDE_PREFIX
