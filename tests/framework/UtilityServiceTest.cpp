#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "FrameworkTestSupport.h"
#include "UtilityService.h"

namespace {

using namespace ztpde;
namespace fs = std::filesystem;
using zt::test::ReadFile;

Ref<NSObject> ReadPlist(const fs::path& path) {
  Ref<NSData> data = NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(path.c_str()));
  if (!data) return nullptr;
  return NSPropertyListSerialization::propertyListWithData_options_format_error(data, NSPropertyListImmutable,
                                                                                nullptr, nullptr);
}

fs::path Fixture(const std::string& name) { return fs::path(ZT_TEST_DATA) / "framework/data/help-cache" / name; }
fs::path Expected(const std::string& name) { return fs::path(ZT_TEST_DATA) / "framework/data/expected" / name; }

// A home folder of its own, holding a help cache made from a fixture.
class HelpCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tmp_.path().empty());
    home_ = tmp_.path();
    home_env_ = std::make_unique<zt::test::ScopedEnv>("HOME", home_.c_str());
    xdg_env_ = std::make_unique<zt::test::ScopedEnv>("XDG_CONFIG_HOME", nullptr);
    fs::create_directories(home_ / ".config/zentro");
    cache_ = home_ / ".config/zentro/help-cache.plist";
  }
  void TearDown() override {
    xdg_env_.reset();
    home_env_.reset();
  }
  void Install(const std::string& fixture) { fs::copy_file(Fixture(fixture), cache_); }
  ino_t Inode() const {
    struct stat info {};
    stat(cache_.c_str(), &info);
    return info.st_ino;
  }
  size_t FilesInPreferences() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(cache_.parent_path()), fs::directory_iterator()));
  }

  zt::test::TempDir tmp_{"zt-help-cache"};
  fs::path home_, cache_;
  std::unique_ptr<zt::test::ScopedEnv> home_env_, xdg_env_;
};

struct CacheCase {
  const char* fixture;
  const char* bundleID;
  const char* expected;  // golden file of the repaired cache, or null when the file must not change
};

class HelpCacheCases : public HelpCache, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(HelpCacheCases, RemovesOnlyAStaleLanguageFolderEntry) {
  const CacheCase& c = GetParam();
  Install(c.fixture);
  const std::string before = ReadFile(cache_);
  const ino_t inode = Inode();
  zt::test::LogCapture log;

  UtilityService::removeHelpCacheForBundleID(NSString::stringWithUTF8String(c.bundleID));

  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(FilesInPreferences(), 1u) << "a temporary file was left behind";
  if (c.expected == nullptr) {
    EXPECT_EQ(ReadFile(cache_), before) << "the cache must stay byte for byte as it was";
    EXPECT_EQ(Inode(), inode) << "the cache was rewritten";
    return;
  }
  EXPECT_NE(Inode(), inode) << "the cache is replaced as a whole";
  Ref<NSObject> repaired = ReadPlist(cache_);
  Ref<NSObject> expected = ReadPlist(Expected(c.expected));
  ASSERT_NE(repaired, nullptr);
  ASSERT_NE(expected, nullptr);
  EXPECT_TRUE(repaired->isEqual(expected)) << ReadFile(cache_);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HelpCacheCases,
    ::testing::Values(
        // Entry into a language folder: removed, with the first place in the order.
        CacheCase{"stale.plist", "com.zentro.test.Book", "help-cache-stale.plist"},
        // The order lacks the identifier: only the entry goes.
        CacheCase{"not-in-order.plist", "com.zentro.test.Book", "help-cache-not-in-order.plist"},
        // URL without ".lproj": left alone.
        CacheCase{"no-lproj.plist", "com.zentro.test.Book", nullptr},
        // No entry for the bundle.
        CacheCase{"stale.plist", "com.zentro.test.Other", nullptr},
        CacheCase{"stale.plist", "com.zentro.test", nullptr}));

TEST_F(HelpCache, NoFileNoIdentifierOrNoCache) {
  UtilityService::removeHelpCacheForBundleID(NSSTR("com.zentro.test.Book"));
  EXPECT_FALSE(fs::exists(cache_)) << "a missing cache is not created";

  Install("stale.plist");
  const std::string before = ReadFile(cache_);
  UtilityService::removeHelpCacheForBundleID(nullptr);
  EXPECT_EQ(ReadFile(cache_), before);

  fs::remove(cache_);
  std::ofstream(cache_) << "not a property list";
  UtilityService::removeHelpCacheForBundleID(NSSTR("com.zentro.test.Book"));
  EXPECT_EQ(ReadFile(cache_), "not a property list");
}

TEST_F(HelpCache, ARepairedCacheKeepsItsPrivateMode) {
  Install("stale.plist");
  fs::permissions(cache_, fs::perms::owner_read | fs::perms::owner_write);
  UtilityService::removeHelpCacheForBundleID(NSSTR("com.zentro.test.Book"));
  EXPECT_EQ(fs::status(cache_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  Ref<NSObject> expected = ReadPlist(Expected("help-cache-stale.plist"));
  EXPECT_TRUE(ReadPlist(cache_)->isEqual(expected));
}

TEST(IsSandboxed, DecidedOnceFromTheHomeFolder) {
  // The only call of this process's copy: other tests see the plug-ins' copies.
  {
    zt::test::ScopedEnv home("HOME", "/Users/me/Library/Containers/com.zentro.app/Data");
    EXPECT_EQ(UtilityService::isSandboxed(), 1);
  }
  zt::test::ScopedEnv home("HOME", "/home/me");
  EXPECT_EQ(UtilityService::isSandboxed(), 1);
}

TEST(StringFromUnicodeBuf, Table) {
  const unichar text[] = {u'P', u'r', 0xE9, 0xD83D, 0xDE00, 0, u'x'};
  const unichar none[] = {u'a', u'b'};
  const unichar empty[] = {0, u'a'};
  struct Case {
    const unichar* buffer;
    NSInteger bytes;
    const char* utf8;  // null for nil
  };
  const Case cases[] = {
      {text, sizeof text, "Pr\xC3\xA9\xF0\x9F\x98\x80"},
      {text, 12, "Pr\xC3\xA9\xF0\x9F\x98\x80"},
      {text, 11, nullptr},  // the zero unit is not among the first five
      {none, sizeof none, nullptr},
      {empty, sizeof empty, nullptr},
      {nullptr, 8, nullptr},
      {text, 0, nullptr},
      {text, -4, nullptr},
  };
  for (const Case& c : cases) {
    Ref<NSString> s = UtilityService::stringFromUnicodeBuf_ofLength(c.buffer, c.bytes);
    if (c.utf8 == nullptr) {
      EXPECT_EQ(s, nullptr) << c.bytes;
    } else {
      ASSERT_NE(s, nullptr) << c.bytes;
      EXPECT_EQ(s->utf8(), c.utf8);
    }
  }
}

}  // namespace
