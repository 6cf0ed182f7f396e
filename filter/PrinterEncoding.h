// Printer character set and text conversion for PJL values.
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <string>

#include "FilterStreams.h"

// Size of the PJL name of the printer's character set (JobRecords::PrtLanguageEncoding).
inline constexpr int kPrtLanguageEncodingSize = 1024;

// Encoding code (1..7, 0 = none) from *ZTPrinterLanguageEncoding, and from the standard keywords.
int GetPrinterLanguageEncodingFromPPDCustomKeyword(const FilterStreams& streams, ppd_file_t* ppd);
int GetPrinterLanguageEncodingFromPPDKeyword(const FilterStreams& streams, ppd_file_t* ppd);

// Fills dst (cleared first) with the PJL name of the custom-keyword encoding, at most dstSize-1 bytes.
void SetPrinterEncodingStr(const FilterStreams& streams, ppd_file_t* ppd, char* dst, int dstSize);

// Encoding code of the texts for the printer: *ZTPrinterLanguageEncoding, else the standard
// keywords; 0 when neither names one (texts are then converted into the fallback set).
int PrinterTextEncodingCode(const FilterStreams& streams, ppd_file_t* ppd);

// Byte length of the character that begins text (len bytes, len > 0) in the set of encoding
// code; 0 when the character is not complete within len.
size_t PrinterCharacterLength(int code, const unsigned char* text, size_t len);

// Converts UTF-8 inString for the printer into outBuf (outSize bytes with the NUL), normalised and
// limited; returns the byte length of the result (0 when empty). A text over the limit is dropped,
// or with forceMakeData cut to the whole characters that fit.
int ConvertToPrinterLanguageStr(const FilterStreams& streams, const char* ticketKeyName, const char* inString,
                                char* outBuf, int outSize, int limit, ppd_file_t* ppd, bool forceMakeData,
                                bool isBase64);

// Parses the two bounds of a limit keyword value, text positioned at the lower bound: digits,
// spaces/commas, digits. True when both were read and lower <= upper. Bounds saturate at INT_MAX.
bool scopekeywordatoi(const char* text, int* lower, int* upper);

// Reads a whole limit keyword value ("Byte,1,32", "Char 4 32", "2,1,8"). True when it is valid;
// then *upper holds its upper bound.
bool ParseLimitKeywordValue(const char* value, int* upper);

// Length limit in force for ticketKeyName: the upper bound of its PPD limit keyword (scaled to
// the Base64 length, 4*ceil(n/3), when isBase64), else defaultLimit unchanged.
int GetPPDLimitLength(const FilterStreams& streams, const char* ticketKeyName, ppd_file_t* ppd,
                      int defaultLimit, bool isBase64);

// Both bounds of ticketKeyName's PPD limit keyword; false when the PPD gives none or no valid one.
bool GetPPDLimitRange(const char* ticketKeyName, ppd_file_t* ppd, int* lower, int* upper);

// The longest start of the UTF-8 text, cut at a character boundary, that converts for the printer
// within ticketKeyName's limit (the PPD's, else defaultLimit); empty when no character does.
std::string PrinterFitPrefix(const FilterStreams& streams, const char* ticketKeyName, const char* text,
                             int defaultLimit, ppd_file_t* ppd);

// Replaces the bytes of a decoded slash-decimal text (in a buffer of size bytes) by their UTF-8
// reading in the character set the panels wrote them in for this PPD (see TicketCharsets.h),
// never guessed from the bytes. Bytes that are not a text in that set leave the buffer empty.
void TicketBytesToUTF8(const FilterStreams& streams, ppd_file_t* ppd, char* text, size_t size);
