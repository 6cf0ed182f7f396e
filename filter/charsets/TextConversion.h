// The boundary between the filter and its text-conversion module (jobfilter-charsets.so), which
// holds all of the filter's ICU work: strict UTF-8 decoding, NFKC, UTF-16 counting and the
// conversion into the printer's character set. The filter loads the module only for a job that
// converts a text, so that a plain job maps no ICU at all. Both sides are built from this header;
// kTextConversionAbi changes whenever the table does.
#pragma once

#include "EncodingTables.h"

// Where the module's debug-log lines go. With line null the log is closed: the conversions then
// make no dump at all.
struct TextConversionLog {
  const void* context;
  void (*line)(const void* context, const char* text);
};

// The module's functions. Neither lets an exception out, and out (outSize bytes with the NUL) is
// cleared by the caller first and holds nothing partial afterwards.
struct TextConversionModule {
  int abi;
  // Character mode: in is decoded, normalised to NFKC and cut to limit UTF-16 units (only with
  // forceMakeData, else dropped when longer) into out as UTF-8. False means "continue in byte
  // mode" (in is not UTF-8, or nothing is left of it).
  bool (*convertCharMode)(const char* in, char* out, int outSize, int limit, bool forceMakeData, bool hidden,
                          const TextConversionLog* log);
  // Byte mode: in, normalised, converted into charset (strictly: a character the set lacks fails
  // the text) and, when it takes more than limit bytes, dropped or with forceMakeData cut to the
  // whole characters that fit.
  void (*convertByteMode)(const char* in, char* out, int outSize, int limit, bool forceMakeData,
                          const char* charset, zt::enc::Converter converter, bool hidden,
                          const TextConversionLog* log);
};

inline constexpr int kTextConversionAbi = 1;

// The module's one exported symbol, looked up by name.
inline constexpr char kTextConversionEntry[] = "jobfilter_text_conversion";
extern "C" const TextConversionModule* jobfilter_text_conversion();
