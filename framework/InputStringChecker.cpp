/*
 * Vets each edit of a text field against a length limit and a table of accepted UTF-16 code units.
 * checkerWithLimits sets up both, and the partial-string check reads them for every candidate
 * text. The conversions between object and text do no checking, so the limits act on edits alone.
 */
#include "InputStringChecker.h"

#include <cstring>
#include <limits>

namespace ZT_PDE_PREFIX {

ZP_IMPLEMENT_CLASS(InputStringChecker, ZT_PDE_CLASS_NAME("InputStringChecker")) {}

namespace {
// One flag for each value of a 16-bit code unit, so a unit can index the table directly without a
// bounds check.
constexpr size_t kCodeUnitValues = 65536;
}  // namespace

InputStringChecker::InputStringChecker() : maxLength(std::numeric_limits<uint64_t>::max()) {}

Ref<InputStringChecker> InputStringChecker::checkerWithLimits(uint64_t maxLength, const uint16_t* ranges) {
  Ref<InputStringChecker> checker(new InputStringChecker());
  checker->setMaxLength(maxLength);
  checker->setAcceptableCodeRange(ranges);
  return checker;
}

void InputStringChecker::setAcceptableCodeRange(const uint16_t* ranges) {
  if (ranges == nullptr) return;
  if (acceptableCodeRange == nullptr) acceptableCodeRange = std::make_unique<uint8_t[]>(kCodeUnitValues);
  std::memset(acceptableCodeRange.get(), 0, kCodeUnitValues);
  // A list that starts with 0 leaves the table cleared, and then only the empty text passes.
  for (const uint16_t* pair = ranges; pair[0] != 0; pair += 2) {
    // The counter is wider than the bounds, since a 16-bit one would wrap at a high bound of
    // 0xFFFF and loop forever. kUserNameAcceptableRange sets 95 + 96 = 191 flags.
    for (uint32_t unit = pair[0]; unit <= pair[1]; ++unit) acceptableCodeRange[unit] = 1;
  }
}

Ref<NSString> InputStringChecker::stringForObjectValue(NSObject* obj) { return Ref<NSString>(ns_cast<NSString>(obj)); }

bool InputStringChecker::getObjectValue_forString_errorDescription(Ref<NSObject>* obj, NSString* string,
                                                                   Ref<NSString>* /*error*/) {
  if (obj != nullptr) *obj = string != nullptr ? NSString::stringWithString(string) : nullptr;
  return true;
}

bool InputStringChecker::isPartialStringValid_newEditingString_errorDescription(NSString* partialString,
                                                                                Ref<NSString>* /*newString*/,
                                                                                Ref<NSString>* /*error*/) {
  const NSUInteger length = partialString != nullptr ? partialString->length() : 0;
  if (length > maxLength) return false;
  if (acceptableCodeRange == nullptr) return true;
  for (NSUInteger i = 0; i < length; ++i) {
    if (acceptableCodeRange[partialString->characterAtIndex(i)] == 0) return false;
  }
  return true;
}

}  // namespace ZT_PDE_PREFIX
