// Small functions that both panels share: PPD look-ups, the print-settings string encoding and its
// slash-decimal form, the system version, user and group tests, address resolution, UTF-16 buffers.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <cups/ppd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// ---- PPD access -----------------------------------------------------------------------------

// zt::FindPPDAttrByPrefix (the contract's lookup, which the filter uses too) under the panels' name:
// the first attribute whose keyword begins with name, null also for a null or empty name or a null
// PPD. spec is not used.
ppd_attr_t* ppdFindAttr_ALT(ppd_file_t* ppd, const char* name, const char* spec);

// The value of the first attribute that begins with name, read as UTF-8; null without a PPD, without
// such an attribute, or when its value is not UTF-8.
Ref<NSString> CopyPPDAttribute(ppd_file_t* ppd, const char* name);

// The encoding of the texts that the panels put into the print settings, chosen by the PPD's
// ZTPrinterLanguageEncoding value (exact, case-sensitive); Shift_JIS X0213 for anything else.
CFStringEncoding GetEncodingInfoFromPPD(ppd_file_t* ppd);

// ---- Ticket-string encoding -----------------------------------------------------------------

// The string in the given encoding as it goes into the print settings: the string itself, or its
// slash-decimal form when its bytes hold a comma, apostrophe, backslash or slash. Null (with a
// message on standard error) when it does not fit 255 bytes or the encoding cannot represent it.
Ref<NSString> CopyEncodedString(CFStringRef string, CFStringEncoding encoding);

// The reverse of CopyEncodedString: a text that does not begin with "/" is returned as it is.
// Null (with a message on standard error) for a null string, a text of more than 255 bytes, or
// bytes that are not valid in the encoding.
Ref<NSString> CopyDecodedString(CFStringRef string, CFStringEncoding encoding);

// ---- System version -------------------------------------------------------------------------

// A four-character selector code as a 32-bit big-endian number: FourCharCode("sysv") == 0x73797376.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

inline constexpr uint32_t gestaltSystemVersion = FourCharCode("sysv");       // packed 0x1068
inline constexpr uint32_t gestaltSystemVersionMajor = FourCharCode("sys1");  // 10
inline constexpr uint32_t gestaltSystemVersionMinor = FourCharCode("sys2");  // 6
inline constexpr uint32_t gestaltSystemVersionBugFix = FourCharCode("sys3"); // 8

// The packed system version (0x1000 + minor << 4 + maintenance) made from a kernel release text:
// "10.8.0" gives 0x1068, "9.8.0" gives 0x1058, no text gives 0x1000. Fields are 4 bits wide.
int32_t PackedVersionFromKernelRelease(const char* release);

// The answer of one selector for a packed version; false (nothing written) for an unknown selector.
bool GestaltValueForSelector(uint32_t selector, int32_t packedVersion, int32_t* response);

// The system version by selector ('sysv' packed, 'sys1' major, 'sys2' minor, 'sys3' maintenance),
// from the kernel release, read once per process (0x1000 when it cannot be read). 0, or -1 with a
// message on standard error for another selector, *response then untouched.
OSErr Gestalt_ALT(uint32_t selector, SInt32* response);

// The 'sys2' answer (6 on 10.6.8), read once and kept.
int getOSMinorVersion();

// ---- Users and groups -----------------------------------------------------------------------

// 1 when the user's primary group is the group or the group lists the user as a member, else 0.
int CheckUserGroups(const char* userName, const char* groupName);

// CheckUserGroups for the process's user and the administrators' group (zplat::administratorGroup).
int IsUserAdmin();

// ---- Addresses ------------------------------------------------------------------------------

// Writes the numeric address of a host into the buffer (always terminated). A numeric address is
// copied as it stands, cut to fit; a name is resolved and its first answer that converts is written,
// a link-local IPv6 answer followed by "%" and its interface when all of it fits. 0, or 1 when the
// name cannot be resolved (or there is nothing to write into); the buffer is untouched if no answer
// converts.
int CopyResolvedIPAddress(const char* host, char* buffer, size_t bufferSize);

// ---- UTF-16 buffers -------------------------------------------------------------------------

// Index of the first zero code unit among the first lengthInBytes / 2 units; -1 when there is none,
// when the buffer is null or when the length is not positive.
int unicharLength(const uint16_t* buffer, long lengthInBytes);

}  // namespace ZT_PDE_PREFIX
