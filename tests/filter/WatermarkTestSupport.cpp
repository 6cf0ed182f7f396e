/*
 * Builds a watermark settings record with known values and turns such a record into the job option
 * string that carries the same settings. The string grows by appending: texts and numbers alike
 * end up in AddOption, which takes care of separator, key prefix and quoting. Text fields are
 * fixed-size arrays that may lack a terminator, so both filling and reading them are bounded by
 * the field size.
 */
#include "WatermarkTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PrintSettingsKeys.h"

namespace zt::test {

void SetText(char (&field)[kWatermarkTextSize], const std::string& text) {
  // Zeroing first pads a shorter text with null bytes, so nothing of an earlier, longer text
  // remains behind it.
  memset(field, 0, sizeof field);
  memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

PsOptionWatermark ExampleSettings() {
  // Fields not set below stay zero, among them the three colour components and both offsets.
  PsOptionWatermark w = {};
  SetText(w.WMARKNameTicket, "Draft");
  SetText(w.WMARKTextTicket, "(DRAFT)");
  SetText(w.WMARKFontTicket, "Helvetica-Bold");
  w.WMARKFontSizeTicket = 48;
  w.WMARKDensityTicket = 30;
  w.WMARKAngleTicket = 45;
  w.WMARKWidthTicket = 300;
  w.WMARKHeightTicket = 60;
  w.WMARKOrientationTicket = 1;
  w.WMARKPaperWidthTicket = 612;
  w.WMARKPaperHeightTicket = 792;
  return w;
}

namespace {

void AddOption(std::string& options, const char* key, const std::string& value) {
  if (!options.empty()) options += ' ';
  options += zt::key::kWatermarkSettingsPrefix;
  options += key;
  options += "=\"";
  for (char c : value) {
    // A backslash goes before quotes and backslashes so that they cannot end the quoted value
    // early: a"b is written as a\"b.
    if (c == '"' || c == '\'' || c == '\\') options += '\\';
    options += c;
  }
  options += '"';
}

void AddText(std::string& options, const char* key, const char (&field)[kWatermarkTextSize]) {
  const std::string value(field, strnlen(field, sizeof field));
  if (!value.empty()) AddOption(options, key, value);
}

void AddNumber(std::string& options, const char* key, double value, const char* format) {
  char text[64];
  // Integers arrive here as doubles, and "%.0f" prints them without a decimal point: 48 gives 48.
  snprintf(text, sizeof text, format, value);
  AddOption(options, key, text);
}

}  // namespace

std::string WatermarkOptions(const PsOptionWatermark& w) {
  std::string options;
  AddOption(options, "WaterMarkVersion", "1");
  AddText(options, "WMARKNameTicket", w.WMARKNameTicket);
  AddText(options, "WMARKTextTicket", w.WMARKTextTicket);
  AddText(options, "WMARKFontTicket", w.WMARKFontTicket);
  const struct {
    const char* key;
    int value;
  } integers[] = {{"WMARKOnlyFirstTicket", w.WMARKOnlyFirstTicket},
                  {"WMARKOrientationTicket", w.WMARKOrientationTicket},
                  {"WMARKPaperHeightTicket", w.WMARKPaperHeightTicket},
                  {"WMARKPaperWidthTicket", w.WMARKPaperWidthTicket},
                  {"WMARKTypeTicket", w.WMARKTypeTicket},
                  {"WMARKFontSizeTicket", w.WMARKFontSizeTicket},
                  {"WMARKAngleTicket", w.WMARKAngleTicket},
                  {"WMARKDensityTicket", w.WMARKDensityTicket}};
  // Numbers are written even when they are zero, unlike empty texts.
  for (const auto& i : integers) AddNumber(options, i.key, i.value, "%.0f");
  const struct {
    const char* key;
    float value;
  } floats[] = {{"WMARKColorRTicket", w.WMARKColorRTicket}, {"WMARKColorGTicket", w.WMARKColorGTicket},
                {"WMARKColorBTicket", w.WMARKColorBTicket}, {"WMARKWidthTicket", w.WMARKWidthTicket},
                {"WMARKHeightTicket", w.WMARKHeightTicket}, {"WMARKhOffsetTicket", w.WMARKhOffsetTicket},
                {"WMARKvOffsetTicket", w.WMARKvOffsetTicket}};
  // Nine significant digits bring every float back unchanged.
  for (const auto& f : floats) AddNumber(options, f.key, f.value, "%.9g");
  return options;
}

}  // namespace zt::test
