/*
 * Follows a help request from a plug-in bundle to the page that would be shown. The fixture points
 * the home folder at a temporary one, writes a help cache with two foreign books and installs a
 * handler that records pages in place of a viewer. Each test registers a twin's book, asks for
 * pages and reads the result through Opened(), which also empties the record. The tests differ in
 * how the book or folder is chosen: directly, through bundle properties that the PPD may name, or
 * through a folder inside the book.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "HelpBook.h"
#include "PpdTestSupport.h"
#include <zplat/Help.h>
#include <zplat/PropertyList.h>

namespace {

using namespace ztpde;
namespace fs = std::filesystem;

// A home folder whose help cache knows two books of other bundles, and catches the pages opened.
class HelpBook : public zt::test::LocalizedTest {
 protected:
  void SetUp() override {
    LocalizedTest::SetUp();
    ASSERT_FALSE(tmp_.path().empty());
    home_ = tmp_.path();
    // The home must be redirected before helpCachePath() is asked below, or the cache would be
    // written among the real user's settings.
    home_env_ = std::make_unique<zt::test::ScopedEnv>("HOME", home_.c_str());
    xdg_env_ = std::make_unique<zt::test::ScopedEnv>("XDG_CONFIG_HOME", nullptr);
    // Resolved to a real path because Opened() compares by prefix; canonical() throws if the
    // folder does not exist.
    books_ = fs::canonical(fs::path(ZT_TEST_DATA) / "framework/data/help-books");
    Ref<NSMutableDictionary> registered = NSMutableDictionary::dictionary();
    for (const char* book : {"Printer Help", "Fallback Help"}) {
      Ref<NSMutableDictionary> entry = NSMutableDictionary::dictionary();
      entry->setObject_forKey(NSString::stringWithUTF8String(book), "name");
      std::string folder = std::string(book) == "Printer Help" ? "PrinterHelp" : "FallbackHelp";
      entry->setObject_forKey(NSString::stringWithUTF8(("file://" + (books_ / folder).string() + "/").c_str()), "url");
      registered->setObject_forKey(NSArray::arrayWithObjects({entry}), (std::string("com.zentro.other.") + folder).c_str());
    }
    Ref<NSMutableDictionary> root = NSMutableDictionary::dictionary();
    root->setObject_forKey(registered, "RegisteredBooks");
    fs::create_directories(fs::path(zplat::helpCachePath()).parent_path());
    ASSERT_TRUE(zplat::writePropertyListFile(root, zplat::helpCachePath(), true));

    // The lambda holds this fixture, so TearDown() has to remove it. A page and its anchor are
    // stored as one string: "JBA.html" and "top" end in "JBA.html#top".
    zplat::setHelpHandler([this](const std::string& file, const std::string& anchor) {
      opened_.push_back(anchor.empty() ? file : file + "#" + anchor);
    });
    for (const char* name : {"FrameworkTwinJobType", "FrameworkTwinHueGuard"}) {
      twins_.push_back(zt::test::TwinBundle(name));
      ASSERT_NE(twins_.back(), nullptr);
    }
  }
  // The handler goes first, then the environment returns to what it was, and the base clears the
  // localization caches last.
  void TearDown() override {
    zplat::setHelpHandler(nullptr);
    xdg_env_.reset();
    home_env_.reset();
    LocalizedTest::TearDown();
  }
  // The page opened, relative to the help folder of the twin bundles or to the other books.
  std::string Opened() {
    // Reading consumes the record: a second call with no new page gives "(nothing)", so a page
    // from an earlier step cannot satisfy a later check. If several pages were opened, only the
    // last is reported.
    if (opened_.empty()) return "(nothing)";
    std::string page = opened_.back();
    opened_.clear();
    for (NSBundle* twin : twins_) {
      const std::string folder = fs::canonical(twin->resourcePath()->utf8() + "/English.lproj/TwinHelp").string();
      // The extra one skips the slash after the folder: ".../TwinHelp/JBA.html#top" becomes "Twin
      // Help:JBA.html#top". A page outside the known folders comes back with its full path, which
      // makes a failed comparison readable.
      if (page.compare(0, folder.size(), folder) == 0) return "Twin Help:" + page.substr(folder.size() + 1);
    }
    if (page.compare(0, books_.string().size(), books_.string()) == 0) return page.substr(books_.string().size() + 1);
    return page;
  }

  zt::test::TempDir tmp_{"zt-help-book"};
  fs::path home_, books_;
  std::unique_ptr<zt::test::ScopedEnv> home_env_, xdg_env_;
  std::vector<std::string> opened_;
  std::vector<NSBundle*> twins_;  // [0] JobType (no alias), [1] HueGuard ("Twin Help" names "Fallback Help")
};

TEST_F(HelpBook, RegisterThenOpen) {
  // A null bundle must be accepted and register nothing, which the next request confirms.
  RegisterHelpBook(nullptr);
  GotoHelpPage(twins_[0], NSSTR("JBA.html"), nullptr);
  EXPECT_EQ(Opened(), "(nothing)") << "the twins' book is not registered yet";

  RegisterHelpBook(twins_[0]);
  // Read back from disk, since registration has to reach the cache file; the entry is filed under
  // the bundle's identifier.
  Ref<NSObject> cache = zplat::readPropertyListFile(zplat::helpCachePath(), false);
  NSDictionary* books = ns_cast<NSDictionary>(ns_cast<NSDictionary>(cache)->objectForKey("RegisteredBooks"));
  ASSERT_NE(books, nullptr);
  EXPECT_NE(books->objectForKey("com.zentro.test.FrameworkTwinJobType"), nullptr);

  GotoHelpPage(twins_[0], NSSTR("JBA.html"), NSSTR("top"));
  EXPECT_EQ(Opened(), "Twin Help:JBA.html#top");
  // The book is registered by now, so the missing bundle alone is why nothing opens.
  GotoHelpPage(nullptr, NSSTR("JBA.html"), nullptr);
  EXPECT_EQ(Opened(), "(nothing)");
}

TEST_F(HelpBook, UpTo105TheBookComesThroughTheInformationProperties) {
  RegisterHelpBook(twins_[0]);
  // The PPD value is the name of a bundle property, not a book title: "ZTTestPrinterBook" leads to
  // the book "Printer Help", whose folder is PrinterHelp.
  zt::test::PpdPtr named = zt::test::MakePpd("*ZTJAHelpBookName: \"ZTTestPrinterBook\"\n");
  zt::test::PpdPtr notAKey = zt::test::MakePpd("*ZTJAHelpBookName: \"NoSuchProperty\"\n");
  zt::test::PpdPtr longer = zt::test::MakePpd("*ZTJAHelpBookNameX: \"ZTTestPrinterBook\"\n");
  struct Case {
    ppd_file_t* ppd;
    int twin;
    std::string opened;
  };
  const Case cases[] = {
      {named.get(), 0, "PrinterHelp/JBA.html"},   // the PPD names the property that names the book
      {longer.get(), 1, "PrinterHelp/JBA.html"},  // prefix look-up
      {notAKey.get(), 1, "FallbackHelp/JBA.html"},  // then the property named by CFBundleHelpBookName
      {nullptr, 1, "FallbackHelp/JBA.html"},
      {notAKey.get(), 0, "Twin Help:JBA.html"},   // then CFBundleHelpBookName itself
      {nullptr, 0, "Twin Help:JBA.html"},
  };
  for (const Case& c : cases) {
    // Take the PPD with "NoSuchProperty": the bundle has no such property, so twin 1 goes on to
    // its property "Twin Help", which names "Fallback Help", while twin 0 lacks that property and
    // opens the book "Twin Help" itself.
    GotoHelpPage2_105(c.ppd, "ZTJAHelpBookName", twins_[c.twin], NSSTR("JBA.html"), nullptr);
    EXPECT_EQ(Opened(), c.opened);
  }
  // Even a PPD that names a good property opens nothing without a bundle to read it from.
  GotoHelpPage2_105(named.get(), "ZTJAHelpBookName", nullptr, NSSTR("JBA.html"), nullptr);
  EXPECT_EQ(Opened(), "(nothing)");
}

TEST_F(HelpBook, From106ThePageLiesInAFolderOfTheBook) {
  RegisterHelpBook(twins_[1]);
  zt::test::PpdPtr folder = zt::test::MakePpd("*ZTJAHelpFolderName: \"PrinterFolder\"\n");
  zt::test::PpdPtr empty = zt::test::MakePpd("*ZTJAHelpFolderName: \"\"\n");
  // Here the keyword is absent, while the PPD above has it with no value; both must lead to the
  // default folder.
  zt::test::PpdPtr none = zt::test::MakePpd("");
  struct Case {
    ppd_file_t* ppd;
    std::string opened;
  };
  const Case cases[] = {
      {folder.get(), "Twin Help:PrinterFolder/JBA.html"},
      {empty.get(), "Twin Help:ZentroJobAccountHelp/JBA.html"},  // no value: the default folder
      {none.get(), "Twin Help:ZentroJobAccountHelp/JBA.html"},
      {nullptr, "Twin Help:ZentroJobAccountHelp/JBA.html"},
  };
  for (const Case& c : cases) {
    // The book is CFBundleHelpBookName as it stands in Info.plist, whatever properties say.
    GotoHelpPage2_106(c.ppd, "ZTJAHelpFolderName", twins_[1], NSSTR("ZentroJobAccountHelp"), NSSTR("JBA.html"),
                      NSSTR("start"));
    EXPECT_EQ(Opened(), c.opened + "#start");
  }
  // Book and folder can both be found here, but without a page name nothing may open, not even the
  // folder.
  GotoHelpPage2_106(folder.get(), "ZTJAHelpFolderName", twins_[1], NSSTR("ZentroJobAccountHelp"), nullptr, nullptr);
  EXPECT_EQ(Opened(), "(nothing)");
  GotoHelpPage2_106(folder.get(), "ZTJAHelpFolderName", nullptr, NSSTR("ZentroJobAccountHelp"), NSSTR("JBA.html"),
                    nullptr);
  EXPECT_EQ(Opened(), "(nothing)");
}

}  // namespace
