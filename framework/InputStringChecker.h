// The formatter on the panels' text fields: refuses every edit that would make the text longer than
// a limit (in UTF-16 code units) or put in a code unit outside the accepted ranges. It changes
// nothing itself, so a refused edit leaves the field as it was.
#pragma once

#include <AppKit/AppKit.h>

#include <cstdint>
#include <memory>

#include "PdePrefix.h"

namespace ZT_PDE_PREFIX {

// The code units accepted in user names, in both panels: printable ASCII and Latin-1. (Each panel
// keeps its own list for passwords, which differ.)
inline constexpr uint16_t kUserNameAcceptableRange[] = {0x0020, 0x007E, 0x00A0, 0x00FF, 0};

class InputStringChecker : public NSFormatter {
  ZP_CLASS(InputStringChecker, NSFormatter)
  InputStringChecker();

  // A new checker with the limit and the accepted ranges (see setAcceptableCodeRange).
  static Ref<InputStringChecker> checkerWithLimits(uint64_t maxLength, const uint16_t* ranges);

  void setMaxLength(uint64_t maxLength) { this->maxLength = maxLength; }

  // Accepts exactly the code units of the listed ranges from now on (a later list replaces an
  // earlier one). The list holds pairs of inclusive bounds, low then high, ended by a low bound of 0;
  // it is copied, so the caller may reuse it at once. A null list changes nothing.
  void setAcceptableCodeRange(const uint16_t* ranges);

  // The object itself when it is a string, else nil.
  Ref<NSString> stringForObjectValue(NSObject* obj) override;
  // A copy of the string; always accepted.
  bool getObjectValue_forString_errorDescription(Ref<NSObject>* obj, NSString* string, Ref<NSString>* error) override;
  // Refuses a text that is too long or holds a code unit that is not accepted; proposes nothing.
  bool isPartialStringValid_newEditingString_errorDescription(NSString* partialString, Ref<NSString>* newString,
                                                              Ref<NSString>* error) override;

 private:
  uint64_t maxLength;                                // no limit after creation
  std::unique_ptr<uint8_t[]> acceptableCodeRange;    // 65 536 flags, 1 = accepted; null: all accepted
};

}  // namespace ZT_PDE_PREFIX
