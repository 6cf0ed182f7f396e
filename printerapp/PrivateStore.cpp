/*
 * Moves a request's private values into memory, keyed by printer and job number. TakePrivateValues
 * strips them from the request, and SetPending parks them in thread-local variables, since the job
 * has no number yet. AdoptPending must then run on the same thread to file them under the job's
 * key, and Take hands them out once. The thread-local state needs no lock; the two containers are
 * shared between threads and are touched only under the mutex.
 */
#include "PrivateStore.h"

#include <cstring>
#include <vector>

namespace zpa {
namespace {

thread_local PrivateValues tPending;
thread_local bool tHasPending = false;
// The request this thread is handling went through SetPending (each client has a thread of its own).
thread_local bool tScreened = false;
thread_local bool tRestoring = false;

constexpr char kJobPassword[] = "job-password";
constexpr char kJobPasswordEncryption[] = "job-password-encryption";
constexpr char kJobAccountId[] = "job-account-id";
constexpr char kJobAccountingUserId[] = "job-accounting-user-id";

// Reads the first value only, except in the default case, where the whole attribute is formatted
// and cut to the buffer. An octet string is copied by its length because it may contain NUL bytes.
std::string ValueText(ipp_attribute_t* attr) {
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_STRING: {
      int length = 0;
      const void* data = ippGetOctetString(attr, 0, &length);
      return data != nullptr && length > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(length))
                                           : std::string();
    }
    case IPP_TAG_TEXT:
    case IPP_TAG_NAME:
    case IPP_TAG_TEXTLANG:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_KEYWORD: {
      const char* text = ippGetString(attr, 0, nullptr);
      return text != nullptr ? text : "";
    }
    default: {
      char buffer[1024];
      ippAttributeString(attr, buffer, sizeof buffer);
      return buffer;
    }
  }
}

}  // namespace

void TakePrivateValues(ipp_t* request, const std::set<std::string>& secretNames, PrivateValues& out) {
  // Values left from an earlier use of out must not leak into this request's result.
  out = PrivateValues();
  std::vector<std::string> names;
  std::vector<ipp_attribute_t*> doomed;
  for (ipp_attribute_t* attr = ippFirstAttribute(request); attr != nullptr; attr = ippNextAttribute(request)) {
    const char* name = ippGetName(attr);
    if (name == nullptr) continue;
    std::string* target = nullptr;
    std::string secretValue;
    if (strcmp(name, kJobPassword) == 0) {
      // Set even when the value is empty, so an empty password still differs from none.
      out.hasJobPassword = true;
      target = &out.jobPassword;
    } else if (strcmp(name, kJobPasswordEncryption) == 0) {
      target = &out.jobPasswordEncryption;
    } else if (strcmp(name, kJobAccountId) == 0) {
      target = &out.jobAccountId;
    } else if (strcmp(name, kJobAccountingUserId) == 0) {
      target = &out.jobAccountingUserId;
    } else if (secretNames.count(name) != 0) {
      target = &out.secrets[name];
    } else if (strcmp(name, kPrivateValuesAttr) == 0) {
      doomed.push_back(attr);  // only this service names them
      continue;
    } else {
      continue;
    }
    *target = ValueText(attr);
    names.push_back(name);
    doomed.push_back(attr);
  }
  // Deletion waits until the walk is over, because ippNextAttribute continues from the current
  // attribute. A request with job-password and job-account-id loses both and gains one attribute
  // with those two names as keywords.
  for (ipp_attribute_t* attr : doomed) ippDeleteAttribute(request, attr);
  if (names.empty()) return;
  std::vector<const char*> values;
  for (const std::string& name : names) values.push_back(name.c_str());
  ippAddStrings(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, kPrivateValuesAttr, static_cast<int>(values.size()), nullptr,
                values.data());
}

bool DropAutomaticAccountingUserId(ipp_t* request, const char* user) {
  if (user == nullptr || *user == '\0') return false;
  ipp_attribute_t* attr = ippFindAttribute(request, kJobAccountingUserId, IPP_TAG_ZERO);
  // Only a lone, single value equal to the user name is dropped; with two values or two such
  // attributes the request stays as it is.
  if (attr == nullptr || ippGetCount(attr) != 1 || ippFindNextAttribute(request, kJobAccountingUserId, IPP_TAG_ZERO)) {
    return false;
  }
  const ipp_tag_t tag = ippGetValueTag(attr);
  if (tag != IPP_TAG_NAME && tag != IPP_TAG_NAMELANG) return false;
  const char* value = ippGetString(attr, 0, nullptr);
  if (value == nullptr || strcmp(value, user) != 0) return false;
  ippDeleteAttribute(request, attr);
  return true;
}

void PrivateStore::SetPending(PrivateValues values) {
  tPending.Clear();
  tPending = std::move(values);
  tHasPending = !tPending.Empty();
  tScreened = true;
}

void PrivateStore::ClearPending() {
  tPending.Clear();
  tHasPending = false;
  tScreened = true;
}

void PrivateStore::SetRestoring(bool restoring) { tRestoring = restoring; }

void PrivateStore::AdoptPending(int printerId, int jobId) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool screened = tScreened || tRestoring;
  // The mark is used up by one job: a second job on this thread needs its own SetPending or
  // ClearPending, or it is recorded as unscreened.
  tScreened = false;
  if (!screened) {
    unscreened_.insert({printerId, jobId});
    return;
  }
  if (!tHasPending) return;
  PrivateValues& slot = jobs_[{printerId, jobId}];
  slot.Clear();
  slot = std::move(tPending);
  tPending = PrivateValues();
  tHasPending = false;
}

bool PrivateStore::Take(int printerId, int jobId, PrivateValues& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find({printerId, jobId});
  if (it == jobs_.end()) return false;
  out = std::move(it->second);
  // A moved-from string may still hold its characters, so the entry is cleared before it is
  // erased.
  it->second.Clear();
  jobs_.erase(it);
  return true;
}

bool PrivateStore::Unscreened(int printerId, int jobId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return unscreened_.count({printerId, jobId}) != 0;
}

void PrivateStore::Drop(int printerId, int jobId) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Take leaves this mark in place, so Drop is still needed after it.
  unscreened_.erase({printerId, jobId});
  auto it = jobs_.find({printerId, jobId});
  if (it == jobs_.end()) return;
  it->second.Clear();
  jobs_.erase(it);
}

size_t PrivateStore::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

}  // namespace zpa
