// PJL command description tables: every PJL line of the header and trailer is a row of a table
// (format text, the values for its control symbols, optional conditions), rendered by one engine.
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <cstdio>

#include "FilterStreams.h"
#include "JobRecords.h"

// ---- Control symbols: two-character placeholders in a format text ----

struct CtrlSymRow {
  const char* symbol;
  int kind;
};

enum : int { CtrlSym_Dec = 0, CtrlSym_Char = 1, CtrlSym_String = 2 };

inline constexpr int CtrlSymNum = 3;
inline constexpr CtrlSymRow ctrlSymTalbe[CtrlSymNum] = {
    {"%d", CtrlSym_Dec},     // the int at the parameter, in decimal
    {"%c", CtrlSym_Char},    // the single byte at the parameter
    {"%s", CtrlSym_String},  // the NUL-terminated text at the parameter
};

// One-byte values for "%c" parameters.
inline constexpr char CTRLSym_ESC = 27;
inline constexpr char CTRLSym_PERCENTAGE = 37;
inline constexpr char CTRLSym_CR = 13;
inline constexpr char CTRLSym_LF = 10;
inline constexpr char CTRLSym_DOUBLE = 34;

// Right operand of the text comparisons.
inline constexpr const char* OptionNULLStr = nullptr;

// ---- Rows and lists ----

// The i-th control symbol of a format takes params[i].
struct CmdParaList {
  int count;
  const RowOperand* params;
};

// Returns 1 when the condition holds, else 0.
typedef int (*CampareFunc)(const void* left, const void* right);

struct ComparationItem {
  RowOperand left;
  const void* right;
  CampareFunc compare;
};

struct ComparationList {
  int count;
  const ComparationItem* items;
};

struct PrtFmtRow {
  const char* format;
  const CmdParaList* params;          // null only for formats without control symbols
  const ComparationList* conditions;  // null: always written
  bool hideValuesInLog = false;       // the row carries a password: the log shows no "%s" value
};

int IntCampareFunc(const void* left, const void* right);         // *left == *right
int IntNoEqualCampareFunc(const void* left, const void* right);  // *left != *right
int StrNoNULLCampareFunc(const void* left, const void* right);   // left is a non-empty text
int StrNULLCampareFunc(const void* left, const void* right);     // left is null or empty

// ---- Engine ----

// Size of one line of outputXPJLCommandFromArray, terminator included.
inline constexpr int kJobAttrCommandSize = 100;

// First control symbol at or after text, or null. A "%" not followed by d, c or s is plain text.
const char* GetNextCtrlSym(const char* text);

// Renders value for symbol into out (outSize bytes, terminator included); returns the rendered
// length, 0 for an unknown symbol or an empty value.
int getCtrlSym(const char* symbol, const void* value, char* out, int outSize = kPrintCommandSize);

// Renders format with params, read in records, into out (kPrintCommandSize bytes). Stops short at the first
// placeholder whose value renders empty, keeping only what was completed before its literal
// piece. A command that would not fit loses the end of its "%s" values (the last value first), so
// that its quotes and line feed stay; a format that alone does not fit is cut and ends with a line
// feed, so that the next command still starts on its own line. With hideValuesInLog the debug log shows every "%s"
// value as kHiddenLogText.
void BuildPrintComand(const FilterStreams& streams, const JobRecords& records, const char* format,
                      const CmdParaList* params, char* out, bool hideValuesInLog = false);

// 1 when every item, read in records, holds (evaluated in order, stopping at the first that fails)
// or the list is null or empty; 0 otherwise.
int ConditionCompare(const JobRecords& records, const ComparationList* conditions);

// Writes, in table order, every row whose conditions hold in records, to the streams' printer.
void OutputCommandSection(const FilterStreams& streams, const JobRecords& records, const PrtFmtRow* rows,
                          int count);

// For each name up to the null entry: "@PJL SET JOBATTR=\"@<name>=<value>\"\n" with the int at the
// same index, each line cut to kJobAttrCommandSize bytes.
void outputXPJLCommandFromArray(const FilterStreams& streams, const char* const* names, const int* values);

// ---- The fixed sections and their writers ----

extern const PrtFmtRow prtStartFmtTable[];
extern const int prtStartFmtCount;
extern const PrtFmtRow prtEncodingFmtTable[];
extern const int prtEncodingFmtCount;
extern const PrtFmtRow enterPSFmtTable[];
extern const int enterPSFmtCount;
extern const PrtFmtRow prtEOJFmtTable[];
extern const int prtEOJFmtCount;

void OutputXPJLStartCommand(const FilterStreams& streams);    // ESC "%-12345X@PJL COMMENT ===from OS X===" LF
void OutputEnterPSXPJLCommand(const FilterStreams& streams);  // "@PJL ENTER LANGUAGE=POSTSCRIPT\n"
void OutputXPJLEOJCommand(const FilterStreams& streams);      // ESC "%-12345X@PJL EOJ" LF
// "@PJL SET STRINGCODESET=" + the quoted PrtLanguageEncoding of records, if set
void OutputPrtEncodingCommand(const FilterStreams& streams, const JobRecords& records);

// ---- The accounting and held-job sections ----

extern const PrtFmtRow prtJBAFmtTable[];
extern const int prtJBAFmtCount;
extern const PrtFmtRow prtSecureFmtTable[];
extern const int prtSecureFmtCount;

// Each first removes from the texts its rows use every double quote (0x22), every control byte
// below 0x20 but the tab, and DEL (0x7F), so that a value stays inside its quotes and on its line;
// then writes the section. Bytes from 0x80 up stay: they are characters of the printer's set.
void OutputJBAXPJLCommand(const FilterStreams& streams,
                          JobRecords& records);  // host, group, user, password, number-up, address, comments
void OutputSecureXPJLCommand(const FilterStreams& streams,
                             JobRecords& records);  // hold, hold type, user name, hold key, job name

// Removes those bytes from the text in a buffer of size bytes, in place.
void RemoveUnsafeTextBytes(char* text, size_t size);

// ---- Derived texts for the accounting and hold rows ----

// Fills the derived texts of records from its StdDocumentName and StdUserName, converted for the
// printer named by the PPD environment variable, or for ppd (null: none). Runs once per job that
// has accounting or hold, before they are sent.
void InializeDescriptionTable(const FilterStreams& streams, JobRecords& records);
void InializeDescriptionTable(const FilterStreams& streams, JobRecords& records, ppd_file_t* ppd);
