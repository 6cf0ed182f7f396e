// Print settings: ordered store and conversion to and from CUPS options.
#include <ApplicationServices/ApplicationServices.h>
#include <zplat/PrintCore.h>

#include <gtest/gtest.h>

namespace {

// These tests check the print settings store through its set, get and entry-listing calls, through
// a conversion from CUPS options and back, and through the identifier a printer reports. Values go
// in by key and come out either one at a time, as an object plus a status code, or as ordered text
// pairs. Each test builds its own store, so none relies on what another left behind.
TEST(PrintSettings, GetAndSetKeepTheOrderOfFirstSetting) {
  Ref<OpaquePMPrintSettings> s = zplat::PMPrintSettingsCreate();
  EXPECT_EQ(PMPrintSettingsSetValue(s, NSSTR("b"), NSSTR("1"), false), noErr);
  EXPECT_EQ(PMPrintSettingsSetValue(s, NSSTR("a"), NSSTR("2"), false), noErr);
  EXPECT_EQ(PMPrintSettingsSetValue(s, NSSTR("b"), NSSTR("3"), false), noErr);
  CFTypeRef v = nullptr;
  EXPECT_EQ(PMPrintSettingsGetValue(s, NSSTR("b"), &v), noErr);
  EXPECT_TRUE(ns_cast<NSString>(v)->isEqualToString(NSSTR("3")));
  // v still holds the value found for "b", so the null check after this lookup proves that a miss
  // clears the output.
  EXPECT_EQ(PMPrintSettingsGetValue(s, NSSTR("zz"), &v), kPMKeyNotFound);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(PMPrintSettingsGetValue(nullptr, NSSTR("b"), &v), kPMInvalidParameter);
  auto entries = zplat::PMPrintSettingsEntries(s);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], std::make_pair(std::string("b"), std::string("3")));
  // A locked value stays; a null value removes an unlocked key.
  EXPECT_EQ(PMPrintSettingsSetValue(s, NSSTR("lock"), NSSTR("x"), true), noErr);
  EXPECT_EQ(PMPrintSettingsSetValue(s, NSSTR("lock"), NSSTR("y"), false), kPMKeyLocked);
  EXPECT_EQ(PMPrintSettingsSetValue(s, NSSTR("a"), nullptr, false), noErr);
  // Three keys were set (b, a, lock) and "a" was removed, which leaves b and lock.
  EXPECT_EQ(zplat::PMPrintSettingsEntries(s).size(), 2u);
}

TEST(PrintSettings, ToAndFromCupsOptions) {
  cups_option_t* opts = nullptr;
  int n = cupsParseOptions("com.zentro.print.printsettings.PrintType=5 DocumentName='a b' media=A4", 0, &opts);
  Ref<OpaquePMPrintSettings> s = zplat::PMPrintSettingsCreateWithCUPSOptions(n, opts);
  // The options are freed before any value is read, so the settings must hold copies and not
  // pointers into opts.
  cupsFreeOptions(n, opts);
  CFTypeRef v = nullptr;
  ASSERT_EQ(PMPrintSettingsGetValue(s, NSSTR("DocumentName"), &v), noErr);
  EXPECT_STREQ(ns_cast<NSString>(v)->UTF8String(), "a b");
  PMPrintSettingsSetValue(s, NSSTR("copies"), NSNumber::numberWithInt(2), false);
  PMPrintSettingsSetValue(s, NSSTR("collate"), NSNumber::numberWithBool(true), false);
  PMPrintSettingsSetValue(s, NSSTR("ignored"), NSArray::array(), false);  // no text form
  cups_option_t* out = nullptr;
  int m = zplat::PMPrintSettingsCopyCUPSOptions(s, 0, &out);
  // Three parsed options plus copies and collate make 5; the array adds nothing to the count.
  EXPECT_EQ(m, 5);
  EXPECT_STREQ(cupsGetOption("com.zentro.print.printsettings.PrintType", m, out), "5");
  EXPECT_STREQ(cupsGetOption("DocumentName", m, out), "a b");
  EXPECT_STREQ(cupsGetOption("copies", m, out), "2");
  EXPECT_STREQ(cupsGetOption("collate", m, out), "true");
  EXPECT_EQ(cupsGetOption("ignored", m, out), nullptr);
  cupsFreeOptions(m, out);
}

TEST(PrintSettings, PrinterIdentifier) {
  Ref<OpaquePMPrinter> p = zplat::PMPrinterCreate(NSSTR("Office"), nullptr, "");
  EXPECT_STREQ(PMPrinterGetID(p)->UTF8String(), "Office");
  EXPECT_EQ(PMPrinterGetID(nullptr), nullptr);
}

}  // namespace
