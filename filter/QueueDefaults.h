// Passwords and passcodes that every user can read as a queue's default never go to the printer.
// Any user reads a queue's defaults (lpoptions -p, the PPD over http, the web interface), so a
// secret that comes from one, or that equals one, is no secret: the job is refused instead.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <string>
#include <utility>
#include <vector>

#include "JobOptions.h"

// The values of the secret-bearing options that the queue publishes: its server defaults
// (`lpadmin -o NAME-default=VALUE`, which cupsd adds to every job that leaves NAME out, so that
// the filter cannot tell them from the job's own) and the system-wide lpoptions.
struct PublicQueueValues {
  std::vector<std::pair<std::string, std::string>> values;  // option name, value
  bool Holds(const char* name, const char* value) const;
};

// The first secret-bearing option of the job whose value comes only from the PPD's default, or
// equals the PPD's default or one of the public values; null when there is none. Options of a
// section that the panels' keys decide are not looked at: that section takes nothing else.
const char* FindPublicSecret(int count, cups_option_t* options, ppd_file_t* ppd,
                             const PublicQueueValues& known);

// True when the job carries a value of a secret-bearing option or the PPD gives one by default.
bool CarriesSecret(int count, cups_option_t* options, ppd_file_t* ppd);

// Adds the defaults of the secret-bearing options of one lpoptions file ("Dest"/"Default" lines of
// the queue, any instance).
void ReadLpoptionsValues(const char* path, const char* queue, PublicQueueValues& known);

// Asks the scheduler (libcups' server: CUPS_SERVER, client.conf, the local socket) for the
// queue's server defaults of the secret-bearing options. resource: "printers" or "classes".
// False when it cannot be asked or does not know the queue.
bool ReadServerDefaults(const char* resource, const char* queue, PublicQueueValues& known);

// The hook of the job flow. Under cupsd (PRINTER set, SOFTWARE "CUPS/..."), for a job that
// carries a secret: false, after one "ERROR:" line that names the option (never its value), when
// it is public, or when the scheduler cannot be asked for the queue's defaults. Jobs without a
// secret cost nothing.
bool CheckQueueDefaults(const FilterStreams& streams, const JobOptions& jobOptions, ppd_file_t* ppd);
