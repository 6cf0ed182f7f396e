// Stands behind the job-type controls: decides from the PPD whether the printer can hold jobs,
// keeps the model's flags and label colours in step with the chosen job type, attaches the input
// checkers to the text fields, and converts the password between the model's plain text and the
// scrambled form in which the panel keeps it. Made by the interface file, with its outlets.
#pragma once

#include <AppKit/AppKit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <cups/ppd.h>

#include "BasicPdeView.h"
#include "InputStringChecker.h"
#include "PdePrefix.h"
#include "VmbModel.h"

namespace ZT_PDE_PREFIX {

class VmbController : public NSObject {
  ZP_CLASS(VmbController, NSObject)
  ~VmbController() override;

  // Through the controller's own setters: job type 0, entered document name, empty texts.
  void restoreDefaults();
  // Observes the model's job type and document-name type, makes the three input checkers and
  // applies the defaults.
  void awakeFromNib() override;
  // The collected-memory counterpart of the destructor: ends the observations.
  void finalize();

  NSView* mainView() const;
  // Localises the view's controls from the default string table and attaches the checkers.
  void localizeView();
  // Whether the printer can hold jobs: the marked choice of "Option2", else of "ZTHardDisk", or
  // "ZTPTSecurePrintDefault" "True". Raises the model's canStore; never lowers it.
  void setPPD(ppd_file_t* ppd);

  // Job type 0 whenever the printer cannot hold jobs; nil without a model.
  Ref<NSNumber> printType() const;
  // Ignored when the printer cannot hold jobs.
  void setPrintType(NSNumber* printType);
  NSString* userName() const;
  void setUserName(NSString* userName);
  // The model's password scrambled for the print settings; nil when it is empty or cannot be
  // scrambled.
  Ref<NSString> password() const;
  // Unscrambles into the model; a text that does not unscramble leaves the model an empty password.
  void setPassword(NSString* scrambled);
  NSNumber* documentNameType() const;
  void setDocumentNameType(NSNumber* documentNameType);
  NSString* documentName() const;
  void setDocumentName(NSString* documentName);

  // Recomputes the model's flags and label colours (on every change of the job type or the
  // document-name type).
  void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                      void* context) override;

  // The "Defaults" button.
  void clickDefaults(NSObject* sender);
  // Opens the page of the help book that explains the job types.
  void showHelpBook(NSObject* sender);

  NSBundle* bundle() const { return bundle_; }
  void setBundle(NSBundle* bundle) { bundle_ = bundle; }

 private:
  void stopObserving();
  // The encoding of the scrambled password's bytes: the printer's, or UTF-8 without a PPD.
  CFStringEncoding passwordEncoding() const;

  // Outlets.
  Ref<BasicPdeView> vmbView;
  Ref<VmbModel> vmbModel;
  Ref<NSTextField> userNameTextField;
  Ref<NSTextField> passwordTextField;
  Ref<NSTextField> docNameTextField;

  Ref<NSBundle> bundle_;
  ppd_file_t* ppd = nullptr;  // not owned
  Ref<InputStringChecker> userNameFormatter;
  Ref<InputStringChecker> passwordFormatter;
  Ref<InputStringChecker> docNameFormatter;
  bool observing_ = false;
};

}  // namespace ZT_PDE_PREFIX
