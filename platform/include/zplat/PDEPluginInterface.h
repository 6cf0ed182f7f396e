// The host's side of the print-dialog plug-in interface (PrintDialog/PDEPluginInterface.h).
#pragma once

#include <PrintDialog/PDEPluginInterface.h>
#include <zplat/PrintCore.h>

#include <string>
#include <vector>

namespace zplat {

// A host callback that holds its own print settings and printer: the one of printdialog, and
// the one tests give the panels they make.
class HostCallback : public PDEPluginCallback {
  ZP_CLASS(HostCallback, PDEPluginCallback)
  HostCallback();
  Ref<OpaquePMPrintSettings> settings;  // a new, empty store
  Ref<OpaquePMPrinter> printer;         // none until set
  ppd_file_t* ppdFile() override { return printer ? printer->ppd : nullptr; }
  PMPrintSettings printSettings() override { return settings; }
  ::PMPrinter PMPrinter() override { return printer; }
};

// Loads the bundle at `bundlePath`, makes its principal class's plug-in, starts it with the
// bundle and appends the print-dialog panels it gives for `host`. False (with the reason in
// *error) when the folder is no bundle, the library does not load, or there is no plug-in.
bool loadPrintDialogPanels(const std::string& bundlePath, PDEPluginCallback* host,
                           std::vector<Ref<PDEPanel>>& panels, std::string* error);

}  // namespace zplat
