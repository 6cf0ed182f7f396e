/*
 * Tests the common base of the print panels and the plug-in template that creates them. One panel
 * type only inherits and exposes the base's fields, another fails its initialisation, and each is
 * wrapped in a plug-in. Panels are made directly by MakePanel() or by asking a plug-in for a
 * dialog type, with a stand-alone host object that supplies the PPD. The checks then cover what a
 * panel keeps from creation, how its title is found and who owns the references.
 */
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "PdeFramework.h"
#include "PpdTestSupport.h"
#include <zplat/Bundle.h>

namespace ZT_PDE_PREFIX {

// A panel that only inherits, and exposes what the base keeps.
class PlainPanel : public BasicPdeInterface {
  ZP_CLASS(PlainPanel, BasicPdeInterface)
  NSBundle* bundle() const { return pluginBundle; }
  // Null when the host object was not a PDEPluginCallback.
  PDEPluginCallback* callback() const { return pdePluginCallbackObject; }
  ppd_file_t* thePPD() const { return ppd; }
  // Null when there is no PPD or the PPD does not choose a table.
  NSString* tableName() const { return localizedFileName; }
};
// The macro puts the plug-in's prefix before the name, so className() gives
// "zt_framework_test_PlainPanel".
ZP_IMPLEMENT_CLASS(PlainPanel, ZT_PDE_CLASS_NAME("PlainPanel")) {}

// A panel whose own initialisation fails.
class FailingPanel : public BasicPdeInterface {
  // A null result is how a panel reports failure; the plug-in has to pass it on instead of
  // returning an array.
  ZP_CLASS(FailingPanel, BasicPdeInterface)
  BasicPdeInterface* initWithCallback_andBundle(NSObject*, NSBundle*) override { return nullptr; }
};
ZP_IMPLEMENT_CLASS(FailingPanel, ZT_PDE_CLASS_NAME("FailingPanel")) {}

// The template argument alone decides which panel class the plug-in creates.
class PlainPlugin : public PdePlugin<PlainPanel> {
  ZP_CLASS(PlainPlugin, PdePlugin<PlainPanel>)
};
ZP_IMPLEMENT_CLASS(PlainPlugin, ZT_PDE_CLASS_NAME("PlainPlugin")) {}

class FailingPlugin : public PdePlugin<FailingPanel> {
  ZP_CLASS(FailingPlugin, PdePlugin<FailingPanel>)
};
ZP_IMPLEMENT_CLASS(FailingPlugin, ZT_PDE_CLASS_NAME("FailingPlugin")) {}

}  // namespace ZT_PDE_PREFIX

namespace {

using namespace ztpde;
using zt::test::TestCallback;

class PanelBase : public zt::test::LocalizedTest {
 protected:

  // Initialisation must hand back the same object, so the reference taken here stays the right
  // one. EXPECT is used because a googletest ASSERT cannot stand in a function that returns a
  // value.
  Ref<PlainPanel> MakePanel(NSObject* callback) {
    Ref<PlainPanel> panel(new PlainPanel());
    EXPECT_EQ(panel->initWithCallback_andBundle(callback, bundle_), panel.get());
    return panel;
  }

  Ref<TestCallback> callback_{new TestCallback()};
};

TEST_F(PanelBase, KindAndClassNamesComeFromThePlugIn) {
  Ref<PlainPanel> panel = MakePanel(callback_);
  ASSERT_NE(panel->panelKind(), nullptr);
  // The kind is the identifier of the bundle given at creation, not something the panel class
  // defines.
  EXPECT_EQ(panel->panelKind()->utf8(), "com.zentro.test.FrameworkTwinHueGuard");
  EXPECT_EQ(std::string(panel->className()->UTF8String()), "zt_framework_test_PlainPanel");
  EXPECT_TRUE(panel->isKindOfClass(BasicPdeInterface::klass()));
  EXPECT_EQ(std::string(BasicPdeInterface::klass()->name()), "zt_framework_test_BasicPdeInterface");
}

TEST_F(PanelBase, KeepsItsContextFromCreation) {
  // The index is appended to the table name: "2" selects "Localizable2". The PPD is declared
  // before the panel, so it is freed after it.
  zt::test::PpdPtr ppd = zt::test::MakePpd("*ZTLocalizableFileIndex: \"2\"\n");
  callback_->ppd = ppd.get();
  Ref<PlainPanel> panel = MakePanel(callback_);
  EXPECT_EQ(panel->bundle(), bundle_);
  EXPECT_EQ(panel->callback(), callback_.get());
  EXPECT_EQ(panel->thePPD(), ppd.get());
  ASSERT_NE(panel->tableName(), nullptr);
  EXPECT_EQ(panel->tableName()->utf8(), "Localizable2");
  // The PPD is taken once: a later change on the host does not reach the panel.
  callback_->ppd = nullptr;
  EXPECT_EQ(panel->thePPD(), ppd.get());
  EXPECT_EQ(callback_->retainCount(), 2u);  // ours and the panel's
  // Releasing the last reference destroys the panel, which must give up its hold on the host
  // object.
  panel = nullptr;
  EXPECT_EQ(callback_->retainCount(), 1u);
}

TEST_F(PanelBase, TitleFromTheTableThePpdChooses) {
  struct Case {
    std::string ppdLines;
    bool withPpd;
    const char* table;  // null: none
    std::string title;
  };
  // With index 9 the name "Localizable9" is kept although the bundle lacks that table, and the
  // title then comes from the default table. Only a PPD without the keyword, or no PPD, leaves the
  // table name null.
  const Case cases[] = {
      {"*ZTLocalizableFileIndex: \"2\"\n", true, "Localizable2", "Twin Printer Panel"},
      {"*ZTLocalizableFileIndex: \"9\"\n", true, "Localizable9", "Twin Panel"},  // no such table
      {"", true, nullptr, "Twin Panel"},
      {"", false, nullptr, "Twin Panel"},
  };
  for (const Case& c : cases) {
    zt::test::PpdPtr ppd = c.withPpd ? zt::test::MakePpd(c.ppdLines) : nullptr;
    callback_->ppd = ppd.get();
    Ref<PlainPanel> panel = MakePanel(callback_);
    if (c.table) {
      ASSERT_NE(panel->tableName(), nullptr);
      EXPECT_EQ(panel->tableName()->utf8(), c.table);
    } else {
      EXPECT_EQ(panel->tableName(), nullptr);
    }
    ASSERT_NE(panel->panelName(), nullptr);
    EXPECT_EQ(panel->panelName()->utf8(), c.title) << c.ppdLines;
  }
}

TEST_F(PanelBase, TitleIsLookedUpOnce) {
  Ref<PlainPanel> panel = MakePanel(callback_);
  NSString* first = panel->panelName();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->utf8(), "Twin Panel");
  // In German the bundle has another title, but the panel keeps the one it looked up.
  zt::test::ScopedEnv german("LANGUAGE", "de");
  // Without this reset the bundle could still answer in the old language, and an unchanged title
  // would not prove that the panel itself remembers it.
  zplat::resetLocalizationCaches();
  // Compares pointers, so the very same string object must be returned. The new panel on the next
  // line looks up its title afresh and gets the German one.
  EXPECT_EQ(panel->panelName(), first);
  EXPECT_EQ(MakePanel(callback_)->panelName()->utf8(), "Zwillingsfeld");
}

TEST_F(PanelBase, AHostObjectOfAnotherKindGivesNoPpd) {
  // The host object's class is checked before use: a string is treated like no host object, and
  // creation still succeeds.
  Ref<PlainPanel> panel = MakePanel(NSString::stringWithUTF8String("not a callback"));
  EXPECT_EQ(panel->callback(), nullptr);
  EXPECT_EQ(panel->thePPD(), nullptr);
  EXPECT_EQ(panel->tableName(), nullptr);
  Ref<PlainPanel> none = MakePanel(nullptr);
  EXPECT_EQ(none->thePPD(), nullptr);
}

TEST_F(PanelBase, PluginAnswersPanelRequests) {
  Ref<PlainPlugin> plugin(new PlainPlugin());
  EXPECT_TRUE(plugin->initWithBundle(bundle_));
  // A second initialisation reports success but changes nothing; the bundle check on the created
  // panel below depends on this.
  EXPECT_TRUE(plugin->initWithBundle(zt::test::TwinBundle("FrameworkTwinJobType")));  // the first one stays

  struct Case {
    NSString* type;
    NSUInteger panels;
  };
  const Case cases[] = {
      {kGeneralPrintDialogTypeIDStr, 1},
      {NSSTR("BDB091F4-E57F-11D3-B5CC-0050E4603278"), 0},
      {NSSTR("bdb091f4-e57f-11d3-b5cc-0050e4603277"), 0},  // compared exactly
      {NSSTR(""), 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    Ref<NSArray> panels = plugin->PDEPanelsForType_withHostInfo(c.type, callback_);
    ASSERT_NE(panels, nullptr) << "an empty array, not nil, for other types";
    ASSERT_EQ(panels->count(), c.panels);
    // An empty array has no first object to examine.
    if (c.panels == 0) continue;
    PlainPanel* panel = ns_cast<PlainPanel>(panels->firstObject());
    ASSERT_NE(panel, nullptr);
    // The plug-in must drop its own reference once the panel is in the array, or the panel would
    // outlive it.
    EXPECT_EQ(panel->retainCount(), 1u) << "the array holds the only reference";
    EXPECT_EQ(panel->bundle(), bundle_);
    EXPECT_EQ(panel->callback(), callback_.get());
  }
  // Every request makes a new panel.
  Ref<NSArray> a = plugin->PDEPanelsForType_withHostInfo(kGeneralPrintDialogTypeIDStr, callback_);
  Ref<NSArray> b = plugin->PDEPanelsForType_withHostInfo(kGeneralPrintDialogTypeIDStr, callback_);
  // Both arrays are still alive, so the first panel's address cannot have been reused and
  // different pointers mean different panels.
  EXPECT_NE(a->firstObject(), b->firstObject());
}

TEST_F(PanelBase, PluginAnswersNilWhenThePanelCannotBeMade) {
  Ref<FailingPlugin> plugin(new FailingPlugin());
  plugin->initWithBundle(bundle_);
  EXPECT_EQ(plugin->PDEPanelsForType_withHostInfo(kGeneralPrintDialogTypeIDStr, callback_), nullptr);
  // A type that is not served never gets as far as creating a panel, so even this plug-in answers
  // with an empty array. Callers can thus tell "nothing for this type" from "creation failed".
  Ref<NSArray> other = plugin->PDEPanelsForType_withHostInfo(NSSTR("other"), callback_);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->count(), 0u);
}

}  // namespace
