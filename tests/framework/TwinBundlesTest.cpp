// Two plug-ins built from the one framework source under the two bundle prefixes, loaded together.
#include <gtest/gtest.h>

#include <cstdint>

#include "FrameworkTestSupport.h"
#include "PdeFramework.h"

namespace {

struct Twin {
  const char* bundleName;
  const char* prefix;
};

constexpr Twin kTwins[] = {
    {"FrameworkTwinHueGuard", "com_zentro_print_pde_ZentroFCHueGuard_"},
    {"FrameworkTwinJobType", "com_zentro_print_pde_ZentroFCJobType_"},
};

std::string Name(const Twin& twin, const char* cls) { return std::string(twin.prefix) + cls; }

class TwinBundles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      bundles_[i] = zt::test::TwinBundle(kTwins[i].bundleName);
      ASSERT_NE(bundles_[i], nullptr);
      ASSERT_TRUE(bundles_[i]->load());
    }
  }

  // A panel made by the bundle's own plug-in class, as the print dialog makes it.
  Ref<PDEPanel> PanelOf(int i) {
    Class pluginClass = bundles_[i]->principalClass();
    if (pluginClass == nullptr) return nullptr;
    Ref<NSObject> object = pluginClass->createInstance();
    PDEPlugIn* plugin = ns_cast<PDEPlugIn>(object);
    if (plugin == nullptr || !plugin->initWithBundle(bundles_[i])) return nullptr;
    Ref<NSArray> panels = plugin->PDEPanelsForType_withHostInfo(kGeneralPrintDialogTypeIDStr, callback_);
    return panels && panels->count() == 1 ? Ref<PDEPanel>(ns_cast<PDEPanel>(panels->firstObject())) : nullptr;
  }

  static unsigned long long Number(PDEPanel* panel, const char* key) {
    return static_cast<unsigned long long>(zplat::unboxInteger(panel->valueForKey(key)));
  }

  NSBundle* bundles_[2] = {};
  Ref<zt::test::TestCallback> callback_{new zt::test::TestCallback()};
};

TEST_F(TwinBundles, EachRegistersTheFrameworkClassesUnderItsOwnPrefix) {
  for (const char* cls : {"BasicPdeInterface", "UtilityService", "TwinPdeInterface", "TwinPdePlugin"}) {
    Class mine[2] = {bundles_[0]->classNamed(Name(kTwins[0], cls).c_str()),
                     bundles_[1]->classNamed(Name(kTwins[1], cls).c_str())};
    ASSERT_NE(mine[0], nullptr) << Name(kTwins[0], cls);
    ASSERT_NE(mine[1], nullptr) << Name(kTwins[1], cls);
    EXPECT_NE(mine[0], mine[1]) << cls;
    EXPECT_EQ(bundles_[0]->classNamed(Name(kTwins[1], cls).c_str()), nullptr) << cls;
    EXPECT_EQ(bundles_[1]->classNamed(Name(kTwins[0], cls).c_str()), nullptr) << cls;
  }
  EXPECT_STREQ(bundles_[0]->principalClass()->name(), "com_zentro_print_pde_ZentroFCHueGuard_TwinPdePlugin");
  EXPECT_STREQ(bundles_[1]->principalClass()->name(), "com_zentro_print_pde_ZentroFCJobType_TwinPdePlugin");
}

TEST_F(TwinBundles, APanelIsOnlyAKindOfItsOwnFrameworkBase) {
  Ref<PDEPanel> panels[2] = {PanelOf(0), PanelOf(1)};
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(panels[i], nullptr) << kTwins[i].bundleName;
    const int other = 1 - i;
    EXPECT_EQ(panels[i]->className()->utf8(), Name(kTwins[i], "TwinPdeInterface"));
    EXPECT_TRUE(panels[i]->isKindOfClass(bundles_[i]->classNamed(Name(kTwins[i], "BasicPdeInterface").c_str())));
    EXPECT_FALSE(panels[i]->isKindOfClass(bundles_[other]->classNamed(Name(kTwins[other], "BasicPdeInterface").c_str())));
    // Nor is it this program's copy of the framework class.
    EXPECT_EQ(ns_cast<ztpde::BasicPdeInterface>(panels[i].get()), nullptr);
    EXPECT_FALSE(panels[i]->isKindOfClass(ztpde::BasicPdeInterface::klass()));
    // Each panel works from its own bundle.
    EXPECT_EQ(panels[i]->panelKind()->utf8(), std::string("com.zentro.test.") + kTwins[i].bundleName);
    EXPECT_EQ(panels[i]->panelName()->utf8(), "Twin Panel");
  }
}

TEST_F(TwinBundles, FunctionsAreEachBundlesOwn) {
  Ref<PDEPanel> a = PanelOf(0), b = PanelOf(1);
  ASSERT_TRUE(a && b);
  for (const char* probe : {"copyEncodedStringAddress", "isSandboxedAddress"}) {
    const unsigned long long inA = Number(a, probe), inB = Number(b, probe);
    EXPECT_NE(inA, 0u) << probe;
    EXPECT_NE(inA, inB) << probe;
  }
  EXPECT_NE(Number(a, "copyEncodedStringAddress"), reinterpret_cast<uintptr_t>(&ztpde::CopyEncodedString));
  EXPECT_NE(Number(a, "isSandboxedAddress"), reinterpret_cast<uintptr_t>(&ztpde::UtilityService::isSandboxed));
}

TEST_F(TwinBundles, StaticCachesAreEachBundlesOwn) {
  Ref<PDEPanel> a = PanelOf(0), b = PanelOf(1);
  ASSERT_TRUE(a && b);
  {
    zt::test::ScopedEnv home("HOME", "/Users/me/Library/Containers/com.zentro.host/Data");
    EXPECT_EQ(Number(a, "sandboxed"), 1u);
  }
  zt::test::ScopedEnv home("HOME", "/home/me");
  EXPECT_EQ(Number(b, "sandboxed"), 0u);  // decided by its own first call
  EXPECT_EQ(Number(a, "sandboxed"), 1u);  // the first bundle keeps what it decided
}

TEST_F(TwinBundles, SystemVersionCachesAreEachBundlesOwn) {
  Ref<PDEPanel> a = PanelOf(0), b = PanelOf(1);
  ASSERT_TRUE(a && b);
  {
    zt::test::ScopedEnv kernel("ZT_KERNEL_RELEASE", "10.8.0");
    EXPECT_EQ(Number(a, "systemVersion"), 0x1068u);
  }
  zt::test::ScopedEnv kernel("ZT_KERNEL_RELEASE", "9.8.0");
  EXPECT_EQ(Number(b, "systemVersion"), 0x1058u);
  EXPECT_EQ(Number(b, "minorVersion"), 5u);
  EXPECT_EQ(Number(a, "systemVersion"), 0x1068u);
  EXPECT_EQ(Number(a, "minorVersion"), 6u);
}

}  // namespace
