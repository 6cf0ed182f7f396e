// Everything the PJL rows of a job read: the three ticket records and the texts derived from the
// job's arguments and PPD. The command tables name fields of this record by their offset, so that
// the tables stay constant data and the engine is given the record it renders.
#pragma once

#include <cstddef>

#include "FilterState.h"
#include "PrinterEncoding.h"
#include "TicketRecords.h"

// Size of a command (and of the builder's work areas), terminator included.
inline constexpr int kPrintCommandSize = 1024;

struct JobRecords {
  char StdUserName[kStdNameSize];      // CUPS user name (argument 2)
  char StdDocumentName[kStdNameSize];  // job title (argument 3, empty when it holds CR or LF)
  XpjlOptionJBA jba;
  XpjlOptionSecure hold;
  PsOptionWatermark watermark;
  char JBADocumentName[kPrintCommandSize];             // title for the accounting comment
  char AutoRetrieveDocumentName[kPrintCommandSize];    // title as held-job name
  char JBAAutoRetrieveUserName[kPrintCommandSize];     // CUPS user name for accounting
  char PrtLanguageEncoding[kPrtLanguageEncodingSize];  // for the string-code-set command; empty: none
  char NUp[kNUpSize];  // for the billing command: "1", or "N" followed by the number-up option's text
};

// A value a command row uses: a constant's address, or the offset of a field of the job's records.
struct RowOperand {
  const void* constant = nullptr;
  ptrdiff_t field = -1;

  const void* In(const JobRecords& records) const {
    return field < 0 ? constant : reinterpret_cast<const char*>(&records) + field;
  }
};

// The operand for a field of JobRecords, such as jba.JBAUserIDTextEditTicket.
#define ZT_RECORD_FIELD(member) \
  RowOperand { nullptr, static_cast<ptrdiff_t>(offsetof(JobRecords, member)) }
