#include "JobTypePanelHarness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "xspenclib.h"

namespace zt::test {

namespace {

// Every test runs with a home folder of its own (help registration writes the user's help cache
// there), English texts and no desktop opener for help pages.
class PanelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char dir[] = "/tmp/zt-securejob-home-XXXXXX";
    home_ = mkdtemp(dir);
    setenv("HOME", home_.c_str(), 1);
    setenv("ZT_HELP_OPENER", "", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

 private:
  std::string home_;
};
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PanelEnvironment());

}  // namespace

std::string HoldKey(const std::string& name) { return kHoldPrefix + name; }

std::string Scrambled(const std::string& bytes) {
  unsigned char keyed[256];
  int keyedLength = 0;
  EXPECT_EQ(XspEncrypt(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), keyed,
                       &keyedLength, sizeof keyed),
            XSP_SUCCESS);
  char text[512];
  int textLength = 0;
  EXPECT_EQ(XspBinToB64(keyed, keyedLength, text, &textLength, sizeof text), XSP_SUCCESS);
  return std::string(text, static_cast<size_t>(textLength));
}

NSBundle* JobTypePanel::Bundle() {
  NSBundle* bundle = NSBundle::bundleWithPath(NSSTR(ZT_SECUREJOB_BUNDLE));
  EXPECT_NE(bundle, nullptr) << ZT_SECUREJOB_BUNDLE;
  if (bundle != nullptr) {
    EXPECT_TRUE(bundle->load());
  }
  return bundle;
}

JobTypePanel::JobTypePanel(const PanelSetup& setup) : callback_(new TestCallback()) {
  if (setup.ppdLines) {
    ppd_ = MakePpd(*setup.ppdLines);
    if (ppd_ != nullptr) ppdMarkDefaults(ppd_.get());
  }
  callback_->ppd = ppd_.get();
  if (setup.printSettings) {
    callback_->settings = zplat::PMPrintSettingsCreate();
    for (const auto& [key, value] : setup.settings) SetSetting(key, value);
  }
  NSBundle* bundle = Bundle();
  if (bundle == nullptr) return;
  Class cls = bundle->principalClass();
  Ref<NSObject> object = cls != nullptr ? cls->createInstance() : nullptr;
  plugin_ = ns_cast<PDEPlugIn>(object);
  if (plugin_ == nullptr) {
    ADD_FAILURE() << "the bundle has no plug-in class";
    return;
  }
  EXPECT_TRUE(plugin_->initWithBundle(bundle));
  Ref<NSArray> panels = plugin_->PDEPanelsForType_withHostInfo(kGeneralPrintDialogTypeIDStr, callback_);
  if (panels == nullptr || panels->count() != 1) {
    ADD_FAILURE() << "the plug-in made no panel";
    return;
  }
  panel_ = ns_cast<PDEPanel>(panels->firstObject());
}

JobTypePanel::~JobTypePanel() {
  // The panel goes before the PPD it borrows.
  panel_ = nullptr;
  plugin_ = nullptr;
  callback_ = nullptr;
}

NSView* JobTypePanel::view() { return panel_ != nullptr ? panel_->panelView() : nullptr; }

NSView* JobTypePanel::show() {
  NSView* root = view();
  EXPECT_NE(root, nullptr) << "the interface file did not load";
  EXPECT_TRUE(Restore());
  panel_->willShow();
  return root;
}

NSObject* JobTypePanel::controller() const {
  Ref<NSObject> c = panel_ != nullptr ? panel_->valueForKey("vmbController") : nullptr;
  return c.get();  // held by the panel
}

NSObject* JobTypePanel::model() const {
  NSObject* c = controller();
  Ref<NSObject> m = c != nullptr ? c->valueForKey("vmbModel") : nullptr;
  return m.get();  // held by the controller
}

NSView* JobTypePanel::control(const std::string& identifier) {
  NSView* found = zplat::findViewWithIdentifier(view(), identifier);
  EXPECT_NE(found, nullptr) << "no control #" << identifier;
  return found;
}

long long JobTypePanel::Integer(NSObject* object, const char* key) {
  Ref<NSObject> value = object != nullptr ? object->valueForKey(key) : nullptr;
  return value != nullptr ? zplat::unboxInteger(value) : -1;
}

std::string JobTypePanel::Text(NSObject* object, const char* key) {
  Ref<NSObject> value = object != nullptr ? object->valueForKey(key) : nullptr;
  NSString* text = ns_cast<NSString>(value);
  return text != nullptr ? text->utf8() : "(nil)";
}

std::string JobTypePanel::Colour(NSObject* object, const char* key) {
  Ref<NSObject> value = object != nullptr ? object->valueForKey(key) : nullptr;
  NSColor* colour = ns_cast<NSColor>(value);
  return colour != nullptr ? colour->colorName()->utf8() : "(nil)";
}

std::optional<std::string> JobTypePanel::Setting(const std::string& key) const {
  CFTypeRef value = nullptr;
  if (settings() == nullptr ||
      PMPrintSettingsGetValue(settings(), NSString::stringWithUTF8(key), &value) != noErr || value == nullptr) {
    return std::nullopt;
  }
  Ref<NSObject> text = zplat::coerceToString(value);
  return ns_cast<NSString>(text) != nullptr ? ns_cast<NSString>(text)->utf8() : std::string();
}

SettingList JobTypePanel::Settings() const {
  return zplat::PMPrintSettingsEntries(settings());
}

void JobTypePanel::SetSetting(const std::string& key, const std::string& value) {
  PMPrintSettingsSetValue(settings(), NSString::stringWithUTF8(key), NSString::stringWithUTF8(value), false);
}

bool JobTypePanel::Restore() {
  NSError* error = nullptr;
  const bool ok = panel_->restoreValuesAndReturnError(&error);
  EXPECT_EQ(error, nullptr);
  return ok;
}

bool JobTypePanel::Save() {
  NSError* error = nullptr;
  const bool ok = panel_->saveValuesAndReturnError(&error);
  EXPECT_EQ(error, nullptr);
  return ok;
}

std::vector<std::string> JobTypePanel::Summary() {
  std::vector<std::string> lines;
  Ref<NSDictionary> info = panel_->summaryInfo();
  if (info == nullptr) return lines;
  NSArray* order = ns_cast<NSArray>(info->objectForKey(SUMMARY_DISPLAY_ORDER));
  if (order == nullptr) return lines;
  for (NSObject* title : *order) {
    NSString* value = ns_cast<NSString>(info->objectForKey(ns_cast<NSString>(title)));
    lines.push_back(ns_cast<NSString>(title)->utf8() + ": " + (value != nullptr ? value->utf8() : "(nil)"));
  }
  return lines;
}

AlertCapture::AlertCapture() {
  zplat::setAlertHandler([this](NSAlert* alert) -> NSInteger {
    Shown shown{alert->messageText()->utf8(), alert->informativeText()->utf8(), {}};
    for (NSObject* button : *alert->buttons()) shown.buttons.push_back(ns_cast<NSButton>(button)->title()->utf8());
    alerts_.push_back(shown);
    return 0;
  });
}

AlertCapture::~AlertCapture() { zplat::setAlertHandler(nullptr); }

HelpCapture::HelpCapture() {
  zplat::setHelpHandler([this](const std::string& file, const std::string&) { pages_.push_back(file); });
}

HelpCapture::~HelpCapture() { zplat::setHelpHandler(nullptr); }

}  // namespace zt::test
