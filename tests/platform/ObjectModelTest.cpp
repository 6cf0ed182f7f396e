// Counting, class queries, key-value coding and observing, target/action.
#include <Foundation/Foundation.h>
#include <AppKit/NSColor.h>
#include <zplat/Log.h>

#include <gtest/gtest.h>

namespace {

// Checks the object base that the interface code rests on: reference counts, class and selector
// queries, access to properties by key, observers, and actions called by name. Model supplies
// properties, two kinds of outlet and an action, all reached through the strings registered with
// its class. Changes made by a setter or by key reach the registered observers, which Watcher
// records and SelfRemover answers by unregistering. gDeallocs counts destroyed Models and is reset
// by the one test that reads it. The closing tests cover number conversion and date formatting.
int gDeallocs = 0;

class Model : public NSObject {
  ZP_CLASS(Model, NSObject)
  ~Model() override { ++gDeallocs; }
  ZP_PROPERTY(NSInteger, mode, setMode)
  ZP_PROPERTY(Ref<NSString>, userName, setUserName)
  ZP_PROPERTY(Ref<NSNumber>, printType, setPrintType)
  ZP_PROPERTY(bool, isSecure, setIsSecure)
  ZP_PROPERTY(Ref<NSColor>, labelColor, setLabelColor)
  Ref<NSObject> partner;  // an outlet
  // Does not keep its object alive, so whoever sets it must make sure the object lives as long as
  // it is used.
  NSObject* owner = nullptr;  // an uncounted outlet
  int clicks = 0;
  NSObject* lastSender = nullptr;
  void clickDefaults(NSObject* sender) { ++clicks; lastSender = sender; }
};
ZP_IMPLEMENT_CLASS(Model, "com_zentro_test_Model") {
  b.property("mode", &Model::mode, &Model::setMode);
  b.property("userName", &Model::userName, &Model::setUserName);
  b.property("printType", &Model::printType, &Model::setPrintType);
  b.property("isSecure", &Model::isSecure, &Model::setIsSecure);
  b.property("labelColor", &Model::labelColor, &Model::setLabelColor);
  b.outlet("partner", &Model::partner);
  // Registered by the same call as partner; the type of the member decides whether the object is
  // counted.
  b.outlet("owner", &Model::owner);
  b.action("clickDefaults:", &Model::clickDefaults);
}

// Adds nothing of its own, so the keys and selectors it answers to come from Model, while its
// class and registered name differ.
class SubModel : public Model {
  ZP_CLASS(SubModel, Model)
};
ZP_IMPLEMENT_CLASS(SubModel, "com_zentro_test_SubModel") {}

// Stores one entry per notification, in order of arrival. The new value is held by a Ref so it can
// be read after the change dictionary is gone; the observed object is a plain pointer and is not
// kept alive.
class Watcher : public NSObject {
  ZP_CLASS(Watcher, NSObject)
  struct Seen {
    std::string key;
    NSObject* object;
    Ref<NSObject> newValue;
    void* context;
  };
  std::vector<Seen> seen;
  void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                      void* context) override {
    seen.push_back({keyPath->utf8(), object, change ? change->objectForKey(NSKeyValueChangeNewKey) : nullptr, context});
  }
};
ZP_IMPLEMENT_CLASS(Watcher, "com_zentro_test_Watcher") {}

TEST(ObjectModel, RefCountsAndTheLastReleaseDeletes) {
  gDeallocs = 0;
  {
    Ref<Model> m(new Model());
    EXPECT_EQ(m->retainCount(), 1u);
    Ref<Model> second = m;
    EXPECT_EQ(m->retainCount(), 2u);
    m->retain();  // counting by hand, as the interface loader's extra reference
    EXPECT_EQ(m->retainCount(), 3u);
    m->release();
    // The move hands over second's reference without adding one, so the count is 2: m and moved.
    Ref<NSObject> moved = std::move(second);
    EXPECT_EQ(m->retainCount(), 2u);
  }
  EXPECT_EQ(gDeallocs, 1);
  Ref<NSMutableArray> list = NSMutableArray::array();
  Model* raw = new Model();
  // A new object starts at a count of 0. This retain makes it 1 and the array makes it 2; release
  // then leaves only the array's reference.
  raw->retain();  // the loader's extra reference
  list->addObject(raw);
  EXPECT_EQ(raw->retainCount(), 2u);
  list->makeObjectsPerformSelector("release");
  EXPECT_EQ(raw->retainCount(), 1u);
  // Drops the last reference, so raw must not be used from here on. The count of 2 includes the
  // Model from the block above.
  list->removeAllObjects();
  EXPECT_EQ(gDeallocs, 2);
}

TEST(ObjectModel, ExactClassAndKindAndSelectors) {
  Ref<SubModel> s(new SubModel());
  EXPECT_STREQ(s->className()->UTF8String(), "com_zentro_test_SubModel");
  EXPECT_TRUE(s->isKindOfClass(Model::klass()));
  EXPECT_TRUE(s->isKindOfClass(NSObject::klass()));
  // isMemberOfClass asks for the exact class, whereas isKindOfClass accepts base classes too.
  EXPECT_FALSE(s->isMemberOfClass(Model::klass()));
  EXPECT_TRUE(s->isMemberOfClass(SubModel::klass()));
  EXPECT_FALSE(s->isKindOfClass(NSString::klass()));
  EXPECT_TRUE(s->respondsToSelector("setUserName:"));
  EXPECT_TRUE(s->respondsToSelector("userName"));
  EXPECT_TRUE(s->respondsToSelector("clickDefaults:"));
  EXPECT_TRUE(s->respondsToSelector("release"));
  EXPECT_FALSE(s->respondsToSelector("setTitle:"));
  EXPECT_FALSE(NSString::string()->respondsToSelector("setUserName:"));
  EXPECT_NE(Model::klass()->createInstance(), nullptr);
}

TEST(ObjectModel, KeyValueCodingBoxesAndConverts) {
  Ref<Model> m(new Model());
  m->setValue_forKey(NSNumber::numberWithInt(2), "mode");
  EXPECT_EQ(m->mode(), 2);
  m->setValue_forKey(NSSTR("7"), "mode");  // numeric text into a number property
  EXPECT_EQ(m->mode(), 7);
  m->setValue_forKey(NSNumber::numberWithInt(5), "userName");  // a number into a string property
  EXPECT_STREQ(m->userName()->UTF8String(), "5");
  m->setValue_forKey(NSSTR("alice"), "userName");
  EXPECT_TRUE(ns_cast<NSString>(m->valueForKey("userName"))->isEqualToString(NSSTR("alice")));
  EXPECT_EQ(ns_cast<NSNumber>(m->valueForKey("mode"))->integerValue(), 7);
  m->setValue_forKey(NSNumber::numberWithBool(true), "isSecure");
  EXPECT_TRUE(m->isSecure());
  m->setValue_forKey(NSColor::lightGrayColor(), "labelColor");
  EXPECT_TRUE(m->labelColor()->isEqual(NSColor::lightGrayColor()));
  // Null is a valid value for an object property and replaces "alice".
  m->setValue_forKey(nullptr, "userName");
  EXPECT_EQ(m->userName(), nullptr);
  // Unknown keys change nothing and read as nil (with a log line).
  std::vector<std::string> lines;
  // The handler refers to the local lines, so it is removed before the test ends. The write and
  // the read log one line each, which makes two.
  zplat::setLogHandler([&](const std::string& l) { lines.push_back(l); });
  m->setValue_forKey(NSSTR("x"), "noSuchKey");
  EXPECT_EQ(m->valueForKey("noSuchKey"), nullptr);
  zplat::setLogHandler(nullptr);
  EXPECT_EQ(lines.size(), 2u);
}

TEST(ObjectModel, OutletsCountTheirObjectUnlessDeclaredRaw) {
  Ref<Model> m(new Model());
  Ref<Model> other(new Model());
  m->setValue_forKey(other, "partner");
  EXPECT_EQ(other->retainCount(), 2u);
  m->setValue_forKey(other, "owner");
  EXPECT_EQ(other->retainCount(), 2u);
  EXPECT_EQ(m->owner, other.get());
  // Replacing partner releases its former object: other falls from 2 to 1, and owner, which still
  // points to it, adds nothing.
  m->setValue_forKey(NSSTR("not a model"), "partner");  // any object is accepted by an NSObject outlet
  EXPECT_EQ(other->retainCount(), 1u);
}

TEST(ObjectModel, ObserversHearEveryChangeIncludingEqualValues) {
  Ref<Model> m(new Model());
  Ref<Watcher> w(new Watcher());
  int ctx = 0;
  // The observer is not retained, so it has to be removed before it dies. The address of ctx
  // serves only as a mark that comes back unchanged with the notification.
  m->addObserver_forKeyPath_options_context(w, "mode", NSKeyValueObservingOptionNew, &ctx);
  m->setMode(1);
  m->setMode(1);
  m->setValue_forKey(NSNumber::numberWithInt(3), "mode");
  m->setUserName(NSSTR("not observed"));
  // The three are 1, the repeated 1, and the 3 set by key. The userName change is absent because
  // only "mode" is observed.
  ASSERT_EQ(w->seen.size(), 3u);
  EXPECT_EQ(w->seen[0].key, "mode");
  EXPECT_EQ(w->seen[0].object, m.get());
  EXPECT_EQ(w->seen[0].context, &ctx);
  EXPECT_EQ(ns_cast<NSNumber>(w->seen[2].newValue)->integerValue(), 3);
  m->removeObserver_forKeyPath(w, "mode");
  m->setMode(4);
  EXPECT_EQ(w->seen.size(), 3u);
  EXPECT_EQ(w->retainCount(), 1u);  // observers are not retained
}

// Unregisters from inside its own notification, so the list of observers changes while the model
// is still going through it.
class SelfRemover : public NSObject {
  ZP_CLASS(SelfRemover, NSObject)
  Model* model = nullptr;
  int calls = 0;
  void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary*, void*) override {
    ++calls;
    model->removeObserver_forKeyPath(this, keyPath);
  }
};
ZP_IMPLEMENT_CLASS(SelfRemover, "com_zentro_test_SelfRemover") {}

TEST(ObjectModel, AnObserverMayRemoveItselfWhileBeingTold) {
  Ref<Model> m(new Model());
  Ref<SelfRemover> a(new SelfRemover()), b(new SelfRemover());
  a->model = b->model = m;
  m->addObserver_forKeyPath_options_context(a, "mode", 0, nullptr);
  m->addObserver_forKeyPath_options_context(b, "mode", 0, nullptr);
  // The first change tells an observer and removes it in the same call; the second would raise a
  // count to 2 if a removal had not taken hold.
  m->setMode(1);
  m->setMode(2);
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->calls, 1);
}

TEST(ObjectModel, ActionsByName) {
  Ref<Model> m(new Model());
  Ref<Model> sender(new Model());
  // The result tells whether the selector was found: true here, false for the unregistered name
  // below. The sender reaches the action as the same object.
  EXPECT_TRUE(m->performSelector_withObject("clickDefaults:", sender));
  EXPECT_EQ(m->clicks, 1);
  EXPECT_EQ(m->lastSender, sender.get());
  EXPECT_FALSE(m->performSelector("noSuchAction:"));
}

}  // namespace

namespace {

class Counter : public NSObject {
  ZP_CLASS(Counter, NSObject)
  ZP_PROPERTY(Ref<NSNumber>, count, setCount)
};
ZP_IMPLEMENT_CLASS(Counter, "com_zentro_test_Counter") { b.property("count", &Counter::count, &Counter::setCount); }

TEST(ObjectModel, NumberPropertiesTakeNumericText) {
  Ref<Counter> c(new Counter());
  c->setValue_forKey(NSSTR("12"), "count");
  ASSERT_TRUE(c->count());
  EXPECT_EQ(c->count()->integerValue(), 12);
  c->setValue_forKey(NSSTR("2.5"), "count");
  EXPECT_EQ(c->count()->doubleValue(), 2.5);
  c->setValue_forKey(NSNumber::numberWithInt(3), "count");
  EXPECT_EQ(c->count()->integerValue(), 3);
  // A color cannot be turned into a number, so the property becomes null and does not keep the
  // earlier 3.
  c->setValue_forKey(NSColor::blackColor(), "count");  // no number at all
  EXPECT_EQ(c->count(), nullptr);
}

TEST(Dates, CalendarFormatInLocalTime) {
  setenv("TZ", "UTC", 1);
  // The C library takes up a changed TZ when tzset is called, hence the call after setting and
  // again after unsetting.
  tzset();
  // Seconds count from 2001-01-01 UTC: 326127909 is 3774 days and 54309 seconds. The days lead to
  // May 3, 2011, and the rest is 15 hours, 5 minutes and 9 seconds.
  Ref<NSDate> d = NSDate::dateWithTimeIntervalSinceReferenceDate(326127909.0);  // 2011-05-03 15:05:09 UTC
  EXPECT_STREQ(d->descriptionWithCalendarFormat_timeZone_locale(NSSTR("%m/%d/%Y"), nullptr, nullptr)->UTF8String(), "05/03/2011");
  EXPECT_STREQ(d->descriptionWithCalendarFormat_timeZone_locale(NSSTR("%H:%M:%S"), nullptr, nullptr)->UTF8String(), "15:05:09");
  unsetenv("TZ");
  tzset();
}

}  // namespace
