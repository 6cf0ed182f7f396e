#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "ZTVMTRLocalization.h"

namespace {

using namespace ztpde;

class Localization : public zt::test::LocalizedTest {
 protected:
  std::string L(const char* key, NSString* table, NSString* value = nullptr) {
    Ref<NSString> text =
        ztvmtrLocalizedStringForKey_value_table(bundle_, NSString::stringWithUTF8String(key), value, table);
    return text ? text->utf8() : "(nil)";
  }
};

TEST_F(Localization, PrinterTableThenDefaultTableThenTheKey) {
  struct Case {
    const char* key;
    NSString* table;
    std::string text;
  };
  NSString* printer = NSSTR("Localizable2");
  const Case cases[] = {
      {"In Both", printer, "Both, printer table"},
      {"Only Printer", printer, "From the printer table"},
      {"Only Default", printer, "From the default table"},
      {"Nowhere", printer, "Nowhere"},
      // A printer table that gives the key itself falls back like one that lacks it.
      {"Same In Printer", printer, "Same, default table"},
      {"In Both", nullptr, "Both, default table"},
      {"Only Printer", nullptr, "Only Printer"},
      {"Nowhere", nullptr, "Nowhere"},
      // A table that the bundle does not have.
      {"In Both", NSSTR("Localizable7"), "Both, default table"},
      {"Nowhere", NSSTR("Localizable7"), "Nowhere"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(L(c.key, c.table), c.text) << c.key << " in " << (c.table ? c.table->utf8() : "nil");
  }
}

TEST_F(Localization, DefaultValueAndNoBundle) {
  EXPECT_EQ(L("Nowhere", NSSTR("Localizable2"), NSSTR("fallback")), "fallback");
  // With a value, a key missing from the printer table comes back as that value: the default
  // table is asked only when the answer is the key itself.
  EXPECT_EQ(L("Only Default", NSSTR("Localizable2"), NSSTR("fallback")), "fallback");
  EXPECT_EQ(L("Only Printer", NSSTR("Localizable2"), NSSTR("fallback")), "From the printer table");
  Ref<NSString> key = NSSTR("In Both");
  EXPECT_EQ(ztvmtrLocalizedStringForKey_value_table(nullptr, key, nullptr, nullptr).get(), key.get());
}

}  // namespace
