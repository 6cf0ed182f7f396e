// Feature decomposition: for printers that want a job's device features as PJL job attributes in
// front of the PostScript. The job is spooled to a file while its "%%BeginFeature:" lines and
// marker lines are turned into PJL; then the colour-processing attributes, the enter-PostScript
// command and the spooled PostScript follow. This is the scan that drives the path; its tables are
// in FeatureTables.h and its spool file in SpoolFile.h.
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <functional>
#include <string>

#include "FeatureTables.h"
#include "FilterStreams.h"
#include "JobRecords.h"
#include "SpoolFile.h"

// ---- Lines ----

// The bytes of line from index first to index last inclusive.
std::string GetSubString(const char* line, size_t first, size_t last);

// ---- The body of a job ----

// Spools the job (argument 6 when there are 7 arguments, else standard input) while writing its
// feature commands to the streams' printer and noting its page ends, then writes the colour-processing
// attributes, the enter-PostScript command and the spooled PostScript with a page line for each
// page as it goes out (CopySpoolBack), and removes the spool file. Returns 1, or
// 0 when the job could not be spooled (a CUPS "ERROR:" line has then been written and no
// PostScript follows) or read back whole (an "ERROR:" line, and what went out ends with the
// byte 4). whenSpooled, when given, is called once the job is spooled whole and before anything more
// goes out; when it returns false the job ends there with 0.
// The PPD named by the PPD environment variable is read for the job; records are the job's. The
// spool file is named with the time spoolTime (0: the clock; see SpoolFile::Create).
int OutputPSStreamtoFileandInsertPJLforFeaturePDE(const FilterStreams& streams, int argc, char* argv[],
                                                  const JobRecords& records,
                                                  const std::function<bool()>& whenSpooled = {},
                                                  time_t spoolTime = 0);
// The same with the job's PPD (null for none), as the job flow has it open; *writeError holds the
// job's first failed write to the printer (see NoteWriteError), before and after.
int SpoolJobWithFeatures(const FilterStreams& streams, int argc, char* argv[], ppd_file_t* ppd,
                         const JobRecords& records, const std::function<bool()>& whenSpooled, int* writeError,
                         time_t spoolTime);
