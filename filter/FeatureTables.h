// The decomposition path's tables: the feature rows (keyword and choice -> one PJL line, the
// colour density rows made by a generator at compile time), the colour-processing and screen
// tables, and the slots in which the scan keeps the choices those tables are read with.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "FilterStreams.h"

// ---- Feature table: keyword (with its asterisk) and choice -> complete PJL line ----

struct FeatureCommandRow {
  const char* keyword;
  const char* choice;
  const char* command;
};

inline constexpr int kFeatureCommandCount = 127;
// Searched in order, first match wins.
extern const std::array<FeatureCommandRow, kFeatureCommandCount> FeaturePPDKeyNameandMarkedValuetoPJLCommand;

// The command of the first row whose keyword and choice both equal the arguments, or null.
const char* GetThePJLCommandfromKeywordsandMarkedValue(const char* keyword, const char* choice);
// The same for a keyword and a choice cut out of a line.
const char* FindFeatureCommand(std::string_view keyword, std::string_view choice);

// ---- Colour-processing attributes ----

enum ImageOptionSlot : int {
  kColorMode = 0,
  kImageType = 1,
  kRGBProfile = 2,
  kRGBCorrection = 3,
  kScreen = 4,
  kImageOptionsCount = 5,
};

// A slot holds at most this many bytes of a choice, terminator included.
inline constexpr size_t kImageOptionSize = 20;

// Attribute names, ended by a null entry for outputXPJLCommandFromArray.
extern const char* const CPRCommand[];
extern const char* const TRCSCRCommand[];

// Writes the CPRCommand and TRCSCRCommand attributes that the final slot values call for.
void OutputColorProcessingAttributes(const FilterStreams& streams,
                                     const char (&slots)[kImageOptionsCount][kImageOptionSize]);

// The slot that keeps the choice of a feature whose keyword contains a slot's keyword (the first
// such slot), or null.
const ImageOptionSlot* SlotForFeature(std::string_view keyword);
