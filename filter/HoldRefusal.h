// The safety rules of held and accounted jobs: a job whose hold ticket asks for a held type but
// whose user name (or password) would not reach the printer is refused instead of printed in the
// open, and a job whose accounting ticket would not name its user, group or password as asked is
// refused instead of printed unaccounted or charged to another.
#pragma once

#include <cups/ppd.h>

#include "JobOptions.h"
#include "JobRecords.h"
#include "JobSources.h"

// For a present hold ticket already read: when the ticket asks for a held type (PrintType 2 to 5)
// and its user name is empty as the header would send it (missing, or emptied by decoding,
// conversion, its length limit or the removal of unsafe bytes), or, for types 2 and 5, its password
// comes out empty although the options carry one or the PPD requires one (*ZTPTAllowNullPassword
// other than "True"), writes one "ERROR:" line naming the field as the user set it (never its
// value; sources says whether the panels or our options and the job attributes set it) to the
// status stream and returns true: the job must then send nothing.
bool RefuseUnsafeHoldTicket(const FilterStreams& streams, const JobRecords& records,
                            const JobOptions& options, ppd_file_t* ppd, const TicketSources& sources);

// For a present accounting ticket already read: true, after one "ERROR:" line, when it chooses no
// mode or no way to name the user, when the user ID (the entered one, or the CUPS user name) comes
// out empty, when a given group ID or password comes out empty, when a given password's length is
// outside the PPD's *ZTJAPasswdLimit, or, under the policy UserIsLogin, when the entered ID is not
// the CUPS user name.
bool RefuseUnsentAccounting(const FilterStreams& streams, const JobRecords& records,
                            const JobOptions& options, ppd_file_t* ppd, const TicketSources& sources);
