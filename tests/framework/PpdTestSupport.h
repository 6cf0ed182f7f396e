// PPD files for tests: small fixtures under data/, or a minimal PPD with a few lines of our own.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>

namespace zt::test {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PpdPtr = std::unique_ptr<ppd_file_t, PpdCloser>;

// Opens tests/framework/data/<name>.
PpdPtr OpenFixturePpd(const std::string& name);

// A minimal valid PPD with the given lines (e.g. "*ZTLocalizableFileIndex: \"2\"\n") after its header.
PpdPtr MakePpd(const std::string& lines);

}  // namespace zt::test
