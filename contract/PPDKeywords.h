// The vendor and standard PPD keywords that any Zentro deliverable reads.
// This header is the one list: the filter, the framework and both panels take their names from here.
// Names are given without the leading asterisk, as the libcups lookups want them.
#pragma once

namespace zt::ppdkw {

// Character set of texts for the printer (filter: exact + following attributes; panels: prefix).
inline constexpr const char kZTPrinterLanguageEncoding[] = "ZTPrinterLanguageEncoding";
// Standard keywords the filter falls back to (parsed by libcups into lang_encoding / lang_version).
inline constexpr const char kLanguageEncoding[] = "LanguageEncoding";
inline constexpr const char kLanguageVersion[] = "LanguageVersion";

// Length-limit keywords ("Byte,1,32" form), read exactly by the filter.
inline constexpr const char kZTPTUserIDLimit[] = "ZTPTUserIDLimit";
inline constexpr const char kZTPTPasswdLimit[] = "ZTPTPasswdLimit";
inline constexpr const char kZTPTDocNameLimit[] = "ZTPTDocNameLimit";
inline constexpr const char kZTJAUserIDLimit[] = "ZTJAUserIDLimit";
inline constexpr const char kZTJAPasswdLimit[] = "ZTJAPasswdLimit";  // also read by HueGuardPDE (prefix)
inline constexpr const char kZTJAHostNameLimit[] = "ZTJAHostNameLimit";
inline constexpr const char kZTJADocNameLimit[] = "ZTJADocNameLimit";
inline constexpr const char kZTJALoginIDLimit[] = "ZTJALoginIDLimit";
inline constexpr const char kZTJADateStringLimit[] = "ZTJADateStringLimit";
inline constexpr const char kZTJATimeStringLimit[] = "ZTJATimeStringLimit";

// Feature decomposition (filter, prefix lookups).
inline constexpr const char kZTPSDecompMode[] = "ZTPSDecompMode";
inline constexpr const char kZTDefaultBitsPerPixel[] = "ZTDefaultBitsPerPixel";

// Watermark on pages closed by a bare "showpage" (filter, exact lookup; only the value True).
inline constexpr const char kZTWatermarkShowpage[] = "ZTWatermarkShowpage";
// Our watermark option: None, a common text, or Custom.TEXT (filter, marked choice).
inline constexpr const char kZTWatermark[] = "ZTWatermark";

// Panels (prefix lookups unless noted).
inline constexpr const char kZTLocalizableFileIndex[] = "ZTLocalizableFileIndex";
inline constexpr const char kZTHueGuardNibName[] = "ZTHueGuardNibName";
inline constexpr const char kZTJAUsePassword[] = "ZTJAUsePassword";
inline constexpr const char kZTJAPasswdScope[] = "ZTJAPasswdScope";
inline constexpr const char kZTJAHelpBookName[] = "ZTJAHelpBookName";
inline constexpr const char kZTJAHelpFolderName[] = "ZTJAHelpFolderName";
inline constexpr const char kZTJobTypeNibName[] = "ZTJobTypeNibName";
inline constexpr const char kZTPTAllowNullPassword[] = "ZTPTAllowNullPassword";
inline constexpr const char kOption2[] = "Option2";        // marked choice
inline constexpr const char kZTHardDisk[] = "ZTHardDisk";  // marked choice, only when Option2 has none
inline constexpr const char kZTPTSecurePrintDefault[] = "ZTPTSecurePrintDefault";
inline constexpr const char kZTPTHelpBookName[] = "ZTPTHelpBookName";
inline constexpr const char kZTPTHelpFolderName[] = "ZTPTHelpFolderName";

// Option keywords recognised in the job's "%%BeginFeature:" lines (with their asterisk, as they
// stand in the PostScript). The first five fill the colour-processing slots by containment.
inline constexpr const char kFeatZTColorMode[] = "ZTColorMode";
inline constexpr const char kFeatZTRGBImageType[] = "ZTRGBImageType";
inline constexpr const char kFeatZTRGBInputProfile[] = "ZTRGBInputProfile";
inline constexpr const char kFeatZTRGBCorrection[] = "ZTRGBCorrection";
inline constexpr const char kFeatZTEngineScreen[] = "ZTEngineScreen";
inline constexpr const char kFeatZTFrameMode[] = "ZTFrameMode";

// Job options of ours for the dialogs that know no panels (lpoptions, the GTK and Qt dialogs, the
// CUPS web interface); the filter reads their marked choices. They are JCL options, so that no
// PostScript feature code (which would carry a passcode in the clear) goes into the job.
inline constexpr const char kZTJobType[] = "ZTJobType";              // pick-one, choices below
inline constexpr const char kZTHoldKey[] = "ZTHoldKey";              // "None" or a custom passcode
inline constexpr const char kZTHoldUserName[] = "ZTHoldUserName";    // "Login" or a custom text
inline constexpr const char kZTHoldDocName[] = "ZTHoldDocName";      // "Auto" or a custom text
inline constexpr const char kZTAccounting[] = "ZTAccounting";        // "None", "Login" or a custom user ID
inline constexpr const char kZTAccountGroup[] = "ZTAccountGroup";    // "None" or a custom text
inline constexpr const char kZTAccountPassword[] = "ZTAccountPassword";  // "None" or a custom password
// Their choices.
inline constexpr const char kChoiceAuto[] = "Auto";
inline constexpr const char kChoiceCustom[] = "Custom";
inline constexpr const char kChoiceNone[] = "None";
inline constexpr const char kChoiceLogin[] = "Login";
inline constexpr const char kJobTypeNormal[] = "Normal";
inline constexpr const char kJobTypeSecure[] = "Secure";
inline constexpr const char kJobTypeProof[] = "Proof";
inline constexpr const char kJobTypePrivateMailbox[] = "PrivateMailbox";
inline constexpr const char kJobTypePublicMailbox[] = "PublicMailbox";

// The site's accounting policy, which only the administrator sets (in the queue's PPD; it is no
// option, so no job can change it). The filter reads it exactly; any other value, or none, is
// kAccountingOptional: a job is accounted when it asks to be.
inline constexpr const char kZTAccountingPolicy[] = "ZTAccountingPolicy";
inline constexpr const char kAccountingOptional[] = "Optional";
// Every job is accounted: one that asks for no accounting is accounted under its CUPS user name.
inline constexpr const char kAccountingRequired[] = "Required";
// As Required, and the user ID is always the CUPS user name: a job that enters another is refused.
inline constexpr const char kAccountingUserIsLogin[] = "UserIsLogin";

// Standard CUPS keywords the sample PPDs carry, so that cupsd offers the job attributes that the
// filter reads (job-password of up to 12 digits, job-account-id, job-accounting-user-id).
inline constexpr const char kCupsJobPassword[] = "cupsJobPassword";
inline constexpr const char kCupsJobAccountId[] = "cupsJobAccountId";
inline constexpr const char kCupsJobAccountingUserId[] = "cupsJobAccountingUserId";

}  // namespace zt::ppdkw
