// Hostile files for every reader of property lists, string tables and interface files: each is
// treated as absent with one log line, read in bounded time and memory, and rewritten whole
// where it is a file of ours.
#include <ApplicationServices/ApplicationServices.h>
#include <zplat/Help.h>
#include <zplat/Log.h>
#include <zplat/Nib.h>
#include <zplat/Preferences.h>
#include <zplat/PropertyList.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "TestFiles.h"

namespace {

using zt::test::ReadFile;

// Crosses a table of hostile files with a table of readers and runs each pair in a forked child
// with its own folders. In the child, the reader names the path it will read, the hostile file is
// put there, and the reader's check writes what went wrong, or nothing, to a report file. The
// parent then judges the exit status, the report, the peak memory and the log. The builders at the
// top assemble XML and binary property lists byte by byte, to get shapes with extreme depth or
// sharing. The last test is the counterpart: harmless files of similar shapes must be read without
// a log line.
void put(const std::string& path, const std::string& bytes) { zt::test::WriteFile(path, bytes); }

std::string repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string xmlList(const std::string& body) { return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>"; }

// Appends the low n bytes of v, highest first: v = 0x010203 with n = 3 gives 01 02 03. The test
// i-- > 0 lets the unsigned counter reach 0 and stop.
void bigEndian(std::string& out, uint64_t v, unsigned n) {
  for (unsigned i = n; i-- > 0;) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// A binary list of `count` arrays; array i holds `width` references to array i + 1 (3-byte
// offsets and references), the last one is empty.
std::string binaryChain(uint64_t count, unsigned width) {
  std::string out = "bplist00";
  std::vector<uint64_t> offsets;
  for (uint64_t i = 0; i < count; ++i) {
    // Offsets count from the start of the file, header included, so the first object lies at 8.
    offsets.push_back(out.size());
    unsigned n = i + 1 < count ? width : 0;
    // The low four bits hold the number of references, and 15 there announces a separate count, so
    // width must stay below 15.
    out += static_cast<char>(0xA0 | n);
    // All references of an array name the same next object. With width 2 and 60 arrays the file
    // takes well under a kilobyte, but a reader that copies shared objects would meet the last
    // array 2^59 times.
    for (unsigned k = 0; k < n; ++k) bigEndian(out, i + 1, 3);
  }
  uint64_t table = out.size();
  // Three bytes are needed for the long chain: 140000 arrays go beyond what two-byte references
  // can number, and their offsets reach about 560000.
  for (uint64_t o : offsets) bigEndian(out, o, 3);
  // From here on the 32-byte trailer: filler, the sizes of an offset and of a reference, the
  // object count, the top object and the position of the offset table.
  out += std::string(6, '\0');
  out += '\3';
  out += '\3';
  bigEndian(out, count, 8);
  bigEndian(out, 0, 8);
  bigEndian(out, table, 8);
  return out;
}

// A binary dictionary {"a\0b": "x"}: libplist asserts when it hands such a key out.
std::string binaryKeyWithNul() {
  std::string out = "bplist00";
  out += std::string("\xD1\x01\x02", 3);    // object 0 at 8: a dictionary of key 1, value 2
  // The length is passed because the key contains a NUL, at which a plain C string would end. The
  // literal is split so that the hex escape does not take in the letter a.
  out += std::string("\x53" "a\0b", 4);       // object 1 at 11
  out += std::string("\x51" "x", 2);           // object 2 at 15
  uint64_t table = out.size();
  // The offsets of the three objects: 8, then 8 + 3 = 11, then 11 + 4 = 15.
  out += std::string("\x08\x0B\x0F", 3);
  out += std::string(6, '\0');
  out += std::string("\x01\x01", 2);
  bigEndian(out, 3, 8);
  bigEndian(out, 0, 8);
  bigEndian(out, table, 8);
  return out;
}

// A valid list, used where the file's permissions or a link, not its content, are the point of the
// test.
const std::string kGood = xmlList("<dict><key>k</key><string>v</string></dict>");

struct Hostile {
  const char* name;
  // Makes the file at path (tmp: a folder for helpers).
  std::function<void(const std::string& path, const std::string& tmp)> make;
};

const std::vector<Hostile>& hostiles() {
  // The entries fail in different ways: too deep, too large, damaged, or no regular file at all.
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end, so
  // a reader has to look at the kind of file before it reads. The make functions return nothing
  // because ASSERT macros need a void function.
  static const std::vector<Hostile> all = {
      {"deeply nested arrays", [](const std::string& p, const std::string&) {
         // Every array is closed again, so the list is well formed and only its depth is a reason
         // to refuse it.
         put(p, xmlList(repeat("<array>", 60000) + repeat("</array>", 60000)));
       }},
      {"deeply nested dictionaries", [](const std::string& p, const std::string&) {
         put(p, xmlList(repeat("<dict><key>k</key>", 40000) + "<true/>" + repeat("</dict>", 40000)));
       }},
      {"binary, deeply nested", [](const std::string& p, const std::string&) { put(p, binaryChain(140000, 1)); }},
      {"binary, shared objects expanding without bound", [](const std::string& p, const std::string&) {
         put(p, binaryChain(60, 2));
       }},
      {"binary, a key with a NUL byte", [](const std::string& p, const std::string&) { put(p, binaryKeyWithNul()); }},
      {"huge", [](const std::string& p, const std::string&) {
         // 2 << 20 is 2097152, so this is one valid string of 2 MiB.
         put(p, xmlList("<dict><key>k</key><string>" + std::string(2 << 20, 'x') + "</string></dict>"));
       }},
      {"huge and sparse", [](const std::string& p, const std::string&) {
         int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         ASSERT_GE(fd, 0);
         // A length of 16 GiB that takes up almost no disk space. The cast comes before the shift
         // because an int is too small for the result.
         ASSERT_EQ(ftruncate(fd, off_t(1) << 34), 0);
         close(fd);
       }},
      {"link to /dev/zero", [](const std::string& p, const std::string&) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
      {"FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"folder", [](const std::string& p, const std::string&) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
      {"link to a folder", [](const std::string& p, const std::string& tmp) {
         ASSERT_EQ(symlink(tmp.c_str(), p.c_str()), 0);
       }},
      {"truncated", [](const std::string& p, const std::string&) {
         // Half of a real interface file: the beginning is genuine and the rest is missing.
         std::string nib = ReadFile(std::string(ZT_TEST_DATA) + "/platform/data/nib/Panel.nib");
         put(p, nib.substr(0, nib.size() / 2));
       }},
      {"not a property list", [](const std::string& p, const std::string&) { put(p, "\x89PNG\r\n\x1a\n not a list {"); }},
      {"unreadable", [](const std::string& p, const std::string&) {
         put(p, kGood);
         // The content is good, so only the missing permission can make the read fail.
         chmod(p.c_str(), 0);
       }},
  };
  return all;
}

std::string tempDir() {
  char tmpl[] = "/tmp/zplat-hostile-XXXXXX";
  // mkdtemp fills in the X's within tmpl and returns a pointer to it; the conversion to
  // std::string copies the name before the array goes away.
  return mkdtemp(tmpl);
}

// Preference and cache paths may lie in folders that do not exist yet below the new temporary
// folder.
void makeParents(const std::string& path) { std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str()); }

// One reader: where its file lies (made ready in a fresh process), the read, and what must hold
// after it. Each returns what went wrong, empty when nothing.
struct Reader {
  const char* name;
  std::function<std::string(const std::string& tmp)> prepare;  // the file's path
  std::function<std::string(const std::string& path)> readAndCheck;
};

std::string copyBundle(const std::string& tmp) {
  std::string b = tmp + "/TwinA.plugin";
  // Works on a copy, since the hostile file takes the place of one of the bundle's own files and
  // the fixture is shared with other tests.
  std::system(("cp -R '" + std::string(ZT_FIXTURE_PLUGINS) + "/TwinA.plugin' '" + b + "'").c_str());
  return b;
}

// A refused preferences file reads as empty and is replaced whole by the next synchronisation.
std::string preferencesCheck(CFStringRef user, const std::string& path) {
  NSString* app = kCFPreferencesAnyApplication;
  NSString* host = kCFPreferencesCurrentHost;
  // The valid list used for the unreadable case holds the key k, so a file that was read after all
  // would show here.
  if (CFPreferencesCopyValue(NSSTR("k"), app, user, host)) return "a value was read";
  if (!CFPreferencesSynchronize(app, user, host)) {
    // lstat does not follow links, so a link to a folder does not count as a folder here and has
    // to be replaced like a file.
    struct stat st;
    // Only a folder in the file's place cannot be replaced.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::string();
    return "the refused file was not rewritten";
  }
  zplat::FileRead how;
  Ref<NSObject> again = zplat::readPropertyListFile(path, false, &how);
  // Success of the synchronisation is not enough; the file must also read back as a dictionary.
  if (how != zplat::FileRead::Read || !ns_cast<NSDictionary>(again)) return "the rewritten file is no property list";
  return std::string();
}

const std::vector<Reader>& readers() {
  static const std::vector<Reader> all = {
      {"user preferences",
       [](const std::string&) {
         return zplat::preferencesPath(kCFPreferencesAnyApplication, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost);
       },
       [](const std::string& path) { return preferencesCheck(kCFPreferencesCurrentUser, path); }},
      {"system preferences",
       [](const std::string&) {
         return zplat::preferencesPath(kCFPreferencesAnyApplication, kCFPreferencesAnyUser, kCFPreferencesCurrentHost);
       },
       [](const std::string& path) { return preferencesCheck(kCFPreferencesAnyUser, path); }},
      {"help cache", [](const std::string&) { return zplat::helpCachePath(); },
       [](const std::string& path) -> std::string {
         NSBundle* b = NSBundle::bundleWithPath(NSString::stringWithFormat("%s/TwinA.plugin", ZT_FIXTURE_PLUGINS));
         if (!b) return "no fixture bundle";
         FSRef ref;
         if (!CFURLGetFSRef(CFBundleCopyBundleURL(b), &ref)) return "no bundle URL";
         // Asked before the book is registered, so that the refused cache is what gets read. It
         // must yield no book.
         if (AHGotoPage(NSSTR("Twin Help"), NSSTR("page.html"), nullptr) != kAHInternalErr) return "a book was found";
         OSStatus st = AHRegisterHelpBook(&ref);
         struct stat s;
         // A folder in the cache's place cannot be replaced, so there the registration has to
         // report an error instead of claiming success.
         if (lstat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) return st == kAHInternalErr ? "" : "registered into a folder";
         if (st != noErr) return "the book was not registered";
         Ref<NSDictionary> root = ns_cast<NSDictionary>(zplat::readPropertyListFile(path, false));
         // Reads the file itself, not the library's state in memory, to see that the new cache
         // reached the disk.
         if (!root || !ns_cast<NSDictionary>(root->objectForKey("RegisteredBooks"))) return "the cache was not rewritten whole";
         return std::string();
       }},
      {"bundle information", [](const std::string& tmp) { return copyBundle(tmp) + "/Contents/Info.plist"; },
       [](const std::string& path) -> std::string {
         std::string bundle = path.substr(0, path.size() - std::string("/Contents/Info.plist").size());
         // Without its information file a bundle must not open at all, in contrast to a lost
         // string table below.
         return NSBundle::bundleWithPath(NSString::stringWithUTF8(bundle)) ? "the bundle was opened" : "";
       }},
      {"string table",
       [](const std::string& tmp) { return copyBundle(tmp) + "/Contents/Resources/English.lproj/Localizable.strings"; },
       [](const std::string& path) -> std::string {
         std::string bundle = path.substr(0, path.find("/Contents/"));
         NSBundle* b = NSBundle::bundleWithPath(NSString::stringWithUTF8(bundle));
         if (!b) return "the bundle was not opened";
         Ref<NSString> s = b->localizedStringForKey_value_table(NSSTR("Custom PDE Title"), nullptr, nullptr);
         // The bundle still opens, but the key comes back unchanged. The intact table would have
         // given "Twin Panel".
         return s && s->isEqualToString(NSSTR("Custom PDE Title")) ? "" : "a text came from the refused table";
       }},
      {"interface file", [](const std::string& tmp) { return tmp + "/Panel.nib"; },
       [](const std::string& path) -> std::string {
         return zplat::loadNib(path, nullptr, nullptr) ? "the interface file was loaded" : "";
       }},
  };
  return all;
}

struct Outcome {
  int status = -1;
  long maxRssKiB = 0;
  std::string problem, log;
};

// Runs one reader on one hostile file in a child process (fresh caches, a watchdog of its own).
Outcome runCase(const Reader& reader, const Hostile& hostile) {
  // Created in the parent, so both processes know the paths of the report and the log, and the
  // parent can remove everything even if the child dies.
  std::string tmp = tempDir();
  std::string report = tmp + "/report", log = tmp + "/log";
  pid_t pid = fork();
  if (pid == 0) {
    alarm(60);  // a read that hangs ends the child, and the case fails
    // The folders are set before prepare asks the library for a path, and so before anything in
    // the child reads preferences.
    setenv("HOME", (tmp + "/home").c_str(), 1);
    setenv("ZT_PREFERENCES_USER_DIR", (tmp + "/user").c_str(), 1);
    setenv("ZT_PREFERENCES_SYSTEM_DIR", (tmp + "/system").c_str(), 1);
    std::ofstream logFile(log);
    // Flushed after each line because the child leaves through _exit or a signal, and neither
    // writes out buffered streams.
    zplat::setLogHandler([&](const std::string& l) { logFile << l << "\n" << std::flush; });
    std::string path = reader.prepare(tmp);
    makeParents(path);
    // symlink, mkfifo and mkdir fail when the name is already taken.
    unlink(path.c_str());  // a copied bundle's own file gives way
    hostile.make(path, tmp);
    std::string problem = reader.readAndCheck(path);
    // Written only when the check returns; if the child dies earlier, its status tells the parent.
    put(report, problem);
    chmod(path.c_str(), 0600);
    // _exit skips destructors and exit handlers, so the child does not run the end of the test
    // program a second time.
    _exit(0);
  }
  Outcome o;
  int st = 0;
  struct rusage ru {};
  // wait4 returns the resource use of this one child. A total over all children would carry the
  // highest peak into later cases.
  wait4(pid, &st, 0, &ru);
  // A child stopped by the watchdog ends with SIGALRM, 14, and shows up as 142.
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  // Linux gives this value in KiB, the unit of the limit in the test.
  o.maxRssKiB = ru.ru_maxrss;
  o.problem = ReadFile(report);
  o.log = ReadFile(log);
  // Permissions come back first, because rm cannot empty a folder it may not enter.
  std::system(("chmod -R u+rwx '" + tmp + "' 2>/dev/null; rm -rf '" + tmp + "'").c_str());
  return o;
}

size_t lines(const std::string& s) {
  size_t n = 0;
  // The log handler ends each message with one newline, so this counts messages as long as a
  // message contains none itself.
  for (char c : s) n += c == '\n';
  return n;
}

TEST(HostileFiles, EveryReaderTreatsThemAsAbsentWithOneLogLineInBoundedMemory) {
  bool root = geteuid() == 0;
  for (const Reader& r : readers()) {
    for (const Hostile& h : hostiles()) {
      // Matches the name in the table of hostile files, so the two must be changed together.
      if (root && std::string(h.name) == "unreadable") continue;  // root reads it all the same
      SCOPED_TRACE(std::string(r.name) + ": " + h.name);
      Outcome o = runCase(r, h);
      EXPECT_EQ(o.status, 0);
      EXPECT_EQ(o.problem, "");
      // Far below what the unbounded reads took (gigabytes, or a crash); sanitizers included.
      EXPECT_LT(o.maxRssKiB, 400 * 1024);
      // Exactly one: a reader that comes back to the same file, as the preferences check does when
      // it synchronises, must not report it again.
      EXPECT_EQ(lines(o.log), 1u) << o.log;
      EXPECT_NE(o.log.find(" ignored: "), std::string::npos) << o.log;
    }
  }
}

TEST(HostileFiles, ALinkToARegularFileAndAListWithinTheBoundsAreRead) {
  std::string tmp = tempDir();
  std::string real = tmp + "/real.plist", link = tmp + "/link.plist", deep = tmp + "/deep.plist";
  put(real, kGood);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  // The shape of the refused file, but 100 levels deep instead of 60000.
  put(deep, xmlList(repeat("<array>", 100) + repeat("</array>", 100)));
  std::vector<std::string> log;
  // The handler refers to the local vector, so it is removed below before the vector goes away.
  zplat::setLogHandler([&](const std::string& l) { log.push_back(l); });
  zplat::FileRead how;
  EXPECT_TRUE(ns_cast<NSDictionary>(zplat::readPropertyListFile(link, false, &how)));
  EXPECT_EQ(how, zplat::FileRead::Read);
  EXPECT_TRUE(ns_cast<NSArray>(zplat::readPropertyListFile(deep, false, &how)));
  EXPECT_FALSE(zplat::readPropertyListFile(tmp + "/missing.plist", false, &how));
  // A missing file is told apart from a refused one, and it leaves no log line, as the last check
  // confirms.
  EXPECT_EQ(how, zplat::FileRead::Absent);
  // The same binary shapes, small: read.
  put(deep, binaryChain(100, 1));
  EXPECT_TRUE(ns_cast<NSArray>(zplat::readPropertyListFile(deep, false, &how)));
  // Sharing alone is no reason to refuse a list: fully expanded, this one comes to 2^12 - 1 = 4095
  // arrays.
  put(deep, binaryChain(12, 2));
  EXPECT_TRUE(ns_cast<NSArray>(zplat::readPropertyListFile(deep, false, &how)));
  zplat::setLogHandler(nullptr);
  // googletest evaluates the streamed part only on failure, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(log.empty()) << log.front();
  std::system(("rm -rf '" + tmp + "'").c_str());
}

}  // namespace
