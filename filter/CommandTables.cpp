// The job-start, string-code-set, enter-PostScript and end-of-job sections, and the start-up that
// prepares the derived texts the accounting and hold rows use.
#include "CommandTables.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "FilterState.h"
#include "PrinterEncoding.h"

// ---- Job start ----
static constexpr char prtfmtStrXPJLHead[] = "%c%c-12345X@PJL COMMENT ===from OS X===%c";
static constexpr RowOperand cmdParaListXPJLHead[] = {{&CTRLSym_ESC}, {&CTRLSym_PERCENTAGE}, {&CTRLSym_LF}};
static constexpr int cmdParaNumXPJLHead = 3;
static constexpr CmdParaList symParaXPJLHead = {cmdParaNumXPJLHead, cmdParaListXPJLHead};

const PrtFmtRow prtStartFmtTable[] = {
    {prtfmtStrXPJLHead, &symParaXPJLHead, nullptr},
};
const int prtStartFmtCount = 1;

// ---- String code set: left out when the printer's encoding has no PJL name ----
static constexpr char prtfmtStrPrtEncoding[] = "@PJL SET STRINGCODESET=%c%s%c%c";
static constexpr RowOperand cmdParaListPrtEncoding[] = {
    {&CTRLSym_DOUBLE}, ZT_RECORD_FIELD(PrtLanguageEncoding), {&CTRLSym_DOUBLE}, {&CTRLSym_LF}};
static constexpr int cmdParaNumPrtEncoding = 4;
static constexpr CmdParaList symParaPrtEncoding = {cmdParaNumPrtEncoding, cmdParaListPrtEncoding};

static constexpr ComparationItem comparationItemPrtEncoding[] = {
    {ZT_RECORD_FIELD(PrtLanguageEncoding), OptionNULLStr, StrNoNULLCampareFunc},
};
static constexpr int comparationNumPrtEncoding = 1;
static constexpr ComparationList comparationPrtEncoding = {comparationNumPrtEncoding,
                                                           comparationItemPrtEncoding};

const PrtFmtRow prtEncodingFmtTable[] = {
    {prtfmtStrPrtEncoding, &symParaPrtEncoding, &comparationPrtEncoding},
};
const int prtEncodingFmtCount = 1;

// ---- Enter PostScript ----
static constexpr char prtfmtStrEnterPS[] = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";

const PrtFmtRow enterPSFmtTable[] = {
    {prtfmtStrEnterPS, nullptr, nullptr},
};
const int enterPSFmtCount = 1;

// ---- End of job ----
static constexpr char prtfmtStrXPJLEOJ[] = "%c%c-12345X@PJL EOJ%c";
// The same Universal Exit Language values as the job start.
static constexpr CmdParaList symParaXPJLEOJ = {cmdParaNumXPJLHead, cmdParaListXPJLHead};

const PrtFmtRow prtEOJFmtTable[] = {
    {prtfmtStrXPJLEOJ, &symParaXPJLEOJ, nullptr},
};
const int prtEOJFmtCount = 1;

// The sections that read no records.
static const JobRecords kNoRecords = {};

void OutputXPJLStartCommand(const FilterStreams& streams) {
  OutputCommandSection(streams, kNoRecords, prtStartFmtTable, prtStartFmtCount);
}
void OutputPrtEncodingCommand(const FilterStreams& streams, const JobRecords& records) {
  OutputCommandSection(streams, records, prtEncodingFmtTable, prtEncodingFmtCount);
}
void OutputEnterPSXPJLCommand(const FilterStreams& streams) {
  OutputCommandSection(streams, kNoRecords, enterPSFmtTable, enterPSFmtCount);
}
void OutputXPJLEOJCommand(const FilterStreams& streams) {
  OutputCommandSection(streams, kNoRecords, prtEOJFmtTable, prtEOJFmtCount);
}

// ---- Start-up ----

// How one derived text is made from a job argument.
struct DerivedTextRow {
  const char* keyName;  // key for the PPD length-limit lookup
  size_t source;        // offset of the argument in JobRecords
  size_t destination;   // offset of the text in JobRecords
  int limit;
  bool forceMakeData;  // cut an over-long text (true) or drop it (false)
  bool onlyWhenSourceSet;
};

static constexpr DerivedTextRow derivedTextTable[] = {
    {"JBAAutoRetrieveDocName", offsetof(JobRecords, StdDocumentName), offsetof(JobRecords, JBADocumentName),
     32, true, true},
    {"SecureAutoRetrieveDocName", offsetof(JobRecords, StdDocumentName),
     offsetof(JobRecords, AutoRetrieveDocumentName), 12, false, true},
    {"JBAAutoRetrieveUserName", offsetof(JobRecords, StdUserName),
     offsetof(JobRecords, JBAAutoRetrieveUserName), 32, true, false},
};

static char* DerivedText(JobRecords& records, const DerivedTextRow& row) {
  return reinterpret_cast<char*>(&records) + row.destination;
}

void InializeDescriptionTable(const FilterStreams& streams, JobRecords& records) {
  const char* ppdPath = getenv("PPD");
  ppd_file_t* ppd = ppdPath != nullptr ? ppdOpenFile(ppdPath) : nullptr;
  InializeDescriptionTable(streams, records, ppd);
  if (ppd != nullptr) ppdClose(ppd);
}

void InializeDescriptionTable(const FilterStreams& streams, JobRecords& records, ppd_file_t* ppd) {
  for (const DerivedTextRow& row : derivedTextTable) {
    char* destination = DerivedText(records, row);
    const char* source = reinterpret_cast<const char*>(&records) + row.source;
    memset(destination, 0, kPrintCommandSize);
    if (row.onlyWhenSourceSet && source[0] == '\0') continue;
    ConvertToPrinterLanguageStr(streams, row.keyName, source, destination, kPrintCommandSize, row.limit, ppd,
                                row.forceMakeData, false);
  }
}
