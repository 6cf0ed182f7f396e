// Bundles: information dictionary, languages, resources, string tables, and two plug-ins with
// same-named classes and functions loaded side by side.
#include <PrintDialog/PDEPluginInterface.h>
#include <zplat/Bundle.h>
#include <zplat/PDEPluginInterface.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Opens two fixture plug-ins, TwinA and TwinB, and checks what their bundles answer, first as
// folders of data and then as loaded code. The data tests ask for dictionary entries, resource
// paths and translated strings, which depend on the user's language, so the fixture class fixes
// the language and drops cached choices before each test. The code tests load both plug-ins into
// one process and follow the path from principal class to plug-in object to panel, to show that
// equal names do not mix. The BundleBuild tests work without the fixture class: one inspects the
// exported symbols, the other loads panels as a host would.
NSBundle* twin(const char* name) {
  return NSBundle::bundleWithPath(NSString::stringWithFormat("%s/%s.plugin", ZT_FIXTURE_PLUGINS, name));
}

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // By the usual locale rules these three variables take precedence over LANG, so they must be
    // gone for LANG to decide.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
    // Comes after the environment is set. Bundle objects are shared per folder within the process,
    // so a language chosen in an earlier test could otherwise show up in this one.
    zplat::resetLocalizationCaches();
  }
};

TEST_F(BundleTest, InformationDictionaryAndLookupByIdentifier) {
  NSBundle* a = twin("TwinA");
  ASSERT_TRUE(a);
  EXPECT_EQ(twin("TwinA"), a);  // one bundle object per folder
  EXPECT_STREQ(a->bundleIdentifier()->UTF8String(), "com.zentro.test.TwinA");
  // The lookup finds the bundle that twin() opened above, and both interfaces must return that
  // same object, not an equal one.
  EXPECT_EQ(NSBundle::bundleWithIdentifier(NSSTR("com.zentro.test.TwinA")), a);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(NSSTR("com.zentro.test.TwinA")), a);
  EXPECT_EQ(NSBundle::bundleWithIdentifier(NSSTR("com.zentro.test.None")), nullptr);
  EXPECT_EQ(NSBundle::bundleWithPath(NSSTR("/nonexistent/X.plugin")), nullptr);
  // Localised information: InfoPlist.strings wins over Info.plist, but not for the raw dictionary.
  EXPECT_STREQ(ns_cast<NSString>(CFBundleGetValueForInfoDictionaryKey(a, NSSTR("CFBundleName")))->UTF8String(), "Twin (English)");
  // The raw dictionary keeps the name from Info.plist, while the call above gives the localised
  // one.
  EXPECT_STREQ(ns_cast<NSString>(CFBundleGetInfoDictionary(a)->objectForKey("CFBundleName"))->UTF8String(), "TwinA");
  EXPECT_STREQ(ns_cast<NSString>(a->objectForInfoDictionaryKey("CFBundleHelpBookName"))->UTF8String(), "Twin Help");
  Ref<NSURL> url = CFBundleCopyBundleURL(a);
  FSRef ref;
  ASSERT_TRUE(CFURLGetFSRef(url, &ref));
  // The way from bundle to URL to FSRef must end at the path it started from.
  EXPECT_EQ(ref.path, a->bundlePath()->utf8());
}

TEST_F(BundleTest, ResourcesComeFromTheLanguageFolderFirst) {
  NSBundle* a = twin("TwinA");
  ASSERT_TRUE(a);
  EXPECT_STREQ(a->localization()->UTF8String(), "English");
  // The language folder is searched before Resources itself, and a null type means that the name
  // already carries its extension. "../Info" with type plist would lead out of Resources to the
  // bundle's own Contents/Info.plist, and must not be found.
  struct Case {
    const char* name;
    const char* type;
    const char* suffix;  // null: not found
  } cases[] = {
      {"both", "txt", "/Contents/Resources/English.lproj/both.txt"},
      {"only", "txt", "/Contents/Resources/English.lproj/only.txt"},
      {"plain", "txt", "/Contents/Resources/plain.txt"},
      {"plain.txt", nullptr, "/Contents/Resources/plain.txt"},
      {"missing", "txt", nullptr},
      {"../Info", "plist", nullptr},
  };
  for (const Case& c : cases) {
    Ref<NSString> p = a->pathForResource_ofType(NSString::stringWithUTF8(c.name), c.type ? NSString::stringWithUTF8(c.type) : nullptr);
    if (!c.suffix) {
      EXPECT_EQ(p, nullptr) << c.name;
      continue;
    }
    // Fatal, since the next line uses p.
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->utf8(), a->bundlePath()->utf8() + c.suffix);
  }
}

TEST_F(BundleTest, LocalizedStringsFallBackToTheKey) {
  NSBundle* a = twin("TwinA");
  ASSERT_TRUE(a);
  // The arguments are key, fallback value and table. A null table stands for Localizable, as the
  // first two checks show.
  auto L = [&](const char* key, NSString* value, NSString* table) {
    return a->localizedStringForKey_value_table(NSString::stringWithUTF8(key), value, table)->utf8();
  };
  EXPECT_EQ(L("Custom PDE Title", nullptr, nullptr), "Twin Panel");
  EXPECT_EQ(L("Custom PDE Title", nullptr, NSSTR("Localizable")), "Twin Panel");
  EXPECT_EQ(L("Both", nullptr, NSSTR("Localizable2")), "Both (printer table)");
  EXPECT_EQ(L("Custom PDE Title", nullptr, NSSTR("Localizable2")), "Custom PDE Title");  // not in that table
  EXPECT_EQ(L("No Such Key", nullptr, nullptr), "No Such Key");
  EXPECT_EQ(L("No Such Key", NSSTR(""), nullptr), "No Such Key");
  // A fallback value, when given, is preferred to the key.
  EXPECT_EQ(L("No Such Key", NSSTR("Fallback"), nullptr), "Fallback");
  // A table that does not exist behaves like a table without the key.
  EXPECT_EQ(L("No Such Key", nullptr, NSSTR("NoSuchTable")), "No Such Key");
}

TEST_F(BundleTest, TheUsersLanguageChoosesTheFolder) {
  setenv("LANG", "de_DE.UTF-8", 1);
  // Without this the language found under the former LANG could still be in use.
  zplat::resetLocalizationCaches();
  NSBundle* a = twin("TwinA");
  ASSERT_TRUE(a);
  // de_DE.UTF-8 has to match a folder named for the language alone.
  EXPECT_STREQ(a->localization()->UTF8String(), "de");
  EXPECT_STREQ(a->localizedStringForKey_value_table(NSSTR("Custom PDE Title"), nullptr, nullptr)->UTF8String(), "Zwillingsfeld");
  EXPECT_STREQ(a->localizedStringForKey_value_table(NSSTR("OK"), nullptr, nullptr)->UTF8String(), "OK");
  // Put back for the tests that do not use this fixture class and so do not run its SetUp.
  setenv("LANG", "C.UTF-8", 1);
  zplat::resetLocalizationCaches();
}

TEST_F(BundleTest, TwoBundlesWithSameNamedClassesAndFunctionsStayApart) {
  NSBundle* a = twin("TwinA");
  NSBundle* b = twin("TwinB");
  ASSERT_TRUE(a && b);
  // Both are loaded before either is used, so any clash between their symbols would already be in
  // effect in the checks below.
  ASSERT_TRUE(a->load());
  ASSERT_TRUE(b->load());
  Class pa = a->principalClass();
  Class pb = b->principalClass();
  ASSERT_TRUE(pa && pb);
  EXPECT_STREQ(pa->name(), "com_zentro_test_TwinA_Plugin");
  EXPECT_STREQ(pb->name(), "com_zentro_test_TwinB_Plugin");
  EXPECT_NE(pa, pb);
  // Neither registry sees the other's classes.
  EXPECT_EQ(a->classNamed("com_zentro_test_TwinB_Panel"), nullptr);
  EXPECT_EQ(b->classNamed("com_zentro_test_TwinA_Panel"), nullptr);
  // Shows that the lookup itself works, so the null results above do come from the separation.
  EXPECT_NE(a->classNamed("com_zentro_test_TwinA_Panel"), nullptr);
  // The same unprefixed plain function in both: each bundle's classes call their own.
  for (NSBundle* bundle : {a, b}) {
    Ref<NSObject> obj = bundle->principalClass()->createInstance();
    auto* plugin = ns_cast<PDEPlugIn>(obj);
    ASSERT_TRUE(plugin);
    // The plug-in is given its bundle before it is asked for panels.
    EXPECT_TRUE(plugin->initWithBundle(bundle));
    Ref<NSArray> none = plugin->PDEPanelsForType_withHostInfo(NSSTR("other"), nullptr);
    // An unknown dialog type gives an empty array, not null.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0u);
    Ref<NSArray> panels = plugin->PDEPanelsForType_withHostInfo(kGeneralPrintDialogTypeIDStr, nullptr);
    ASSERT_EQ(panels->count(), 1u);
    auto* panel = ns_cast<PDEPanel>(panels->firstObject());
    ASSERT_TRUE(panel);
    // If the plain functions of the two plug-ins were merged at load time, one bundle's panel
    // would report the other's name here.
    std::string expected = bundle == a ? "TwinA" : "TwinB";
    EXPECT_EQ(panel->panelName()->utf8(), expected);
    EXPECT_TRUE(panel->panelKind()->isEqualToString(bundle->bundleIdentifier()));
    EXPECT_EQ(std::string(panel->className()->UTF8String()), "com_zentro_test_" + expected + "_Panel");
  }
}

}  // namespace

namespace {

TEST(BundleBuild, APlugInExportsOnlyItsEntryPoint) {
  for (const char* twin : {"TwinA", "TwinB"}) {
    std::string so = std::string(ZT_FIXTURE_PLUGINS) + "/" + twin + ".plugin/Contents/Linux/" + twin + ".so";
    // -D with --defined-only lists the dynamic symbols the file itself provides and leaves out
    // those it imports. Standard error is joined in, so that the failure message below can show
    // why nm failed.
    FILE* p = popen(("nm -D --defined-only '" + so + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int rc = pclose(p);
    // Checked before parsing, because error text from nm would otherwise be taken for symbol
    // names.
    ASSERT_EQ(rc, 0) << out;
    std::vector<std::string> names;
    size_t start = 0;
    while (start < out.size()) {
      size_t nl = out.find('\n', start);
      std::string line = out.substr(start, nl - start);
      // nm prints address, type and name, so the name follows the last blank. In a line without a
      // blank, rfind returns npos, npos + 1 wraps to 0, and the whole line is kept.
      names.push_back(line.substr(line.rfind(' ') + 1));
      // A last line without a newline ends the loop instead of wrapping back to the start.
      start = nl == std::string::npos ? out.size() : nl + 1;
    }
    EXPECT_EQ(names, std::vector<std::string>{ZP_BUNDLE_ENTRY_NAME}) << out;
  }
}

}  // namespace

namespace {

TEST(BundleBuild, LoadingAPlugInsPanelsForAHost) {
  Ref<zplat::HostCallback> host(new zplat::HostCallback());
  // A printer with a name but no PPD: the host then has no PPD file, yet still has print settings.
  host->printer = zplat::PMPrinterCreate(NSSTR("Office"), nullptr, "");
  EXPECT_EQ(host->ppdFile(), nullptr);
  ASSERT_TRUE(host->printSettings());
  std::vector<Ref<PDEPanel>> panels;
  std::string why;
  EXPECT_TRUE(zplat::loadPrintDialogPanels(std::string(ZT_FIXTURE_PLUGINS) + "/TwinB.plugin", host, panels, &why)) << why;
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_STREQ(panels[0]->panelName()->UTF8String(), "TwinB");
  EXPECT_FALSE(zplat::loadPrintDialogPanels(std::string(ZT_TEST_DATA) + "/platform/data", host, panels, &why));
  EXPECT_NE(why.find("is no plug-in bundle"), std::string::npos) << why;
  // A failed load leaves the panels of the earlier load in the vector.
  EXPECT_EQ(panels.size(), 1u);
}

}  // namespace
