#include "TicketRecords.h"

#include "CommandTables.h"
#include "JobRecords.h"

JobRecords gJobRecords = {};
XpjlOptionJBA& xpjlOptionJBA = gJobRecords.jba;
XpjlOptionSecure& xpjlOptionSecure = gJobRecords.hold;
PsOptionWatermark& psOptionWatermark = gJobRecords.watermark;
char (&JBADocumentName)[kPrintCommandSize] = gJobRecords.JBADocumentName;
char (&AutoRetrieveDocumentName)[kPrintCommandSize] = gJobRecords.AutoRetrieveDocumentName;
char (&JBAAutoRetrieveUserName)[kPrintCommandSize] = gJobRecords.JBAAutoRetrieveUserName;
char (&PrtLanguageEncoding)[kPrtLanguageEncodingSize] = gJobRecords.PrtLanguageEncoding;
char (&NUp)[kNUpSize] = gJobRecords.NUp;
