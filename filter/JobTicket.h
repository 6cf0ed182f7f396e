// The job ticket: the panels' print settings as they reach the filter in the job options
// (argument 5), read into the three ticket records.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <string>

#include "FilterStreams.h"
#include "JobOptions.h"
#include "JobRecords.h"
#include "JobSources.h"
#include "PPDKeywords.h"
#include "PrintSettingsKeys.h"

// Size of the work area a converted text is decoded in, terminator included.
inline constexpr int kTicketWorkSize = 1024;

// Read the accounting, hold and watermark tickets from the job's options into their records in
// records. The accounting
// and hold readers stop at the first row whose reader fails and return 0; 1 when every row was
// read, which makes the ticket present. The watermark reader reads every row; 1 when all succeeded.
int GetJBATicketFromPDE(const FilterStreams& streams, JobRecords& records, const JobOptions& options,
                        ppd_file_t* ppd);
int GetSecureTicketFromPDE(const FilterStreams& streams, JobRecords& records, const JobOptions& options,
                           ppd_file_t* ppd);
int GetWaterMarkTicketFromPDE(const FilterStreams& streams, JobRecords& records, const JobOptions& options,
                              ppd_file_t* ppd);

// The four row readers share one parameter list; each returns 1 or 0.
typedef int (*TicketReaderFunc)(const FilterStreams& streams, const char* key, int numOptions,
                                cups_option_t* options, void* dest, int destSize, int limit,
                                bool forceMakeData, ppd_file_t* ppd, const char* versionKey, bool isBase64);

// Integer text (LeadingInt) into an int32_t; missing: 0 and failure.
int GetTicketInteger(const FilterStreams& streams, const char* key, int numOptions, cups_option_t* options,
                     void* dest, int destSize, int limit, bool forceMakeData, ppd_file_t* ppd,
                     const char* versionKey, bool isBase64);
// Number text (atof) into a float; missing: -1.0 and failure.
int GetTicketFloat(const FilterStreams& streams, const char* key, int numOptions, cups_option_t* options,
                   void* dest, int destSize, int limit, bool forceMakeData, ppd_file_t* ppd,
                   const char* versionKey, bool isBase64);
// Plain text, cut to the limit and to destSize - 1 bytes; missing: unchanged and failure.
int GetTicketString(const FilterStreams& streams, const char* key, int numOptions, cups_option_t* options,
                    void* dest, int destSize, int limit, bool forceMakeData, ppd_file_t* ppd,
                    const char* versionKey, bool isBase64);
// Text decoded from slash-decimal form (version above zt::key::kPlainTextVersionMax, never for
// Base64 rows; the bytes read in the panels' character set, TicketBytesToUTF8) and converted for
// the printer; missing: unchanged. Always succeeds.
int GetTicketStringConvertedToPrtLang(const FilterStreams& streams, const char* key, int numOptions,
                                      cups_option_t* options, void* dest, int destSize, int limit,
                                      bool forceMakeData, ppd_file_t* ppd, const char* versionKey,
                                      bool isBase64);

// atoi without its undefined overflow, the one way the filter reads a number: the leading decimal
// number of [text, end) (white space, sign, digits), clamped to the int range, 0 when there is
// none. Nothing at or past end is read; the second form reads up to the terminator.
int LeadingInt(const char* text, const char* end);
int LeadingInt(const char* text);

// LeadingInt of the version key's value, 0 when missing.
int GetPDEVersion(const FilterStreams& streams, int numOptions, cups_option_t* options,
                  const char* versionKey);

// Decodes a slash-decimal text ("/47/97" -> "/a") in place; size is the text's buffer size. A text
// that does not begin with "/" stays as it is.
void numstrtochar(const FilterStreams& streams, char* text, int size);

// The keys whose values are passwords or passcodes: the panels' keys, job-password and our PPD
// options.
inline constexpr const char* kPasswordTicketKeys[] = {
    zt::key::kJBAUserPasswordTextEditTicket,
    zt::key::kJBAAdminUserPasswordTextEditTicket,
    zt::key::kPrintTypePassword,
    kJobPassword,
    zt::ppdkw::kZTHoldKey,
    zt::ppdkw::kZTAccountPassword,
};

// True for the keys whose values are passwords or passcodes (the panels' keys, job-password and
// our PPD options), in any case of their letters (as cupsGetOption finds them); their values never
// reach a log.
bool IsPasswordTicketKey(const char* key);

// Appends value to an options text so that cupsParseOptions reads it back as one value: quoted
// (with backslashes before quotes and backslashes) when it is empty or holds white space, a quote,
// a backslash or a brace.
void AppendOptionValue(std::string& out, const char* value);

// The options text as the debug log may show it: unchanged when it holds no password key, else
// the parsed options written out again with every password value replaced by kHiddenLogText.
std::string OptionsTextForLog(const char* options);
