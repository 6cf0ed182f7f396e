/*
 * Registers the accessors of the job-type controls' model under string keys and gives the model
 * its starting state. Key-value code reaches a property by its key here, so a key must stay in
 * step with those who bind to it or observe it. The model derives nothing: flags and colours hold
 * whatever was last set, and keeping them in step with the job type is the controller's work.
 */
#include "VmbModel.h"

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(VmbModel, ZT_PDE_CLASS_NAME("VmbModel")) {
  b.property("printType", &VmbModel::printType, &VmbModel::setPrintType);
  b.property("userName", &VmbModel::userName, &VmbModel::setUserName);
  b.property("password", &VmbModel::password, &VmbModel::setPassword);
  b.property("documentNameType", &VmbModel::documentNameType, &VmbModel::setDocumentNameType);
  b.property("documentName", &VmbModel::documentName, &VmbModel::setDocumentName);
  b.property("canStore", &VmbModel::canStore, &VmbModel::setCanStore);
  b.property("isStored", &VmbModel::isStored, &VmbModel::setIsStored);
  b.property("isSecure", &VmbModel::isSecure, &VmbModel::setIsSecure);
  b.property("isCustomDocName", &VmbModel::isCustomDocName, &VmbModel::setIsCustomDocName);
  b.property("canStoreColor", &VmbModel::canStoreColor, &VmbModel::setCanStoreColor);
  b.property("isStoredColor", &VmbModel::isStoredColor, &VmbModel::setIsStoredColor);
  b.property("isSecureColor", &VmbModel::isSecureColor, &VmbModel::setIsSecureColor);
  b.property("isCustomDocNameColor", &VmbModel::isCustomDocNameColor, &VmbModel::setIsCustomDocNameColor);
}

VmbModel::~VmbModel() {
  setPrintType(nullptr);
  setUserName(nullptr);
  setPassword(nullptr);
  setDocumentNameType(nullptr);
  setDocumentName(nullptr);
  setCanStore(nullptr);
  setIsStored(nullptr);
  setIsSecure(nullptr);
  setIsCustomDocName(nullptr);
  setCanStoreColor(nullptr);
  setIsStoredColor(nullptr);
  setIsSecureColor(nullptr);
  setIsCustomDocNameColor(nullptr);
}

// Texts start as empty strings, not nil. Values and flags are written separately, so a changed
// default needs its matching flag changed too: job type 0 goes with isStored and isSecure false.
void VmbModel::awakeFromNib() {
  setPrintType(NSNumber::numberWithInt(0));
  setUserName(NSString::string());
  setPassword(NSString::string());
  setDocumentNameType(NSNumber::numberWithInt(1));
  setDocumentName(NSString::string());
  setCanStore(NSNumber::numberWithBool(false));
  setIsStored(NSNumber::numberWithBool(false));
  setIsSecure(NSNumber::numberWithBool(false));
  // True because the document-name type set above is 1, an entered name.
  setIsCustomDocName(NSNumber::numberWithBool(true));
  setCanStoreColor(NSColor::lightGrayColor());
  setIsStoredColor(NSColor::lightGrayColor());
  setIsSecureColor(NSColor::lightGrayColor());
  setIsCustomDocNameColor(NSColor::lightGrayColor());
}

}  // namespace ZT_PDE_PREFIX
