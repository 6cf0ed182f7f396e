/*
 * Walks from the panel to its controller and on to the model by key, and finds controls by
 * identifier. A missing link gives null for whatever depends on it.
 */
#include "JobTypePanelHarness.h"

#include <zplat/UIDriver.h>

namespace zt::test {

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PanelTestEnvironment("zt-securejob-home"));

NSObject* JobTypePanel::controller() const {
  Ref<NSObject> c = panel() != nullptr ? panel()->valueForKey("vmbController") : nullptr;
  return c.get();  // held by the panel
}

NSObject* JobTypePanel::model() const {
  NSObject* c = controller();
  Ref<NSObject> m = c != nullptr ? c->valueForKey("vmbModel") : nullptr;
  return m.get();  // held by the controller
}

// A miss fails the test but still returns null.
NSView* JobTypePanel::control(const std::string& identifier) {
  NSView* found = zplat::findViewWithIdentifier(view(), identifier);
  EXPECT_NE(found, nullptr) << "no control #" << identifier;
  return found;
}

}  // namespace zt::test
