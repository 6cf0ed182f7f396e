// Preferences scopes, the help cache, kernel release, computer name and identity services.
#include <ApplicationServices/ApplicationServices.h>
#include <SystemConfiguration/SystemConfiguration.h>
#include <zplat/Sysctl.h>
#include <zplat/Help.h>
#include <zplat/Identity.h>
#include <zplat/Preferences.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "TestFiles.h"
#include "TestProcesses.h"

namespace {

// Checks the zplat forms of the macOS preferences, help book, sysctl, computer name and identity
// calls, mostly against files in temporary folders. Environment variables steer the services to
// those files, so they are set before the calls under test and cleared or restored afterwards,
// since they last for the whole process. Preferences are also cached in the process, and the tests
// drop that cache when a read has to come from disk. The identity tests share one helper that
// finds a group by name and then queries its members.
mode_t modeOf(const std::string& p) {
  struct stat st;
  // A failed stat gives 0, so a missing file fails the checks for 0600 and 0700. The mask drops
  // the file type and the setuid, setgid and sticky bits: 0100600 becomes 0600.
  return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZT_PREFERENCES_SYSTEM_DIR", (dir + "/system").c_str(), 1);
    setenv("ZT_PREFERENCES_USER_DIR", (dir + "/user").c_str(), 1);
    // Must follow the two setenv calls, so that values cached under an earlier test's folders are
    // not served for these.
    zplat::resetPreferencesCache();
  }
  void TearDown() override {
    zplat::resetPreferencesCache();
    unsetenv("ZT_PREFERENCES_SYSTEM_DIR");
    unsetenv("ZT_PREFERENCES_USER_DIR");
  }
  zt::test::TempDir tmp_{"zplat-sys"};
  // Declared after tmp_ because members are initialised in declaration order and this one reads
  // tmp_'s path.
  const std::string dir = tmp_.path();
};

TEST_F(Preferences, ScopesAreSeparateFilesAndSurviveANewProcess) {
  NSString* app = kCFPreferencesAnyApplication;
  NSString* host = kCFPreferencesCurrentHost;
  // The two keys differ in their user scope and share application and host, so a key seen in the
  // other scope can come only from mixing the two.
  CFPreferencesSetValue(NSSTR("OfficeJBAManageTypeListTicketKey"), NSSTR("1"), app, kCFPreferencesAnyUser, host);
  CFPreferencesSetValue(NSSTR("OfficeJBAGroupIDTextEditTicket"), NSSTR("sales"), app, kCFPreferencesCurrentUser, host);
  // Set but not yet written: visible in this process only.
  EXPECT_TRUE(CFPreferencesCopyValue(NSSTR("OfficeJBAManageTypeListTicketKey"), app, kCFPreferencesAnyUser, host));
  // A lookup is exact about its scope: the current user's scope does not fall back to the value
  // set for all users.
  EXPECT_EQ(CFPreferencesCopyValue(NSSTR("OfficeJBAManageTypeListTicketKey"), app, kCFPreferencesCurrentUser, host), nullptr);
  // Pending values are written per scope, so both scopes need their own call before the cache is
  // dropped.
  EXPECT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesAnyUser, host));
  EXPECT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesCurrentUser, host));
  // Stands in for a new process: with the cache gone, the reads below have to find the values in
  // the files.
  zplat::resetPreferencesCache();

  std::string sys = zplat::preferencesPath(app, kCFPreferencesAnyUser, host);
  std::string user = zplat::preferencesPath(app, kCFPreferencesCurrentUser, host);
  // rfind with position 0 tests for a prefix. The rest of the file name, after the last dot shown,
  // is left open.
  EXPECT_EQ(sys.rfind(dir + "/system/ByHost/.GlobalPreferences.", 0), 0u) << sys;
  EXPECT_EQ(user.rfind(dir + "/user/ByHost/.GlobalPreferences.", 0), 0u) << user;
  EXPECT_EQ(modeOf(user), 0600u);
  EXPECT_EQ(modeOf(dir + "/user/ByHost"), 0700u);
  // Another administrator must be able to replace the shared file: its folder is group-writable.
  struct stat shared;
  ASSERT_EQ(stat((dir + "/system/ByHost").c_str(), &shared), 0);
  // Uses its own stat and the mask 07777 because modeOf would drop the setgid bit, which on Linux
  // gives new files the folder's group. The exact match also shows that the umask did not trim the
  // mode: under 022 a plain mkdir with 0775 would leave 0755.
  EXPECT_EQ(shared.st_mode & 07777, 02775u);
  // The umask can be read only by setting it, so the lambda sets 0 and puts the old value straight
  // back. With 022 the expected mode is 0644, with 077 it is 0600.
  EXPECT_EQ(modeOf(sys), 0644u & ~[] { mode_t m = umask(0); umask(m); return m; }());
  auto* v = ns_cast<NSString>(CFPreferencesCopyValue(NSSTR("OfficeJBAManageTypeListTicketKey"), app, kCFPreferencesAnyUser, host));
  ASSERT_TRUE(v);
  EXPECT_STREQ(v->UTF8String(), "1");
  Ref<NSObject> g = CFPreferencesCopyValue(NSSTR("OfficeJBAGroupIDTextEditTicket"), app, kCFPreferencesCurrentUser, host);
  ASSERT_TRUE(g);
  EXPECT_EQ(CFPreferencesCopyValue(NSSTR("OfficeJBAGroupIDTextEditTicket"), app, kCFPreferencesAnyUser, host), nullptr);
  // The host is part of the scope too: a value stored for the current host is not found under any
  // host.
  EXPECT_EQ(CFPreferencesCopyValue(NSSTR("OfficeJBAGroupIDTextEditTicket"), app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost), nullptr);
  // Removing a key.
  CFPreferencesSetValue(NSSTR("OfficeJBAGroupIDTextEditTicket"), nullptr, app, kCFPreferencesCurrentUser, host);
  // The removal must reach the file before the cache is dropped, or the next read would bring the
  // old value back from disk.
  EXPECT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesCurrentUser, host));
  zplat::resetPreferencesCache();
  EXPECT_EQ(CFPreferencesCopyValue(NSSTR("OfficeJBAGroupIDTextEditTicket"), app, kCFPreferencesCurrentUser, host), nullptr);
}

// Without the overrides: the user's preferences in the product's folder of the XDG settings
// folder (an absolute XDG_CONFIG_HOME, else ~/.config), the shared ones in the install's folder.
TEST_F(Preferences, LinuxPlacesWithoutOverrides) {
  unsetenv("ZT_PREFERENCES_SYSTEM_DIR");
  unsetenv("ZT_PREFERENCES_USER_DIR");
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  const char* oldXdg = getenv("XDG_CONFIG_HOME");
  // Copied because later setenv calls may invalidate the pointer from getenv. After that, oldXdg
  // serves only to tell an unset variable from an empty one.
  std::string savedXdg = oldXdg ? oldXdg : "";
  setenv("HOME", dir.c_str(), 1);
  NSString* app = NSSTR("com.zentro.print");
  struct Case {
    const char* xdg;  // null: unset
    std::string folder;
  } cases[] = {
      {nullptr, dir + "/.config/zentro"},
      {"relative/config", dir + "/.config/zentro"},  // not absolute: ignored
      {"", dir + "/.config/zentro"},
      {"/srv/xdg", "/srv/xdg/zentro"},
  };
  for (const Case& c : cases) {
    if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else unsetenv("XDG_CONFIG_HOME");
    // No cache reset is needed between cases: the paths have to follow the environment as it is at
    // the moment of the call.
    EXPECT_EQ(zplat::userConfigDir(), c.folder) << (c.xdg ? c.xdg : "unset");
    EXPECT_EQ(zplat::preferencesPath(app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost), c.folder + "/com.zentro.print.plist");
    EXPECT_EQ(zplat::helpCachePath(), c.folder + "/help-cache.plist");
  }
  // XDG_CONFIG_HOME still holds /srv/xdg from the last case, so this also shows that the shared
  // folder does not depend on it. The folder is a string fixed at build time, joined to the file
  // name by the compiler.
  EXPECT_EQ(zplat::preferencesPath(app, kCFPreferencesAnyUser, kCFPreferencesAnyHost), ZT_SHARED_PREFERENCES_DIR "/com.zentro.print.plist");
  // A user's value is stored there, private to the user.
  unsetenv("XDG_CONFIG_HOME");
  // With HOME at the temporary folder and XDG_CONFIG_HOME unset, this write lands under the test's
  // own .config.
  CFPreferencesSetValue(NSSTR("k"), NSSTR("v"), app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  EXPECT_TRUE(CFPreferencesSynchronize(app, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
  EXPECT_EQ(modeOf(dir + "/.config/zentro/com.zentro.print.plist"), 0600u);
  EXPECT_EQ(modeOf(dir + "/.config/zentro"), 0700u);
  // The checks above are all EXPECT, which do not leave the test on failure, so the environment is
  // restored in that case too.
  setenv("HOME", oldHome.c_str(), 1);
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(Preferences, ARefusedWriteIsDroppedSilently) {
  // The all-users folder cannot be made (its parent is a file): as for a user without the right.
  std::ofstream(dir + "/blocker") << "x";
  // Replaces the folder from SetUp. A path below a regular file cannot be created even by root,
  // whereas a read-only folder would not stop root.
  setenv("ZT_PREFERENCES_SYSTEM_DIR", (dir + "/blocker/Preferences").c_str(), 1);
  NSString* app = kCFPreferencesAnyApplication;
  CFPreferencesSetValue(NSSTR("k"), NSSTR("v"), app, kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
  EXPECT_FALSE(CFPreferencesSynchronize(app, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
  // Read without a cache reset: the failed synchronize itself must have discarded the pending
  // value.
  EXPECT_EQ(CFPreferencesCopyValue(NSSTR("k"), app, kCFPreferencesAnyUser, kCFPreferencesCurrentHost), nullptr);
  // Invalid domains and values are ignored.
  CFPreferencesSetValue(NSSTR("k"), NSSTR("v"), NSSTR("../escape"), kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
  // An empty path is the answer for a domain or user that is not accepted. This name would climb
  // out of the preferences folder.
  EXPECT_EQ(zplat::preferencesPath(NSSTR("../escape"), kCFPreferencesCurrentUser, kCFPreferencesAnyHost), "");
  EXPECT_EQ(zplat::preferencesPath(app, NSSTR("someoneelse"), kCFPreferencesAnyHost), "");
}

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    // Without this, a value from the developer's session would take precedence over HOME and move
    // the help cache out of the temporary folder.
    unsetenv("XDG_CONFIG_HOME");
    setenv("ZT_HELP_OPENER", "", 1);
    bundle = NSBundle::bundleWithPath(NSString::stringWithFormat("%s/TwinA.plugin", ZT_FIXTURE_PLUGINS));
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use bundle without
    // a null check. TearDown still runs.
    ASSERT_TRUE(bundle);
  }
  void TearDown() override {
    setenv("HOME", oldHome.c_str(), 1);
    // A test's handler may capture its local variables by reference, and these are gone by now, so
    // it must not stay installed.
    zplat::setHelpHandler(nullptr);
  }
  zt::test::TempDir tmp_{"zplat-sys"};
  const std::string home = tmp_.path();
  std::string oldHome;
  NSBundle* bundle = nullptr;
};

TEST_F(Help, RegistrationRewritesTheCacheAtomicallyAndKeepsOtherBooks) {
  std::string cache = home + "/.config/zentro/help-cache.plist";
  EXPECT_EQ(zplat::helpCachePath(), cache);
  // An existing cache with another book and a stale entry of this bundle.
  mkdir((home + "/.config").c_str(), 0700);
  mkdir((home + "/.config/zentro").c_str(), 0700);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the stat below. TwinA comes first in the order, which makes its move to the end
  // visible.
  std::ofstream(cache) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>RegisteredBooks</key><dict>
 <key>com.other.app</key><array><dict><key>name</key><string>Other</string><key>url</key><string>file:///x/English.lproj/H/</string></dict></array>
 <key>com.zentro.test.TwinA</key><array><dict><key>name</key><string>Old</string><key>url</key><string>file:///old/</string></dict></array>
</dict>
<key>RegistrationOrder</key><array><string>com.zentro.test.TwinA</string><string>com.other.app</string></array>
</dict></plist>)";
  struct stat before;
  ASSERT_EQ(stat(cache.c_str(), &before), 0);
  Ref<NSURL> url = CFBundleCopyBundleURL(bundle);
  FSRef ref;
  ASSERT_TRUE(CFURLGetFSRef(url, &ref));
  ASSERT_EQ(AHRegisterHelpBook(&ref), noErr);
  struct stat after;
  ASSERT_EQ(stat(cache.c_str(), &after), 0);
  // The old file still exists while its replacement is written, so the two cannot share an inode
  // number.
  EXPECT_NE(before.st_ino, after.st_ino);  // replaced by rename, never rewritten in place
  EXPECT_EQ(after.st_mode & 0777, 0600u);
  Ref<NSDictionary> root = NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8(cache));
  ASSERT_TRUE(root);
  auto* books = ns_cast<NSDictionary>(root->objectForKey("RegisteredBooks"));
  ASSERT_TRUE(books);
  EXPECT_TRUE(books->objectForKey("com.other.app"));
  // A book's value is an array of dictionaries. The first one must now be the fresh entry, not the
  // one named Old.
  auto* entry = ns_cast<NSDictionary>(ns_cast<NSArray>(books->objectForKey("com.zentro.test.TwinA"))->firstObject());
  ASSERT_TRUE(entry);
  EXPECT_STREQ(ns_cast<NSString>(entry->objectForKey("name"))->UTF8String(), "Twin Help");
  EXPECT_TRUE(ns_cast<NSString>(entry->objectForKey("url"))->containsString(NSSTR("English.lproj/TwinHelp/")));
  auto* order = ns_cast<NSArray>(root->objectForKey("RegistrationOrder"));
  // Registering again moves the bundle and does not add it twice: TwinA, other becomes other,
  // TwinA.
  ASSERT_EQ(order->count(), 2u);
  EXPECT_STREQ(ns_cast<NSString>(order->lastObject())->UTF8String(), "com.zentro.test.TwinA");
  // No temporary file is left behind.
  EXPECT_EQ(std::system(("test $(ls -A '" + home + "/.config/zentro' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(Help, GotoPageOpensPagesInsideTheBookOnly) {
  Ref<NSURL> url = CFBundleCopyBundleURL(bundle);
  FSRef ref;
  ASSERT_TRUE(CFURLGetFSRef(url, &ref));
  ASSERT_EQ(AHRegisterHelpBook(&ref), noErr);
  std::vector<std::string> opened;
  // Records file and anchor in place of opening a viewer. It holds opened by reference, so opened
  // must outlive the calls below.
  zplat::setHelpHandler([&](const std::string& f, const std::string& a) { opened.push_back(f + "#" + a); });
  EXPECT_EQ(AHGotoPage(NSSTR("Twin Help"), NSSTR("page.html"), NSSTR("top")), noErr);
  EXPECT_EQ(AHGotoPage(NSSTR("Twin Help"), NSSTR("../../Info.plist"), nullptr), kAHInternalErr);
  EXPECT_EQ(AHGotoPage(NSSTR("Twin Help"), NSSTR("missing.html"), nullptr), kAHInternalErr);
  EXPECT_EQ(AHGotoPage(NSSTR("No Book"), NSSTR("page.html"), nullptr), kAHInternalErr);
  // The refused calls must not reach the handler, so one entry remains from four calls.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], bundle->bundlePath()->utf8() + "/Contents/Resources/English.lproj/TwinHelp/page.html#top");
}

TEST(SystemFacts, KernelReleaseFromTheSettingWithADefault) {
  int mib[2] = {CTL_KERN, KERN_OSRELEASE};
  char buf[16];
  size_t len = sizeof buf;
  unsetenv("ZT_KERNEL_RELEASE");
  ASSERT_EQ(sysctl(mib, 2, buf, &len, nullptr, 0), 0);
  EXPECT_STREQ(buf, "10.8.0");
  // The length includes the closing null: six characters and one byte more.
  EXPECT_EQ(len, 7u);
  setenv("ZT_KERNEL_RELEASE", "9.8.0", 1);
  // len is both input and output. The call above left 7 in it, so the full capacity has to be set
  // again before the buffer is reused.
  len = sizeof buf;
  ASSERT_EQ(sysctl(mib, 2, buf, &len, nullptr, 0), 0);
  EXPECT_STREQ(buf, "9.8.0");
  // 22 characters and the closing null need 23 bytes, more than the 16 in buf.
  setenv("ZT_KERNEL_RELEASE", "11.4.2-too-long-for-16", 1);
  len = sizeof buf;
  EXPECT_EQ(sysctl(mib, 2, buf, &len, nullptr, 0), -1);
  EXPECT_EQ(errno, ENOMEM);
  unsetenv("ZT_KERNEL_RELEASE");
  int other[2] = {CTL_KERN, 99};
  EXPECT_EQ(sysctl(other, 2, buf, &len, nullptr, 0), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(SystemFacts, ComputerNameIsThePrettyHostName) {
  zt::test::TempDir tmp("zplat-sys");
  const std::string dir = tmp.path();
  // The cases cover double quotes, single quotes and a backslash escape. An empty value counts as
  // no name, like a missing line.
  struct Case {
    const char* file;
    const char* expected;  // null: none
  } cases[] = {
      {"PRETTY_HOSTNAME=\"Lisa's Mac\"\nCHASSIS=laptop\n", "Lisa's Mac"},
      {"PRETTY_HOSTNAME='Front desk'\n", "Front desk"},
      {"PRETTY_HOSTNAME=Plain\\ name\n", "Plain name"},
      {"CHASSIS=desktop\n", nullptr},
      {"PRETTY_HOSTNAME=\n", nullptr},
  };
  for (const Case& c : cases) {
    // Opening the file again truncates it, so nothing of the previous case remains. The lookup has
    // to read the file anew for this to work.
    std::ofstream(dir + "/machine-info") << c.file;
    setenv("ZT_MACHINE_INFO", (dir + "/machine-info").c_str(), 1);
    CFStringEncoding enc = 0;
    Ref<NSString> name = SCDynamicStoreCopyComputerName(nullptr, &enc);
    if (!c.expected) {
      EXPECT_EQ(name, nullptr) << c.file;
    } else {
      ASSERT_TRUE(name) << c.file;
      EXPECT_STREQ(name->UTF8String(), c.expected);
      EXPECT_EQ(enc, kCFStringEncodingUTF8);
    }
  }
  setenv("ZT_MACHINE_INFO", (dir + "/absent").c_str(), 1);
  // A missing file gives no name, and the encoding pointer may be null.
  EXPECT_EQ(SCDynamicStoreCopyComputerName(nullptr, nullptr), nullptr);
  unsetenv("ZT_MACHINE_INFO");
}

// A device, a FIFO or a huge file named for the machine's or the accounts' file is refused at
// once, not read without end (nothing writes the FIFO: opening it must not wait either).
TEST(SystemFacts, HostileFilesAreReadWithinBounds) {
  zt::test::TempDir tmp("zplat-sys-hostile");
  const std::string fifo = tmp.path().string() + "/fifo", huge = tmp.path().string() + "/huge";
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
  // the test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    // The inner block closes the stream, so the whole file is on disk before it is read.
    std::ofstream out(huge);
    // The first line is a valid name, followed by 2 << 20 = 2097152 filler bytes. A null result
    // therefore shows that the file was refused, not that it lacked a name.
    out << "PRETTY_HOSTNAME=Huge\n" << std::string(2 << 20, '#') << "\n";
  }
  for (const std::string& file : {std::string("/dev/zero"), fifo, huge}) {
    setenv("ZT_MACHINE_INFO", file.c_str(), 1);
    EXPECT_EQ(SCDynamicStoreCopyComputerName(nullptr, nullptr), nullptr) << file;
    for (const char* accounts : {"ZT_PASSWD_FILE", "ZT_GROUP_FILE"}) {
      zt::test::ScopedEnv named(accounts, file.c_str());
      Ref<OpaqueCSIdentityQuery> q = CSIdentityQueryCreateForName(
          nullptr, NSSTR("root"), kCSIdentityQueryStringEquals,
          strcmp(accounts, "ZT_PASSWD_FILE") == 0 ? kCSIdentityClassUser : kCSIdentityClassGroup,
          CSGetLocalIdentityAuthority());
      // A refused accounts file is not an error of the query: it runs and finds nothing. Looking
      // for root also shows that the system's own accounts are not used instead.
      ASSERT_TRUE(q && CSIdentityQueryExecute(q, 0, nullptr)) << file;
      EXPECT_EQ(CSIdentityQueryCopyResults(q)->count(), 0u) << file << " " << accounts;
    }
  }
  unsetenv("ZT_MACHINE_INFO");
}

class Identity : public ::testing::Test {
 protected:
  void SetUp() override {
    // bob's primary group is 80, which is admin in the group file below, though that file does not
    // list him. carol belongs to admin in neither way.
    std::ofstream(dir + "/passwd") << "alice:x:1001:1001::/home/alice:/bin/sh\n"
                                      "bob:x:1002:80::/home/bob:/bin/sh\n"
                                      "carol:x:1003:1003::/home/carol:/bin/sh\n";
    std::ofstream(dir + "/group") << "alice:x:1001:\nadmin:x:80:alice\nstaff:x:20:carol\n";
    setenv("ZT_PASSWD_FILE", (dir + "/passwd").c_str(), 1);
    setenv("ZT_GROUP_FILE", (dir + "/group").c_str(), 1);
  }
  void TearDown() override {
    // The chosen failure is global state and would otherwise carry over into later tests.
    zplat::setIdentityFailure("");
    unsetenv("ZT_PASSWD_FILE");
    unsetenv("ZT_GROUP_FILE");
  }
  // The members of "admin", or "error" when a call fails.
  std::string adminMembers() {
    CSIdentityAuthorityRef auth = CSGetLocalIdentityAuthority();
    if (!auth) return "error";
    Ref<OpaqueCSIdentityQuery> q = CSIdentityQueryCreateForName(nullptr, NSSTR("admin"), kCSIdentityQueryStringEquals, kCSIdentityClassGroup, auth);
    if (!q || !CSIdentityQueryExecute(q, 0, nullptr)) return "error";
    Ref<NSArray> groups = CSIdentityQueryCopyResults(q);
    CSIdentityQueryStop(q);
    // A query without a match succeeds with no results, so the count is checked before firstObject
    // is used.
    if (!groups || groups->count() == 0) return "error";
    Ref<OpaqueCSIdentityQuery> m = CSIdentityCreateGroupMembershipQuery(nullptr, ns_cast<OpaqueCSIdentity>(groups->firstObject()));
    if (!m || !CSIdentityQueryExecute(m, 0, nullptr)) return "error";
    Ref<NSArray> members = CSIdentityQueryCopyResults(m);
    if (!members) return "error";
    std::string out;
    // The comma goes in front of a name once out holds something: alice, then alice,bob. A group
    // without members gives an empty string, distinct from error.
    for (NSObject* o : *members) out += (out.empty() ? "" : ",") + CSIdentityGetPosixName(ns_cast<OpaqueCSIdentity>(o))->utf8();
    return out;
  }
  zt::test::TempDir tmp_{"zplat-sys"};
  const std::string dir = tmp_.path();
};

TEST_F(Identity, GroupMembersAreListedAndPrimaryMembers) {
  EXPECT_EQ(adminMembers(), "alice,bob");  // alice listed, bob by primary group
}

TEST_F(Identity, TheTestHookFailsAChosenCall) {
  // These are the calls adminMembers makes, so failing any one of them by name has to turn its
  // result into error.
  for (const char* call : {"CSGetLocalIdentityAuthority", "CSIdentityQueryCreateForName", "CSIdentityQueryExecute",
                           "CSIdentityQueryCopyResults", "CSIdentityCreateGroupMembershipQuery"}) {
    zplat::setIdentityFailure(call);
    EXPECT_EQ(adminMembers(), "error") << call;
  }
  zplat::setIdentityFailure("");
  // Clearing the hook must bring back the normal result, with nothing left over from the failed
  // runs.
  EXPECT_EQ(adminMembers(), "alice,bob");
  Ref<OpaqueCSIdentityQuery> none = CSIdentityQueryCreateForName(nullptr, NSSTR("nobody-here"), kCSIdentityQueryStringEquals, kCSIdentityClassGroup, CSGetLocalIdentityAuthority());
  ASSERT_TRUE(CSIdentityQueryExecute(none, 0, nullptr));
  EXPECT_EQ(CSIdentityQueryCopyResults(none)->count(), 0u);
}

}  // namespace
