#include "PanelTestSupport.h"

#include <stdlib.h>
#include <zplat/UIDriver.h>
#include <zplat/Help.h>
#include <zplat/PrintCore.h>

#include <filesystem>

#include "xspenclib.h"

namespace zt::test {

std::string ScrambledPassword(const std::string& bytes) {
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

// ---- The panel ------------------------------------------------------------------------------

NSBundle* PanelHost::LoadBundle(const char* path) {
  NSBundle* bundle = NSBundle::bundleWithPath(NSString::stringWithUTF8String(path));
  EXPECT_NE(bundle, nullptr) << path;
  if (bundle != nullptr) {
    EXPECT_TRUE(bundle->load());
  }
  return bundle;
}

PanelHost::PanelHost(const char* bundlePath, const PanelHostSetup& setup) : callback_(new TestCallback()) {
  if (setup.ppdLines) {
    ppd_ = MakePpd(*setup.ppdLines);
    if (ppd_ != nullptr) ppdMarkDefaults(ppd_.get());
  }
  callback_->ppd = ppd_.get();
  if (setup.printSettings) {
    callback_->settings = zplat::PMPrintSettingsCreate();
    for (const auto& [key, value] : setup.settings) SetSetting(key, value);
  }
  if (!setup.printerID.empty()) {
    callback_->printer = zplat::PMPrinterCreate(NSString::stringWithUTF8(setup.printerID), nullptr, "");
  }
  NSBundle* bundle = LoadBundle(bundlePath);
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

PanelHost::~PanelHost() {
  // The panel goes before the PPD it borrows.
  panel_ = nullptr;
  plugin_ = nullptr;
  callback_ = nullptr;
}

NSView* PanelHost::view() { return panel_ != nullptr ? panel_->panelView() : nullptr; }

NSView* PanelHost::show() {
  NSView* root = view();
  EXPECT_NE(root, nullptr) << "the interface file did not load";
  EXPECT_TRUE(Restore());
  panel_->willShow();
  return root;
}

long long PanelHost::Integer(NSObject* object, const char* key) {
  Ref<NSObject> value = object != nullptr ? object->valueForKey(key) : nullptr;
  return value != nullptr ? zplat::unboxInteger(value) : -1;
}

std::string PanelHost::Text(NSObject* object, const char* key) {
  Ref<NSObject> value = object != nullptr ? object->valueForKey(key) : nullptr;
  NSString* text = ns_cast<NSString>(value);
  return text != nullptr ? text->utf8() : "(nil)";
}

std::string PanelHost::Colour(NSObject* object, const char* key) {
  Ref<NSObject> value = object != nullptr ? object->valueForKey(key) : nullptr;
  NSColor* colour = ns_cast<NSColor>(value);
  return colour != nullptr ? colour->colorName()->utf8() : "(nil)";
}

std::optional<std::string> PanelHost::Setting(const std::string& key) const {
  CFTypeRef value = nullptr;
  if (settings() == nullptr ||
      PMPrintSettingsGetValue(settings(), NSString::stringWithUTF8(key), &value) != noErr || value == nullptr) {
    return std::nullopt;
  }
  Ref<NSObject> text = zplat::coerceToString(value);
  return ns_cast<NSString>(text) != nullptr ? ns_cast<NSString>(text)->utf8() : std::string();
}

SettingList PanelHost::Settings() const { return zplat::PMPrintSettingsEntries(settings()); }

void PanelHost::SetSetting(const std::string& key, const std::string& value) {
  PMPrintSettingsSetValue(settings(), NSString::stringWithUTF8(key), NSString::stringWithUTF8(value), false);
}

bool PanelHost::Restore() {
  NSError* error = nullptr;
  const bool ok = panel_->restoreValuesAndReturnError(&error);
  EXPECT_EQ(error, nullptr);
  return ok;
}

bool PanelHost::Save() {
  NSError* error = nullptr;
  const bool ok = panel_->saveValuesAndReturnError(&error);
  EXPECT_EQ(error, nullptr);
  return ok;
}

std::vector<std::string> PanelHost::Summary() {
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

// ---- What a panel's tests run with ----------------------------------------------------------

void PanelTestEnvironment::SetUp() {
  std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
  home_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
  ASSERT_FALSE(home_.empty()) << "cannot make a home folder under /tmp";
  setenv("HOME", home_.c_str(), 1);
  setenv("ZT_HELP_OPENER", "", 1);
  setenv("LANG", "C.UTF-8", 1);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
}

void PanelTestEnvironment::TearDown() {
  std::error_code ignored;
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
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

ModalScript::ModalScript() {
  zplat::setModalEventSource([this](NSWindow* window) {
    if (window != last_) {
      windows_.push_back(window->identifier() != nullptr ? window->identifier()->utf8() : "(unnamed)");
      last_ = window;
    }
    if (steps_.empty()) return false;
    std::function<void(NSWindow*)> step = std::move(steps_.front());
    steps_.pop_front();
    step(window);
    return true;
  });
}

ModalScript::~ModalScript() { zplat::setModalEventSource(nullptr); }

}  // namespace zt::test
