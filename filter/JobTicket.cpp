// Reading the job ticket from the job options into the three ticket records.
#include "JobTicket.h"

#include <strings.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FilterState.h"
#include "FilterStreams.h"
#include "FindRow.h"
#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"
#include "PrinterEncoding.h"
#include "SlashDecimal.h"
#include "TicketTables.h"
#include "Watermark.h"

namespace {

// Copies text into area (size bytes), cut to what fits with the terminator; a cut never splits a
// UTF-8 sequence, so that the kept part stays convertible.
void CopyCutText(char* area, size_t size, const char* text) {
  size_t len = strnlen(text, size);
  if (len == size) {
    len = size - 1;
    while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) --len;
  }
  memcpy(area, text, len);
  area[len] = '\0';
}

// Converted texts with a cut of their own when they do not fit their field (first match wins);
// the others are cut to the field's bytes.
struct FieldFitRow {
  const char* key;
  void (*fill)(const FilterStreams& streams, const char* text, char* field, int fieldSize, ppd_file_t* ppd,
               int numOptions, cups_option_t* options);
};

// The watermark text; a watermark is named when its name (read before the text) is not empty.
void FillWatermarkText(const FilterStreams& streams, const char* text, char* field, int fieldSize,
                       ppd_file_t* ppd, int numOptions, cups_option_t* options) {
  const char* name = cupsGetOption(zt::key::kWMARKNameTicket, numOptions, options);
  FillWatermarkTextField(streams, text, field, fieldSize, ppd, name != nullptr && name[0] != '\0');
}

constexpr FieldFitRow kFieldFits[] = {
    {zt::key::kWMARKTextTicket, FillWatermarkText},
};

const FieldFitRow* FieldFitFor(const char* key) { return zt::FindRow(kFieldFits, &FieldFitRow::key, key); }

// A row's value as the logs may show it.
const char* Shown(const char* key, bool isBase64, const char* text) {
  return isBase64 || IsPasswordTicketKey(key) ? kHiddenLogText : text;
}

// Logs the options and runs the rows in order. With stopAtFailure the first reader that fails ends
// the reading with 0; otherwise every row is read and 0 tells that one failed.
int ReadTicket(const FilterStreams& streams, JobRecords& records, const char* heading,
               const TicketDataRow* rows, int rowCount, const char* versionKey, bool stopAtFailure,
               const JobOptions& job, ppd_file_t* ppd) {
  cups_option_t* options = job.options();
  const int numOptions = job.count();
  LogLine(streams, "%s", heading);
  LogLine(streams, "LOG: num_options = %d", numOptions);
  for (int i = 0; i < numOptions; ++i) {
    LogLine(streams, "LOG: options%d.name = %s", i, options[i].name);
    LogLine(streams, "LOG: options%d.value = %s", i, Shown(options[i].name, false, options[i].value));
  }
  int result = 1;
  for (int i = 0; i < rowCount; ++i) {
    const TicketDataRow& row = rows[i];
    if (row.reader(streams, row.key, numOptions, options, reinterpret_cast<char*>(&records) + row.dest,
                   row.destSize, row.limit, row.forceMakeData, ppd, versionKey, row.isBase64) != 1) {
      result = 0;
      if (stopAtFailure) break;
    }
  }
  return result;
}

}  // namespace

int LeadingInt(const char* text, const char* end) {
  const char* p = text;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long long value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int LeadingInt(const char* text) { return LeadingInt(text, text + strlen(text)); }

void AppendOptionValue(std::string& out, const char* value) {
  if (*value != '\0' && strpbrk(value, " \t\n\r\f\v\"'\\{") == nullptr) {
    out += value;
    return;
  }
  out += '"';
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  out += '"';
}

bool IsPasswordTicketKey(const char* key) {
  if (key == nullptr) return false;
  // cupsGetOption finds a key whatever the case of its letters, so the same spellings are secret.
  for (const char* secret : kPasswordTicketKeys) {
    if (strcasecmp(key, secret) == 0) return true;
  }
  return false;
}

std::string OptionsTextForLog(const char* options) {
  if (options == nullptr) return "(null)";
  cups_option_t* parsed = nullptr;
  const int count = cupsParseOptions(options, 0, &parsed);
  bool secret = false;
  for (int i = 0; i < count && !secret; ++i) secret = IsPasswordTicketKey(parsed[i].name);
  std::string text;
  if (!secret) {
    text = options;
  } else {
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += parsed[i].name;
      text += '=';
      AppendOptionValue(text, IsPasswordTicketKey(parsed[i].name) ? kHiddenLogText : parsed[i].value);
    }
  }
  cupsFreeOptions(count, parsed);
  return text;
}

int GetPDEVersion(const FilterStreams& streams, int numOptions, cups_option_t* options,
                  const char* versionKey) {
  const char* value = cupsGetOption(versionKey, numOptions, options);
  const int version = value != nullptr ? LeadingInt(value) : 0;
  LogLine(streams, "LOG: GetPDEVersion Get %s version = %d", versionKey, version);
  return version;
}

void numstrtochar(const FilterStreams& streams, char* text, int size) {
  if (text == nullptr || size <= 0) return;
  if (text[0] != '/') {
    ErrLine(streams, "ERR: numstrtochar char does not start / charactor");
    return;
  }
  const size_t end = strnlen(text, static_cast<size_t>(size));
  LogLine(streams, "LOG: numstrtochar source char = %.*s", static_cast<int>(end), text);
  // Element k starts at index k+1 or later and is read before output byte k goes to index k and
  // its NUL to k+1, so the output never overtakes the input.
  size_t at = 1;
  size_t out = 0;
  while (at < end) {
    size_t stop = at;
    while (stop < end && text[stop] != '/') ++stop;
    // Read within the element: a text that fills its buffer has no NUL to stop a reader.
    const int value = LeadingInt(text + at, text + stop);
    LogLine(streams, "LOG: numstrtochar char = %.*s", static_cast<int>(stop - at), text + at);
    LogLine(streams, "LOG: numstrtochar atoi val = %d", value);
    text[out] =
        static_cast<char>(zt::slashdecimal::ByteOf(value, zt::slashdecimal::LargePiece::kLowByteUpTo256));
    text[out + 1] = '\0';
    ++out;
    at = stop + 1;
  }
  LogLine(streams, "LOG: numstrtochar dest char = %.*s",
          static_cast<int>(strnlen(text, static_cast<size_t>(size))), text);
}

int GetTicketInteger(const FilterStreams& streams, const char* key, int numOptions, cups_option_t* options,
                     void* dest, int /*destSize*/, int /*limit*/, bool /*forceMakeData*/, ppd_file_t* /*ppd*/,
                     const char* /*versionKey*/, bool /*isBase64*/) {
  int32_t* field = static_cast<int32_t*>(dest);
  const char* value = cupsGetOption(key, numOptions, options);
  if (value == nullptr) {
    *field = 0;
    LogLine(streams, "LOG(error): %s ticketDataPtr = NULL in GetTicketInteger", key);
    ErrLine(streams, "ERR: %s ticketDataPtr = NULL in GetTicketInteger", key);
    return 0;
  }
  *field = LeadingInt(value);
  LogLine(streams, "LOG: %s ticketData = %s in GetTicketInteger", key, value);
  return 1;
}

int GetTicketFloat(const FilterStreams& /*streams*/, const char* key, int numOptions, cups_option_t* options,
                   void* dest, int /*destSize*/, int /*limit*/, bool /*forceMakeData*/, ppd_file_t* /*ppd*/,
                   const char* /*versionKey*/, bool /*isBase64*/) {
  float* field = static_cast<float*>(dest);
  const char* value = cupsGetOption(key, numOptions, options);
  if (value == nullptr) {
    *field = -1.0f;
    return 0;
  }
  // strtof rather than a narrowed atof: out-of-range numbers become infinities, never undefined.
  *field = strtof(value, nullptr);
  return 1;
}

int GetTicketString(const FilterStreams& streams, const char* key, int numOptions, cups_option_t* options,
                    void* dest, int destSize, int limit, bool /*forceMakeData*/, ppd_file_t* /*ppd*/,
                    const char* /*versionKey*/, bool isBase64) {
  char* field = static_cast<char*>(dest);
  const char* value = cupsGetOption(key, numOptions, options);
  if (value == nullptr) {
    LogLine(streams, "LOG(error): %s ticketDataPtr = NULL in GetTicketString", key);
    ErrLine(streams, "ERR: %s ticketDataPtr = NULL in GetTicketString", key);
    return 0;
  }
  memset(field, 0, static_cast<size_t>(destSize));
  const size_t keep = strnlen(value, static_cast<size_t>(limit < destSize - 1 ? limit : destSize - 1));
  memcpy(field, value, keep);
  LogLine(streams, "LOG: %s ticketData = %s in GetTicketString", key, Shown(key, isBase64, field));
  return 1;
}

int GetTicketStringConvertedToPrtLang(const FilterStreams& streams, const char* key, int numOptions,
                                      cups_option_t* options, void* dest, int destSize, int limit,
                                      bool forceMakeData, ppd_file_t* ppd, const char* versionKey,
                                      bool isBase64) {
  char* field = static_cast<char*>(dest);
  const char* value = cupsGetOption(key, numOptions, options);
  if (value == nullptr) {
    LogLine(streams, "LOG(error): %s ticketDataPtr = NULL in GetTicketStringConvertedToPrtLangt", key);
    ErrLine(streams, "ERR: %s ticketDataPtr = NULL in GetTicketStringConvertedToPrtLangt", key);
    return 1;
  }
  LogLine(streams, "LOG: %s ticketData(UTF-8) = %s in GetTicketStringConvertedToPrtLangt", key,
          Shown(key, isBase64, value));
  char work[kTicketWorkSize];
  CopyCutText(work, sizeof work, value);
  // A scrambled password is Base64, which may begin with "/" but is never slash-decimal.
  if (GetPDEVersion(streams, numOptions, options, versionKey) > zt::key::kPlainTextVersionMax && !isBase64) {
    const bool slashDecimal = work[0] == '/';
    numstrtochar(streams, work, sizeof work);
    // The decoded bytes are in the set the panels wrote them in, not necessarily UTF-8.
    if (slashDecimal) TicketBytesToUTF8(streams, ppd, work, sizeof work);
  }
  LogLine(streams, "LOG: ticketData(UTF-8 converted) = %s ", Shown(key, isBase64, work));

  // Converted in a work area of its own and then cut to the field: a conversion straight into a
  // field smaller than the row's limit (the watermark texts) would drop a text that should be cut.
  char converted[kTicketWorkSize];
  ConvertToPrinterLanguageStr(streams, key, work, converted, sizeof converted, limit, ppd, forceMakeData,
                              isBase64);
  memset(field, 0, static_cast<size_t>(destSize));
  if (const FieldFitRow* fit = FieldFitFor(key)) {
    fit->fill(streams, converted, field, destSize, ppd, numOptions, options);
  } else {
    memcpy(field, converted, strnlen(converted, static_cast<size_t>(destSize) - 1));
  }
  LogLine(streams, "LOG: %s ticketData(Converted) = %s in GetTicketStringConvertedToPrtLangt", key,
          Shown(key, isBase64, field));
  return 1;
}

int GetJBATicketFromPDE(const FilterStreams& streams, JobRecords& records, const JobOptions& options,
                        ppd_file_t* ppd) {
  return ReadTicket(streams, records, "LOG: *** Get tichet from JobAccount plugin. ***", JBAticketData,
                    JBATicketDataNum, zt::key::kJBAVersion, true, options, ppd);
}

int GetSecureTicketFromPDE(const FilterStreams& streams, JobRecords& records, const JobOptions& options,
                           ppd_file_t* ppd) {
  return ReadTicket(streams, records, "LOG: *** Get tichet from SecurePrint plugin. ***", secureTicketData,
                    secureTicketDataNum, zt::key::kSecureVersion, true, options, ppd);
}

int GetWaterMarkTicketFromPDE(const FilterStreams& streams, JobRecords& records, const JobOptions& options,
                              ppd_file_t* ppd) {
  return ReadTicket(streams, records, "LOG: *** Get tichet from SecurePrint plugin. ***", waterMarkTicketData,
                    waterMarkTicketDataNum, zt::key::kWaterMarkVersion, false, options, ppd);
}
