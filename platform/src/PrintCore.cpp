// Print settings and printers.
#include <ApplicationServices/PrintCore.h>
#include <zplat/PrintCore.h>

#include <cups/cups.h>

// Holds print settings as an ordered list of keys with a value and a lock, and printers with their
// PPD. The status-returning functions read and change single entries. The zplat helpers build
// settings from CUPS options and turn them back into options, going through
// PMPrintSettingsSetValue and PMPrintSettingsEntries.
ZP_IMPLEMENT_CLASS(OpaquePMPrintSettings, "PMPrintSettings") {}
ZP_IMPLEMENT_CLASS(OpaquePMPrinter, "PMPrinter") {}
OpaquePMPrinter::~OpaquePMPrinter() {
  // The printer owns the PPD passed to PMPrinterCreate, so nobody else may close it.
  if (ppd) ppdClose(ppd);
}

OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, CFStringRef key, CFTypeRef* value) {
  // Cleared first, so the caller gets null with every error.
  if (value) *value = nullptr;
  if (!settings || !key || !value) return kPMInvalidParameter;
  for (const auto& e : settings->entries)
    if (e.key->isEqualToString(key)) {
      *value = e.value.get();
      return noErr;
    }
  return kPMKeyNotFound;
}

// A null value removes the entry, and removing an absent key succeeds. A locked entry can be
// neither changed nor removed here. Since a known key is updated in place, each key appears once
// and keeps its position.
OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, CFStringRef key, CFTypeRef value, Boolean locked) {
  if (!settings || !key || key->length() == 0) return kPMInvalidParameter;
  auto& list = settings->entries;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->key->isEqualToString(key)) continue;
    if (it->locked) return kPMKeyLocked;
    if (!value) {
      list.erase(it);
    } else {
      it->value = value;
      it->locked = locked;
    }
    return noErr;
  }
  if (value) list.push_back({NSString::stringWithString(key), value, locked});
  return noErr;
}

CFStringRef PMPrinterGetID(PMPrinter printer) { return printer ? printer->printerID.get() : nullptr; }

namespace zplat {

Ref<OpaquePMPrintSettings> PMPrintSettingsCreate() { return Ref<OpaquePMPrintSettings>(new OpaquePMPrintSettings()); }

// Options without a name are skipped, and a missing value becomes empty text. If a name comes
// twice, the later value wins.
Ref<OpaquePMPrintSettings> PMPrintSettingsCreateWithCUPSOptions(int numOptions, cups_option_t* options) {
  Ref<OpaquePMPrintSettings> s = PMPrintSettingsCreate();
  for (int i = 0; i < numOptions && options; ++i) {
    Ref<NSString> key = NSString::stringWithUTF8(options[i].name ? options[i].name : "");
    if (key->length() == 0) continue;
    PMPrintSettingsSetValue(s, key, NSString::stringWithUTF8(options[i].value ? options[i].value : ""), false);
  }
  return s;
}

static bool textOf(NSObject* v, std::string& out) {
  if (auto* str = dynamic_cast<NSString*>(v)) { out = str->utf8(); return true; }
  if (auto* n = dynamic_cast<NSNumber*>(v)) {
    // Booleans are tested for first, as they too are numbers but are written as words.
    out = n->isBoolean() ? (n->boolValue() ? "true" : "false") : n->stringValue()->utf8();
    return true;
  }
  return false;
}

// Keeps the order of the settings and leaves out values that are neither text nor number.
std::vector<std::pair<std::string, std::string>> PMPrintSettingsEntries(PMPrintSettings settings) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!settings) return out;
  for (const auto& e : settings->entries) {
    std::string v;
    if (textOf(e.value, v)) out.emplace_back(e.key->utf8(), v);
  }
  return out;
}

int PMPrintSettingsCopyCUPSOptions(PMPrintSettings settings, int numOptions, cups_option_t** options) {
  // cupsAddOption may move the array and returns the new count, so both are carried from one call
  // to the next. An option of the same name is replaced.
  for (const auto& [k, v] : PMPrintSettingsEntries(settings)) numOptions = cupsAddOption(k.c_str(), v.c_str(), numOptions, options);
  return numOptions;
}

Ref<OpaquePMPrinter> PMPrinterCreate(NSString* printerID, ppd_file_t* ppd, const std::string& ppdPath) {
  Ref<OpaquePMPrinter> p(new OpaquePMPrinter());
  p->printerID = printerID ? NSString::stringWithString(printerID) : nullptr;
  p->ppd = ppd;
  p->ppdPath = ppdPath;
  return p;
}

}  // namespace zplat
