// Values of a job that no client may read back (job-password, zt-hold-key, the accounting
// IDs), taken out of the request before PAPPL makes the job from it and kept here, in memory,
// until the job has been printed or is gone. They never reach the job's attributes, PAPPL's
// state files or the spool folder.
#pragma once

#include <cups/ipp.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "JobOptions.h"

namespace zpa {

// A job attribute that names the values kept here for the job (never the values): a job that has
// it but finds nothing here (the service restarted in between) is not printed.
inline constexpr char kPrivateValuesAttr[] = "zt-private-values";

// Removes the private values from a job creation request (any group), fills out, and adds the
// kPrivateValuesAttr attribute that names them. secretNames: our attributes that carry secrets.
void TakePrivateValues(ipp_t* request, const std::set<std::string>& secretNames, PrivateValues& out);

// Removes a job-accounting-user-id that is the job's own user name (user), as CUPS's IPP backend
// adds to every job for a printer that takes the attribute, asked for or not; true when removed.
// The job is then accounted as on a CUPS queue with our PPD: not at all unless it or the printer's
// defaults ask (zt-accounting login), under the user name when it names a group.
bool DropAutomaticAccountingUserId(ipp_t* request, const char* user);

class PrivateStore {
 public:
  // The values of the request that this thread is handling, until its job is made: the request
  // has been screened (its private values taken out) before PAPPL makes a job from it.
  void SetPending(PrivateValues values);
  // The request has nothing private (it was screened all the same).
  void ClearPending();
  // While true, the jobs this thread makes are the service's own (restored from its state file).
  void SetRestoring(bool restoring);
  // Called when the thread's request has made the job. A job whose request was not screened
  // (PAPPL asks nothing before it makes a job from a request on its local socket, and drops that
  // request's job-password unseen) is recorded as such.
  void AdoptPending(int printerId, int jobId);
  // The job's values, removed from the store; false when there are none.
  bool Take(int printerId, int jobId, PrivateValues& out);
  // Whether the job was made from a request that was not screened (until Drop).
  bool Unscreened(int printerId, int jobId);
  void Drop(int printerId, int jobId);
  size_t Size();

 private:
  std::mutex mutex_;
  std::map<std::pair<int, int>, PrivateValues> jobs_;
  std::set<std::pair<int, int>> unscreened_;
};

}  // namespace zpa
