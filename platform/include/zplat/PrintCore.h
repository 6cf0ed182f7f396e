// Host and test side of the printing core (ApplicationServices/PrintCore.h): making print
// settings and printers, and turning settings into CUPS options.
#pragma once

#include <ApplicationServices/PrintCore.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <string>
#include <utility>
#include <vector>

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
