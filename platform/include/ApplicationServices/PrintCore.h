// Printing core (PM*): print settings and printers.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cups/ppd.h>

#include <string>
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
