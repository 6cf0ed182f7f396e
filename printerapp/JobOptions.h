// The job options (argument 5 of a CUPS filter) of one job: the model's PPD options that our IPP
// attributes stand for, the standard job attributes that jobfilter reads, and the page size,
// named as cupsd names them for a queue with the model's PPD, so that jobfilter writes the same
// stream for the same job.
#pragma once

#include <map>
#include <string>

#include "ModelCatalog.h"

namespace zpa {

// Values that no client may read back: kept in memory for one job only.
struct PrivateValues {
  bool hasJobPassword = false;
  std::string jobPassword;
  std::string jobPasswordEncryption;
  std::string jobAccountId;
  std::string jobAccountingUserId;
  std::map<std::string, std::string> secrets;  // the job's private attributes of ours (zt-hold-key)

  PrivateValues() = default;
  PrivateValues(const PrivateValues&) = default;
  PrivateValues(PrivateValues&&) = default;
  PrivateValues& operator=(const PrivateValues&) = default;
  PrivateValues& operator=(PrivateValues&&) = default;
  ~PrivateValues() { Clear(); }

  bool Empty() const;
  // Overwrites the texts before they are freed.
  void Clear();
};

struct JobOptionSet {
  std::string prefilter;  // for CUPS's converters: no private value
  std::string filter;     // for jobfilter: everything
};

// values: IPP name -> value (as a keyword, decimal integer, true/false or text) of the job's
// attributes of ours, the printer's defaults already applied for those the job left out.
// pageSize: the PPD's *PageSize choice, or "" for the PPD's default. False with the reason (the
// attribute and the value, never a secret's value) when a value is not one the model takes.
bool ComposeJobOptions(const Model& model, const std::map<std::string, std::string>& values,
                       const PrivateValues& privateValues, const std::string& pageSize, JobOptionSet& out,
                       std::string& error);

// name=value with the value quoted for cupsParseOptions when it needs it.
void AppendOption(std::string& options, const std::string& name, const std::string& value);

}  // namespace zpa
