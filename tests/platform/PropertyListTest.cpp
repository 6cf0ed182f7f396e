// Collections and property lists: order, mutability, atomic files.
#include <CoreFoundation/CoreFoundation.h>
#include <zplat/PropertyList.h>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestFiles.h"

namespace {

// These tests follow collections into property list data or files and back, then compare what
// returns with what went in. The collection test fixes the order and null-key rules of
// dictionaries. The others cover value types, the mutability asked for when reading, dates out of
// range, input that is refused, and the permission bits of written files. Tests that write files
// do so in a temporary folder of their own, which goes away when the test ends.
TEST(Collections, DictionaryKeepsInsertionOrderAndPlaceOfReplacedKeys) {
  Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  d->setObject_forKey(NSSTR("1"), "b");
  d->setObject_forKey(NSSTR("2"), "a");
  d->setObject_forKey(NSSTR("3"), "b");
  d->setObject_forKey(NSSTR("4"), "c");
  d->removeObjectForKey("a");
  Ref<NSArray> keys = d->allKeys();
  // The keys run b, a, b again, c. Setting b twice keeps its first place, and removing a leaves b,
  // c.
  ASSERT_EQ(keys->count(), 2u);
  EXPECT_STREQ(ns_cast<NSString>(keys->objectAtIndex(0))->UTF8String(), "b");
  EXPECT_STREQ(ns_cast<NSString>(d->objectForKey("b"))->UTF8String(), "3");
  // The cast selects the NSString key form of the lookup; a null key finds nothing.
  EXPECT_EQ(d->objectForKey(static_cast<NSString*>(nullptr)), nullptr);
}

TEST(PropertyList, RoundTripsEveryValueTypeWithMutableContainers) {
  Ref<NSMutableDictionary> root = NSMutableDictionary::dictionary();
  root->setObject_forKey(NSSTR("caf\xC3\xA9"), "string");
  root->setObject_forKey(NSNumber::numberWithInt(-42), "int");
  root->setObject_forKey(NSNumber::numberWithDouble(2.5), "real");
  root->setObject_forKey(NSNumber::numberWithBool(true), "bool");
  // The length is passed because the first byte is zero, where a C string would end.
  root->setObject_forKey(NSData::dataWithBytes_length("\x00\x01", 2), "data");
  root->setObject_forKey(NSArray::arrayWithObjects({NSSTR("x"), NSSTR("y")}), "list");
  ASSERT_TRUE(CFPropertyListIsValid(root, kCFPropertyListXMLFormat_v1_0));
  Ref<NSData> xml = CFPropertyListCreateData(nullptr, root, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  ASSERT_TRUE(xml);
  Ref<NSObject> back = CFPropertyListCreateWithData(nullptr, xml, kCFPropertyListMutableContainers, nullptr, nullptr);
  ASSERT_TRUE(back);
  // Equality is checked across different kinds of container: what is read back may be mutable or
  // not and still equal the source.
  EXPECT_TRUE(back->isEqual(root));
  auto* d = ns_cast<NSMutableDictionary>(back);
  ASSERT_TRUE(d);
  // The mutable option has to reach nested containers too, not just the root.
  EXPECT_TRUE(d->objectForKey("list")->isKindOfClass(NSMutableArray::klass()));
  EXPECT_EQ(ns_cast<NSNumber>(d->objectForKey("int"))->integerValue(), -42);
  // A boolean must come back as a boolean; a number 1 would lose the difference between true and
  // 1.
  EXPECT_TRUE(ns_cast<NSNumber>(d->objectForKey("bool"))->isBoolean());
  // The same bytes are read again with the other option, so the kind of container depends on the
  // option and not on the data.
  Ref<NSObject> fixed = CFPropertyListCreateWithData(nullptr, xml, kCFPropertyListImmutable, nullptr, nullptr);
  EXPECT_FALSE(fixed->isKindOfClass(NSMutableDictionary::klass()));
}

// libplist keeps whole seconds in 32 bits: a date beyond them is written as the nearest one it
// has, never wrapped round to the other end (found by the plist fuzz target).
TEST(PropertyList, DatesBeyondThirtyTwoBitSecondsAreWrittenAsTheNearest) {
  struct Case {
    double seconds, written;
  };
  const double nan = std::nan("");
  // 1e12 lies above 2147483647 and -1e12 below -2147483648, so each lands on its own end of the
  // range. NaN has no nearest value and is expected at the lower end. 86400.5 is in range and
  // keeps its whole seconds.
  for (const Case& c : {Case{1e12, 2147483647.0}, Case{-1e12, -2147483648.0}, Case{nan, -2147483648.0},
                        Case{86400.5, 86400.5}}) {
    SCOPED_TRACE(c.seconds);
    Ref<NSData> xml = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        NSArray::arrayWithObjects({NSDate::dateWithTimeIntervalSinceReferenceDate(c.seconds)}),
        NSPropertyListXMLFormat_v1_0, 0, nullptr);
    ASSERT_TRUE(xml);
    Ref<NSObject> plist = NSPropertyListSerialization::propertyListWithData_options_format_error(xml, 0, nullptr, nullptr);
    auto* back = ns_cast<NSArray>(plist);
    ASSERT_TRUE(back);
    auto* date = ns_cast<NSDate>(back->firstObject());
    ASSERT_TRUE(date);
    // Both sides are floored because only whole seconds are compared: 86400.5 matches anything
    // from 86400 up to, but not including, 86401.
    EXPECT_EQ(std::floor(date->timeIntervalSinceReferenceDate()), std::floor(c.written));
  }
}

TEST(PropertyList, RejectsWhatIsNoPropertyList) {
  Ref<NSError> error;
  Ref<NSData> junk = NSData::dataWithBytes_length("not a plist", 11);
  EXPECT_EQ(CFPropertyListCreateWithData(nullptr, junk, 0, nullptr, &error), nullptr);
  EXPECT_TRUE(error);
  Ref<NSMutableDictionary> bad = NSMutableDictionary::dictionary();
  // A URL is no property list type, and one such value makes the whole dictionary invalid.
  bad->setObject_forKey(NSURL::fileURLWithPath(NSSTR("/tmp")), "colour");
  EXPECT_FALSE(CFPropertyListIsValid(bad, kCFPropertyListXMLFormat_v1_0));
}

TEST(PropertyList, FilesAreWrittenAtomicallyWithTheirMode) {
  zt::test::TempDir tmp("zplat-plist");
  const std::string dir = tmp.path();
  std::string path = dir + "/prefs.plist";
  Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  d->setObject_forKey(NSSTR("v"), "k");
  ASSERT_TRUE(zplat::writePropertyListFile(d, path, true));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that stat puts in the same field.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Writing into a folder that does not exist fails and leaves nothing.
  EXPECT_FALSE(zplat::writePropertyListFile(d, dir + "/missing/x.plist", false));
  Ref<NSDictionary> back = NSDictionary::dictionaryWithContentsOfFile(NSString::stringWithUTF8(path));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(d));
}

}  // namespace

namespace {

TEST(PropertyList, AnAtomicRewriteKeepsTheFilesMode) {
  zt::test::TempDir tmp("zplat-plist");
  const std::string dir = tmp.path();
  std::string path = dir + "/com.apple.help.plist";
  Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  d->setObject_forKey(NSSTR("1"), "k");
  ASSERT_TRUE(zplat::writePropertyListFile(d, path, true));
  ASSERT_TRUE(d->writeToFile_atomically(NSString::stringWithUTF8(path), true));  // not private itself
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The second write did not ask for a private file, so 0600 can only have been taken over from
  // the file it replaced.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
