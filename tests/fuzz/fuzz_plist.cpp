// Fuzz target "plist": the platform's property-list, string-table and interface-file readers.
//
// Input: an operation byte, then the file's bytes.
//   op % 4 == 0  property-list data in memory, immutable and mutable; what parses must write out as
//                XML and that XML must parse again.
//   op % 4 == 1  the same bytes as a file through the bounded file reader.
//   op % 4 == 2  the bytes as a bundle's string table: every string the table holds is what the
//                bundle gives for its key.
//   op % 4 == 3  the bytes as an interface file, loaded with the platform's classes; the top-level
//                objects are given up again.
#include <Foundation/Foundation.h>
#include <zplat/Bundle.h>
#include <zplat/Log.h>
#include <zplat/Nib.h>
#include <zplat/PropertyList.h>

#include <cstdint>
#include <string>

#include "FuzzSupport.h"

using namespace zt::fuzz;

namespace {

const char kInfo[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.zentro.fuzz.Tables</string>
<key>CFBundleDevelopmentRegion</key><string>English</string>
</dict></plist>)";

Ref<NSObject> Parse(const std::string& bytes, NSPropertyListMutabilityOptions options) {
  return NSPropertyListSerialization::propertyListWithData_options_format_error(
      NSData::dataWithBytes_length(bytes.data(), bytes.size()), options, nullptr, nullptr);
}

void CheckRoundTrip(NSObject* plist, const std::string& input) {
  Ref<NSData> xml = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
      plist, NSPropertyListXMLFormat_v1_0, 0, nullptr);
  if (!xml) Violation("a parsed property list cannot be written", Escaped(input));
  std::string text(static_cast<const char*>(xml->bytes()), xml->length());
  if (!Parse(text, NSPropertyListImmutable)) Violation("written XML does not parse again", Escaped(text));
}

NSBundle* TableBundle(std::string& tablePath) {
  static std::string root;
  static NSBundle* bundle = nullptr;
  if (!bundle) {
    root = FreshDir("Tables.bundle");
    std::system(("mkdir -p '" + root + "/Contents/Resources/English.lproj'").c_str());
    WriteFile(root + "/Contents/Info.plist", kInfo);
    bundle = NSBundle::bundleWithPath(NSString::stringWithUTF8(root));
    if (!bundle) Violation("the string-table bundle cannot be opened");
  }
  tablePath = root + "/Contents/Resources/English.lproj/Localizable.strings";
  return bundle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (zplat::setLogHandler([](const std::string&) {}), true);
  (void)quiet;
  InputBytes in(data, size);
  uint8_t op = in.byte();
  std::string bytes = in.rest();
  switch (op % 4) {
    case 0: {
      Ref<NSObject> a = Parse(bytes, NSPropertyListImmutable);
      Ref<NSObject> b = Parse(bytes, NSPropertyListMutableContainers);
      if (!a != !b) Violation("mutability changes whether a list parses", Escaped(bytes));
      if (a) CheckRoundTrip(a, bytes);
      break;
    }
    case 1: {
      std::string path = ScratchDir() + "/list.plist";
      WriteFile(path, bytes);
      zplat::FileRead how;
      Ref<NSObject> plist = zplat::readPropertyListFile(path, true, &how);
      if (!plist != (how != zplat::FileRead::Read)) Violation("the reader's result and its account differ");
      if (plist) CheckRoundTrip(plist, bytes);
      break;
    }
    case 2: {
      std::string path;
      NSBundle* bundle = TableBundle(path);
      WriteFile(path, bytes);
      zplat::resetLocalizationCaches();
      Ref<NSObject> plist = zplat::readPropertyListFile(path, false);
      auto* table = ns_cast<NSDictionary>(plist);
      if (!table) break;
      for (const auto& [key, value] : table->entries()) {
        auto* text = ns_cast<NSString>(value);
        if (!text) continue;
        Ref<NSString> got = bundle->localizedStringForKey_value_table(key, nullptr, nullptr);
        if (!got || !got->isEqualToString(text)) Violation("the bundle gives another text for a key", Escaped(bytes));
      }
      break;
    }
    case 3: {
      std::string path = ScratchDir() + "/Panel.nib";
      WriteFile(path, bytes);
      Ref<NSObject> owner(new NSObject());
      Ref<NSMutableArray> tops = NSMutableArray::array();
      Ref<NSMutableDictionary> names = NSMutableDictionary::dictionary();
      names->setObject_forKey(owner, NSNibOwner);
      names->setObject_forKey(tops, NSNibTopLevelObjects);
      zplat::loadNib(path, names, nullptr);
      tops->makeObjectsPerformSelector("release");  // the owner's references
      break;
    }
  }
  return 0;
}
