// What the job-type controls show: the values the user edits, and the flags and label colours
// that the interface file binds the controls' enabled states and label colours to. Every setter
// announces the change to key-value observers (also an equal value).
#pragma once

#include <AppKit/AppKit.h>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

class VmbModel : public NSObject {
  ZP_CLASS(VmbModel, NSObject)
  ~VmbModel() override;

  // The creation values: job type 0, entered document name, empty texts, nothing stored,
  // every label grey.
  void awakeFromNib() override;

  ZP_PROPERTY(Ref<NSNumber>, printType, setPrintType)                // job type 0 to 4
  ZP_PROPERTY(Ref<NSString>, userName, setUserName)
  ZP_PROPERTY(Ref<NSString>, password, setPassword)                  // plain text, never scrambled
  ZP_PROPERTY(Ref<NSNumber>, documentNameType, setDocumentNameType)  // 0 automatic, 1 entered
  ZP_PROPERTY(Ref<NSString>, documentName, setDocumentName)
  ZP_PROPERTY(Ref<NSNumber>, canStore, setCanStore)                  // the printer can hold jobs
  ZP_PROPERTY(Ref<NSNumber>, isStored, setIsStored)                  // a holding job type is chosen
  ZP_PROPERTY(Ref<NSNumber>, isSecure, setIsSecure)                  // the job type needs a password
  ZP_PROPERTY(Ref<NSNumber>, isCustomDocName, setIsCustomDocName)    // the user enters the name
  ZP_PROPERTY(Ref<NSColor>, canStoreColor, setCanStoreColor)
  ZP_PROPERTY(Ref<NSColor>, isStoredColor, setIsStoredColor)
  ZP_PROPERTY(Ref<NSColor>, isSecureColor, setIsSecureColor)
  ZP_PROPERTY(Ref<NSColor>, isCustomDocNameColor, setIsCustomDocNameColor)
};

}  // namespace ZT_PDE_PREFIX
