#include "FilterState.h"

FILE* fpLog = nullptr;
FILE* fpErr = nullptr;
volatile sig_atomic_t CancelJob = 0;
volatile sig_atomic_t AbortJob = 0;
int PrinterWriteError = 0;
char NUp[kNUpSize] = {};
char StdUserName[kStdNameSize] = {};
char StdDocumentName[kStdNameSize] = {};
FILE* gPrinterOut = stdout;
FILE* gStatusOut = stderr;
