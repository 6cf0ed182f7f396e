// The printer models of the Printer Application: one per PPD file of the model folder. The PPD
// stays the description of its model (media, colour, speed, options, limits, character set,
// *ZTPSDecompMode); jobfilter reads the same file for every job.
#pragma once

#include <string>
#include <vector>

namespace zpa {

// How one PPD option is offered as an IPP attribute of ours.
enum class ValueKind {
  kKeyword,  // a pick-one option: its choices as keywords
  kInteger,  // a pick-one option whose choices are all integers ("-3" to "+3")
  kBoolean,  // the choices True and False
  kText,     // one fixed choice ("None", "Login", "Auto") or an entered text (Custom.TEXT)
  kSecret,   // as kText, for a passcode or password: never a default, never returned to a client
};

struct OptionChoice {
  std::string keyword;  // the IPP value (for kInteger its decimal form)
  std::string choice;   // the PPD choice
};

struct VendorOption {
  std::string ippName;     // zt-color-mode
  std::string ppdKeyword;  // ZTColorMode
  ValueKind kind = ValueKind::kKeyword;
  std::vector<OptionChoice> choices;  // fixed choices (for kText/kSecret the one without a text)
  std::string defaultValue;           // the PPD's default as an IPP value ("" for a text)
  size_t maxText = 0;                 // kText/kSecret: the custom parameter's longest text
  // Kept from other users: every secret, and the account IDs (a default of its own is no secret).
  bool isPrivate = false;
};

struct Model {
  std::string driverName;                        // zentro-cp5000 (the PPD's file name without .ppd)
  std::string ppdPath;                           // absolute path of the PPD
  std::string makeAndModel;                      // *NickName (else *ModelName)
  std::string deviceId;                          // *1284DeviceID
  int pagesPerMinute = 1;                        // *Throughput
  bool color = false;                            // *ColorDevice
  int resolution = 600;                          // *DefaultResolution
  std::vector<std::string> media;                // PWG names of *PageSize choices
  std::vector<std::string> mediaChoices;         // the PPD's *PageSize choices, in the same order
  std::string defaultMedia;                      // PWG name of *DefaultPageSize
  int marginLeftRight = 0, marginBottomTop = 0;  // hundredths of mm, from the default imageable area
  int jobPasswordLength = 0;                     // *cupsJobPassword: the longest job-password, 0 for none
  bool jobAccountId = false, jobAccountingUserId = false;
  std::vector<VendorOption> options;
};

// "ZTColorMode" -> "zt-color-mode", "ZTRGBImageType" -> "zt-rgb-image-type".
std::string IppNameForKeyword(const std::string& keyword);
// A PPD choice as an IPP keyword: "PrivateMailbox" -> "private-mailbox", "AdobeRGB" -> "adobe-rgb".
std::string IppKeywordForChoice(const std::string& choice);

// Reads one PPD; false with a reason when libcups cannot open it or it has no usable page size.
bool LoadModel(const std::string& ppdPath, Model& model, std::string& error);
// Every *.ppd of a folder, sorted by driver name; the reasons of the files left out in errors.
std::vector<Model> LoadModels(const std::string& folder, std::vector<std::string>& errors);

const VendorOption* FindOption(const Model& model, const std::string& ippName);

}  // namespace zpa
