// The job's input: the PostScript file named in argument 6, or standard input, and the ordinary
// body of a job copied from it.
#pragma once

#include "FilterStreams.h"
#include "JobRecords.h"

class WatermarkOverlay;

// Opens the job's PostScript: argument 6 when there are 7 arguments, else standard input. Returns
// the descriptor, or -1 (in the error log, errno set) when the file cannot be opened or is a folder.
// ClosePSInput leaves standard input open.
int OpenPSInput(const FilterStreams& streams, int argc, char* argv[]);
void ClosePSInput(int fd);

// Whether the job asks for more than one page per sheet side (number-up, read into the records'
// NUp): CUPS has then laid it out, and its sheet sides are what is counted.
bool JobIsLaidOutNUp(const JobRecords& records);

// The ordinary body of a job: argument 6 when there are 7 arguments, else standard input, to the
// streams' printer with page lines to their status (counted as the records' n-up asks), overlay's
// watermark events, copies in the debug log and the closing byte 4. Returns the errno of a failed
// write to the printer (EIO when none is known), 0 when every write went.
int OutputPSStream(const FilterStreams& streams, int argc, char* argv[], const JobRecords& records,
                   WatermarkOverlay& overlay);
