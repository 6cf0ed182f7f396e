/*
 * These fixtures swap shared state and put it back: one log handler for the life of a capture, and
 * localization caches cleared around each test.
 */
#include "FrameworkTestSupport.h"

#include <cstdlib>
#include <zplat/Bundle.h>
#include <zplat/Log.h>

namespace zt::test {

ZP_IMPLEMENT_CLASS(TestCallback, "zt_test_TestCallback") {}

NSBundle* TwinBundle(const char* name) {
  return NSBundle::bundleWithPath(NSString::stringWithFormat("%s/%s.plugin", ZT_FRAMEWORK_TWINS, name));
}

LogCapture::LogCapture() {
  // The handler holds this object's address, so the destructor must remove it.
  zplat::setLogHandler([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { zplat::setLogHandler(nullptr); }

void LocalizedTest::SetUp() {
  zplat::resetLocalizationCaches();
  bundle_ = TwinBundle("FrameworkTwinHueGuard");
  ASSERT_NE(bundle_, nullptr);
}

void LocalizedTest::TearDown() { zplat::resetLocalizationCaches(); }

}  // namespace zt::test
