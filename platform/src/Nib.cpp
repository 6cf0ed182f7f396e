// The interface-file loader. An interface file is an XML property list (see the platform
// README): objects with their view tree, then connections (outlets, actions, bindings).
#include <zplat/UIDriver.h>
#include <zplat/Nib.h>
#include <zplat/PropertyList.h>
#include <zplat/Registry.h>

#include <map>

namespace {

// Builds objects from a property list and wires them up. loadNib makes the top-level objects with
// their nested views, has all connections resolved and checked, and only then applies them, wakes
// the objects and hands over the top-level ones. Loader is the state of one load: ids lets
// connections find objects by name, all keeps the objects alive, and error holds the first reason
// for failure. The NSBundle method finds the file and supplies the bundle's own class registry.
struct Loader {
  std::string file;
  const zplat::ClassRegistry* registry;
  // The pointers are borrowed; the references in all keep them valid.
  std::map<std::string, NSObject*> ids;
  std::vector<Ref<NSObject>> all;  // every object made, in creation order
  std::string error;

  // Keeps the first message, because the place that failed knows more than the callers that fail
  // after it. It returns false so that a bool function can report and leave in one statement.
  bool fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }

  // The registry passed in is asked first, so its classes take precedence over platform classes of
  // the same name.
  Class findClass(const std::string& name) {
    if (registry)
      if (Class c = registry->find(name)) return c;
    return zplat::platformClasses().find(name);
  }

  static std::string str(NSObject* o) {
    auto* s = ns_cast<NSString>(o);
    return s ? s->utf8() : std::string();
  }

  // Anything but an array of four elements gives the zero rectangle and is not treated as an
  // error.
  static NSRect rect(NSObject* o) {
    auto* a = ns_cast<NSArray>(o);
    if (!a || a->count() != 4) return NSZeroRect;
    auto v = [&](NSUInteger i) { return zplat::unboxDouble(a->objectAtIndex(i)); };
    return NSMakeRect(v(0), v(1), v(2), v(3));
  }

  static Ref<NSObject> colorNamed(const std::string& name) {
    for (NSColor* c : {NSColor::blackColor(), NSColor::whiteColor(), NSColor::lightGrayColor(), NSColor::grayColor(),
                       NSColor::darkGrayColor(), NSColor::redColor(), NSColor::clearColor()})
      if (c->colorName()->utf8() == name) return c;
    return nullptr;
  }

  // Makes one object and, by recursion, its content view, tab views and subviews. Null means
  // failure, with the reason in error. The object is recorded before its children, so all lists
  // parents first, and the properties are set last, when items and children are in place.
  Ref<NSObject> make(NSDictionary* spec) {
    std::string cls = str(spec->objectForKey("class"));
    if (cls.empty()) { fail("an object has no class"); return nullptr; }
    Class c = findClass(cls);
    if (!c) { fail("unknown class " + cls); return nullptr; }
    Ref<NSObject> obj = c->createInstance();
    if (!obj) { fail("class " + cls + " cannot be instantiated"); return nullptr; }
    all.push_back(obj);
    std::string id = str(spec->objectForKey("id"));
    if (!id.empty()) {
      // Ids are unique over the whole file, nested objects included, because connections look them
      // up in one map. "File's Owner" is reserved: resolve gives the owner for it and would never
      // reach an object of that id.
      if (ids.count(id) || id == "File's Owner") { fail("the id " + id + " is used twice"); return nullptr; }
      ids[id] = obj;
    }
    auto* view = ns_cast<NSView>(obj);
    auto* window = ns_cast<NSWindow>(obj);
    if (view) {
      view->initWithFrame(rect(spec->objectForKey("frame")));
      if (!id.empty()) view->setIdentifier(NSString::stringWithUTF8(id));
    }
    if (window) {
      window->setFrame(rect(spec->objectForKey("frame")));
      if (!id.empty()) window->setIdentifier(NSString::stringWithUTF8(id));
      if (auto* content = ns_cast<NSDictionary>(spec->objectForKey("contentView"))) {
        Ref<NSObject> v = make(content);
        // The nested call has already recorded the reason, so it is only passed up.
        if (!v) return nullptr;
        if (!ns_cast<NSView>(v)) { fail("the content view of " + id + " is no view"); return nullptr; }
        window->setContentView(ns_cast<NSView>(v));
      }
    }
    if (auto* popup = ns_cast<NSPopUpButton>(obj)) {
      if (auto* items = ns_cast<NSArray>(spec->objectForKey("items")))
        for (NSObject* it : *items) {
          if (auto* t = ns_cast<NSString>(it)) { popup->addItemWithTitle(t); continue; }
          auto* d = ns_cast<NSDictionary>(it);
          if (!d) { fail("a pop-up item of " + id + " is neither text nor dictionary"); return nullptr; }
          popup->addItemWithTitle(NSString::stringWithUTF8(str(d->objectForKey("title"))));
          // The title is all that can be given when adding, so the new item is fetched again as
          // the last one to set the rest.
          NSMenuItem* m = popup->itemAtIndex(popup->numberOfItems() - 1);
          // Each of these keys is optional, and leaving one out keeps the item's own default.
          if (NSObject* tag = d->objectForKey("tag")) m->setTag(static_cast<NSInteger>(zplat::unboxInteger(tag)));
          if (NSObject* rep = d->objectForKey("representedObject")) m->setRepresentedObject(rep);
          if (NSObject* en = d->objectForKey("enabled")) m->setEnabled(zplat::unboxBool(en));
        }
    }
    if (auto* table = ns_cast<NSTableView>(obj)) {
      if (auto* cols = ns_cast<NSArray>(spec->objectForKey("columns")))
        for (NSObject* it : *cols) {
          Ref<NSTableColumn> col(new NSTableColumn());
          if (auto* t = ns_cast<NSString>(it)) {
            col->headerCell()->setStringValue(t);
          } else if (auto* d = ns_cast<NSDictionary>(it)) {
            col->headerCell()->setStringValue(NSString::stringWithUTF8(str(d->objectForKey("title"))));
            if (auto* ident = ns_cast<NSString>(d->objectForKey("identifier"))) col->setIdentifier(ident);
            if (NSObject* w = d->objectForKey("width")) col->setWidth(zplat::unboxDouble(w));
          } else {
            fail("a column of " + id + " is neither text nor dictionary");
            return nullptr;
          }
          table->addTableColumn(col);
        }
    }
    if (auto* tabs = ns_cast<NSTabView>(obj)) {
      if (auto* items = ns_cast<NSArray>(spec->objectForKey("tabs")))
        for (NSObject* it : *items) {
          auto* d = ns_cast<NSDictionary>(it);
          if (!d) { fail("a tab of " + id + " is no dictionary"); return nullptr; }
          Ref<NSTabViewItem> item(new NSTabViewItem());
          item->setLabel(NSString::stringWithUTF8(str(d->objectForKey("label"))));
          // The identifier is passed on as the object it is, so it need not be a string, unlike
          // the label.
          if (NSObject* ident = d->objectForKey("identifier")) item->setIdentifier(ident);
          if (auto* vs = ns_cast<NSDictionary>(d->objectForKey("view"))) {
            Ref<NSObject> v = make(vs);
            if (!v) return nullptr;
            if (!ns_cast<NSView>(v)) { fail("a tab view of " + id + " is no view"); return nullptr; }
            item->setView(ns_cast<NSView>(v));
          }
          tabs->addTabViewItem(item);
        }
    }
    if (auto* subs = ns_cast<NSArray>(spec->objectForKey("subviews"))) {
      // A window also ends up here if it lists subviews directly; its views belong under
      // contentView.
      if (!view) { fail(cls + " is no view and cannot have subviews"); return nullptr; }
      for (NSObject* it : *subs) {
        auto* d = ns_cast<NSDictionary>(it);
        if (!d) { fail("a subview of " + id + " is no dictionary"); return nullptr; }
        Ref<NSObject> v = make(d);
        if (!v) return nullptr;
        if (!ns_cast<NSView>(v)) { fail("a subview of " + id + " is no view"); return nullptr; }
        view->addSubview(ns_cast<NSView>(v));
      }
    }
    if (auto* props = ns_cast<NSDictionary>(spec->objectForKey("properties"))) {
      for (const auto& [key, value] : props->entries()) {
        std::string k = key->utf8();
        const zplat::PropertyInfo* p = c->findProperty(k);
        // An unknown or read-only property stops the load, so a misspelt key is reported and not
        // ignored.
        if (!p || !p->set) { fail(cls + " has no settable property " + k); return nullptr; }
        Ref<NSObject> v = value;
        // Lets a property such as "backgroundColor" be given by colour name; a value that is no
        // string goes to the setter unchanged. The length test must come first, since size() - 5
        // would wrap around for a shorter key.
        if (k.size() >= 5 && k.compare(k.size() - 5, 5, "Color") == 0 && ns_cast<NSString>(value)) {
          v = colorNamed(str(value));
          if (!v) { fail("unknown colour " + str(value)); return nullptr; }
        }
        p->set(obj, v);
      }
    }
    return obj;
  }

  // Gives null for an unknown name, and also for "File's Owner" when the caller supplied no owner.
  // A connection that uses either one fails the load.
  NSObject* resolve(const std::string& name, NSObject* owner) {
    if (name == "File's Owner") return owner;
    auto it = ids.find(name);
    return it == ids.end() ? nullptr : it->second;
  }

  // A connection that has passed its checks and waits to be applied. name is the outlet, action or
  // binding according to kind; keyPath and transformer are filled in for bindings only. The object
  // pointers are borrowed from the loader and the caller.
  struct Connection {
    enum { Outlet, Action, Binding } kind;
    NSObject* source;
    NSObject* destination;
    std::string name;
    std::string keyPath;
    std::string transformer;
  };

  // Checks the list and fills out without changing any object, so a bad entry late in the list
  // cannot leave earlier ones connected. A missing list means there is nothing to connect.
  bool connections(NSArray* list, NSObject* owner, std::vector<Connection>& out) {
    if (!list) return true;
    for (NSObject* it : *list) {
      auto* d = ns_cast<NSDictionary>(it);
      if (!d) return fail("a connection is no dictionary");
      std::string src = str(d->objectForKey("source"));
      NSObject* source = resolve(src, owner);
      if (!source) return fail("unknown source " + src);
      Connection c{};
      c.source = source;
      // The keys are tried in this order, so an entry with both "outlet" and "action" is taken as
      // an outlet.
      if (d->objectForKey("outlet")) {
        c.kind = Connection::Outlet;
        c.name = str(d->objectForKey("outlet"));
        std::string dst = str(d->objectForKey("destination"));
        c.destination = resolve(dst, owner);
        if (!c.destination) return fail("unknown destination " + dst);
        // The setter is checked here because nothing is reported when the outlet is set later.
        const zplat::PropertyInfo* p = source->isa()->findProperty(c.name);
        if (!p || !p->set) return fail(std::string(source->isa()->name()) + " has no outlet " + c.name);
      } else if (d->objectForKey("action")) {
        c.kind = Connection::Action;
        c.name = str(d->objectForKey("action"));
        std::string dst = str(d->objectForKey("target"));
        c.destination = resolve(dst, owner);
        if (!c.destination) return fail("unknown target " + dst);
        // loadNib later casts the source with static_cast, which relies on this check; the view
        // check for bindings serves the same purpose.
        if (!ns_cast<NSControl>(source)) return fail(src + " is no control and sends no action");
        // The target may offer the action through its class's action list or by answering to the
        // selector; either is enough.
        if (!c.destination->isa()->findAction(c.name) && !c.destination->respondsToSelector(c.name.c_str()))
          return fail(std::string(c.destination->isa()->name()) + " has no action " + c.name);
      } else if (d->objectForKey("binding")) {
        c.kind = Connection::Binding;
        c.name = str(d->objectForKey("binding"));
        std::string dst = str(d->objectForKey("destination"));
        c.destination = resolve(dst, owner);
        if (!c.destination) return fail("unknown destination " + dst);
        c.keyPath = str(d->objectForKey("keyPath"));
        c.transformer = str(d->objectForKey("transformer"));
        if (!ns_cast<NSView>(source)) return fail(src + " is no view and cannot be bound");
        const zplat::PropertyInfo* p = c.destination->isa()->findProperty(c.keyPath);
        if (!p || !p->get) return fail(std::string(c.destination->isa()->name()) + " has no key " + c.keyPath);
      } else {
        return fail("a connection is neither outlet, action nor binding");
      }
      out.push_back(c);
    }
    return true;
  }
};

}  // namespace

namespace zplat {
bool loadNib(const std::string& path, NSDictionary* nameTable, const ClassRegistry* registry) {
  Loader l;
  l.file = path;
  l.registry = registry;
  // Without a name table there is no owner, and the file can then only connect its own objects to
  // each other.
  NSObject* owner = nameTable ? nameTable->objectForKey(NSNibOwner) : nullptr;
  auto* topLevel = nameTable ? ns_cast<NSMutableArray>(nameTable->objectForKey(NSNibTopLevelObjects)) : nullptr;
  FileRead how;
  Ref<NSObject> plist = readPropertyListFile(path, false, &how);
  auto* root = ns_cast<NSDictionary>(plist);
  if (!root) {
    if (how != FileRead::Refused) NSLog("loadNibFile: %s is missing or no interface file", path.c_str());
    return false;
  }
  std::vector<Ref<NSObject>> tops;
  bool ok = true;
  if (auto* objects = ns_cast<NSArray>(root->objectForKey("objects"))) {
    for (NSObject* it : *objects) {
      auto* spec = ns_cast<NSDictionary>(it);
      Ref<NSObject> o = spec ? l.make(spec) : nullptr;
      // make has normally given its own reason, which fail keeps. This general text appears only
      // when the entry was no dictionary.
      if (!o) { ok = l.fail("a top-level object could not be made"); break; }
      tops.push_back(o);
    }
  }
  std::vector<Loader::Connection> conns;
  if (ok) ok = l.connections(ns_cast<NSArray>(root->objectForKey("connections")), owner, conns);
  if (!ok) {
    NSLog("loadNibFile: %s: %s", path.c_str(), l.error.c_str());
    return false;  // nothing is connected yet: every object made goes with `l` and `tops`
  }
  // All connections have been checked by now, so this loop has no failure path.
  for (const auto& c : conns) {
    switch (c.kind) {
      case Loader::Connection::Outlet: c.source->setValue_forKey(c.destination, c.name.c_str()); break;
      case Loader::Connection::Action: {
        auto* control = static_cast<NSControl*>(c.source);
        control->setTarget(c.destination);
        control->setAction(c.name.c_str());
        break;
      }
      case Loader::Connection::Binding: {
        // Options stay null unless the connection names a value transformer.
        Ref<NSDictionary> options;
        if (!c.transformer.empty()) {
          Ref<NSMutableDictionary> o = NSMutableDictionary::dictionary();
          o->setObject_forKey(NSString::stringWithUTF8(c.transformer), NSValueTransformerNameBindingOption);
          options = o;
        }
        static_cast<NSView*>(c.source)->bind_toObject_withKeyPath_options(
            NSString::stringWithUTF8(c.name), c.destination, NSString::stringWithUTF8(c.keyPath), options);
        break;
      }
    }
  }
  // Runs after all connections are applied, so awakeFromNib can use outlets and targets. It
  // reaches nested objects as well, in creation order, but not the owner, which was not made here.
  for (auto& o : l.all) o->awakeFromNib();
  for (auto& o : tops) {
    // The references in tops and the loader end with this function, so this one keeps a top-level
    // object alive even when no array collects it.
    o->retain();  // the owner's reference, given up by the owner
    if (topLevel) topLevel->addObject(o);
  }
  return true;
}
}  // namespace zplat

// A name with a slash is used as a path as it stands, while a plain name is looked up among the
// bundle's resources: "Main" finds Main.nib, and "/x/Main.nib" skips the lookup. A null or empty
// name gives false without a log line.
bool NSBundle::loadNibFile_externalNameTable_withZone(NSString* fileName, NSDictionary* nameTable, void*) {
  if (!fileName || fileName->length() == 0) return false;
  std::string path;
  if (fileName->utf8().find('/') != std::string::npos) {
    path = fileName->utf8();
  } else {
    Ref<NSString> p = pathForResource_ofType(fileName, NSSTR("nib"));
    if (!p) {
      NSLog("loadNibFile: %@ has no interface file %@.nib", bundlePath(), fileName);
      return false;
    }
    path = p->utf8();
  }
  // A bundle with an executable is loaded before the interface file is read, because the file's
  // class names are looked up in registry_ first. A bundle that names no executable goes straight
  // on.
  if (!loaded_ && infoDictionary()->objectForKey("CFBundleExecutable")) load();
  return zplat::loadNib(path, nameTable, &registry_);
}
