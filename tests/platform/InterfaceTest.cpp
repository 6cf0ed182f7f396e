// Interface files, bindings, formatters, actions and modal dialogs driven by scripted actions.
#include <zplat/UIDriver.h>
#include <zplat/Log.h>
#include <zplat/Nib.h>

#include <gtest/gtest.h>

namespace {

// Loads a panel from a nib, works its controls by hand and by script, and checks that views, model
// and controller stay in step. loadNib fills the Owner's controller outlet and top-level array;
// the controller in turn holds the model, view and dialog. Edits pass from a control through its
// binding to the model, and model changes made by actions pass back the same way. After a
// successful load the tests send release to the top-level objects, giving up an extra reference.
// gLiving counts living models, formatters and controllers. The last tests build controls
// directly, without a nib.
int gLiving = 0;

class NibModel : public NSObject {
  ZP_CLASS(NibModel, NSObject)
  NibModel() { ++gLiving; }
  ~NibModel() override { --gLiving; }
  ZP_PROPERTY(Ref<NSString>, pin, setPin)
  ZP_PROPERTY(Ref<NSString>, note, setNote)
  ZP_PROPERTY(NSInteger, printType, setPrintType)
  ZP_PROPERTY(bool, useName, setUseName)
  ZP_PROPERTY(bool, isSecure, setIsSecure)
  ZP_PROPERTY(Ref<NSColor>, isSecureColor, setIsSecureColor)
  bool awoken = false;
  // Runs within loadNib: the first test finds awoken set right after loading. The values go
  // through the setters so that bound controls follow; printType 1 shows up as selected index 1,
  // and isSecure true enables the pin field.
  void awakeFromNib() override {
    awoken = true;
    setPrintType(1);
    setUseName(true);
    setIsSecure(true);
    setIsSecureColor(NSColor::blackColor());
  }
};
ZP_IMPLEMENT_CLASS(NibModel, "com_zentro_test_NibModel") {
  // Bindings reach a property by this string key, not by the C++ member, so a key changed here
  // must change in the nib too.
  b.property("pin", &NibModel::pin, &NibModel::setPin);
  b.property("note", &NibModel::note, &NibModel::setNote);
  b.property("printType", &NibModel::printType, &NibModel::setPrintType);
  b.property("useName", &NibModel::useName, &NibModel::setUseName);
  b.property("isSecure", &NibModel::isSecure, &NibModel::setIsSecure);
  b.property("isSecureColor", &NibModel::isSecureColor, &NibModel::setIsSecureColor);
}

// Digits only, at most three.
class DigitsFormatter : public NSFormatter {
  ZP_CLASS(DigitsFormatter, NSFormatter)
  DigitsFormatter() { ++gLiving; }
  ~DigitsFormatter() override { --gLiving; }
  // Length is checked first, then the characters: "12" passes, "12a" fails at index 2, and "1234"
  // fails on length alone. A string without characters passes, since the loop has nothing to
  // reject. The two out parameters stay untouched, so a refusal offers no replacement text and no
  // message.
  bool isPartialStringValid_newEditingString_errorDescription(NSString* s, Ref<NSString>*, Ref<NSString>*) override {
    if (s->length() > 3) return false;
    for (NSUInteger i = 0; i < s->length(); ++i)
      if (s->characterAtIndex(i) < '0' || s->characterAtIndex(i) > '9') return false;
    return true;
  }
};
ZP_IMPLEMENT_CLASS(DigitsFormatter, "com_zentro_test_DigitsFormatter") {}

class NibController : public NSObject {
  ZP_CLASS(NibController, NSObject)
  NibController() { ++gLiving; }
  ~NibController() override { --gLiving; }
  Ref<NibModel> model;
  Ref<NSView> view;
  Ref<NSPanel> dialog;
  int defaults = 0;
  NSModalResponse response = 0;
  std::string dialogNote;
  // Touches the model only and leaves the controls to their bindings. Writing to the controls here
  // as well would hide a broken binding from the test.
  void clickDefaults(NSObject*) {
    ++defaults;
    model->setPrintType(0);
    model->setIsSecure(false);
    model->setIsSecureColor(NSColor::lightGrayColor());
  }
  // runModalForWindow returns only when the dialog's session ends, so the note is read afterwards
  // to include what was typed meanwhile. A null note is replaced before utf8() could be called on
  // it.
  void openDetails(NSObject*) {
    response = NSApp->runModalForWindow(dialog);
    dialogNote = model->note() ? model->note()->utf8() : "";
  }
  // orderOut hides the window; stopModal is what lets the runModalForWindow waiting in openDetails
  // return, with NSModalResponseStop.
  void closeDetails(NSObject*) {
    dialog->orderOut(this);
    NSApp->stopModal();
  }
};
ZP_IMPLEMENT_CLASS(NibController, "com_zentro_test_NibController") {
  b.outlet("model", &NibController::model);
  b.outlet("view", &NibController::view);
  b.outlet("dialog", &NibController::dialog);
  // The trailing colon belongs to the selector and stands for the one sender argument.
  b.action("clickDefaults:", &NibController::clickDefaults);
  b.action("openDetails:", &NibController::openDetails);
  b.action("closeDetails:", &NibController::closeDetails);
}

class Owner : public NSObject {
  ZP_CLASS(Owner, NSObject)
  Ref<NibController> controller;
  Ref<NSMutableArray> topLevel = NSMutableArray::array();
  // Empties the array by hand, so its objects are released here even if something else still holds
  // the array itself.
  ~Owner() override { topLevel->removeAllObjects(); }
};
ZP_IMPLEMENT_CLASS(Owner, "com_zentro_test_Owner") { b.outlet("controller", &Owner::controller); }

// The registry is a function static shared by the tests. registerClasses runs at every call, not
// just the first, so registering the same four classes again has to be harmless.
zplat::ClassRegistry& registry() {
  static zplat::ClassRegistry r;
  zplat::registerClasses<NibModel, DigitsFormatter, NibController, Owner>(&r);
  return r;
}

std::string nib(const char* name) { return std::string(ZT_TEST_DATA) + "/platform/data/nib/" + name; }

}  // namespace

namespace {

// Pairs are written value first, then key. The owner is the object whose outlets get connected,
// and the array receives the top-level objects.
Ref<NSDictionary> nameTable(Owner* owner) {
  return NSDictionary::dictionaryWithObjectsAndKeys({{owner, NSNibOwner}, {owner->topLevel, NSNibTopLevelObjects}});
}

TEST(Interface, LoadsOutletsBindingsFormatterAndActions) {
  gLiving = 0;
  {
    // The inner block ends the Owner's life before gLiving is checked. A failing ASSERT returns
    // from the whole test, so that last check is then skipped.
    Ref<Owner> owner(new Owner());
    ASSERT_TRUE(zplat::loadNib(nib("Panel.nib"), nameTable(owner), &registry()));
    ASSERT_TRUE(owner->controller);
    NibController* c = owner->controller;
    ASSERT_TRUE(c->model && c->view && c->dialog);
    EXPECT_TRUE(c->model->awoken);
    EXPECT_EQ(owner->topLevel->count(), 5u);
    // Each top-level object came with one extra reference for the owner to give up.
    NSUInteger before = c->model->retainCount();  // array, extra, controller outlet, bindings
    // Must run exactly once per load. The array still holds its own reference, so the objects
    // survive this; a second round would take away counts that other holders rely on.
    owner->topLevel->makeObjectsPerformSelector("release");
    EXPECT_EQ(c->model->retainCount(), before - 1);

    NSView* root = c->view;
    auto* pin = ns_cast<NSTextField>(zplat::findViewWithIdentifier(root, "pin"));
    auto* type = ns_cast<NSPopUpButton>(zplat::findViewWithIdentifier(root, "type"));
    auto* label = ns_cast<NSTextField>(zplat::findViewWithIdentifier(root, "nameLabel"));
    ASSERT_TRUE(pin && type && label);
    EXPECT_TRUE(pin->formatter()->isMemberOfClass(DigitsFormatter::klass()));
    // Model -> view after awakeFromNib.
    EXPECT_EQ(type->indexOfSelectedItem(), 1);
    EXPECT_TRUE(pin->isEnabled());
    // View -> model through the formatter; a refused edit changes nothing.
    EXPECT_TRUE(pin->userEditText(NSSTR("12")));
    EXPECT_STREQ(c->model->pin()->UTF8String(), "12");
    EXPECT_FALSE(pin->userEditText(NSSTR("12a")));
    EXPECT_FALSE(pin->userEditText(NSSTR("1234")));
    EXPECT_STREQ(pin->stringValue()->UTF8String(), "12");
    EXPECT_STREQ(c->model->pin()->UTF8String(), "12");
    // The chosen item has index 2 but tag 7. The model receives 2, which shows that this binding
    // carries the index and not the tag.
    EXPECT_TRUE(type->userSelectItemAtIndex(2));
    EXPECT_EQ(c->model->printType(), 2);
    EXPECT_EQ(type->selectedTag(), 7);
    // The action runs the controller, whose model changes flow back into the controls.
    zplat::findButton(root, "defaults")->performClick(nullptr);
    EXPECT_EQ(c->defaults, 1);
    EXPECT_EQ(type->indexOfSelectedItem(), 0);
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_TRUE(label->textColor()->isEqual(NSColor::lightGrayColor()));
    // Check box with a negated hidden binding.
    auto* useName = ns_cast<NSButton>(zplat::findViewWithIdentifier(root, "useName"));
    // awakeFromNib set useName to true, so the box starts visible. One click makes useName false,
    // and the negated binding turns that into hidden.
    EXPECT_EQ(useName->state(), NSOnState);
    EXPECT_FALSE(zplat::findViewWithIdentifier(root, "box")->isHidden());
    useName->performClick(nullptr);
    EXPECT_FALSE(c->model->useName());
    EXPECT_TRUE(zplat::findViewWithIdentifier(root, "box")->isHidden());
    // The text reflects the steps above: pin keeps "12" but is disabled since isSecure is false,
    // and the stars mark the selected item, index 0. Any change to the nib's layout or titles has
    // to be repeated here.
    EXPECT_EQ(zplat::drawView(root),
              "view #root\n"
              "  label #nameLabel \"User Name\" {lightGray}\n"
              "  field #pin \"12\" (disabled)\n"
              "  popup #type \"None\" [*None* | Secure | Proof]\n"
              "  checkbox #useName [ ] \"Use name\"\n"
              "  box #box \"Options\" (hidden)\n"
              "  tabs #tabs\n"
              "    tab \"General\" (selected)\n"
              "      table #table [Name | Size]\n");
  }
  // Stays above zero if the extra references are not given up or if bindings and outlets keep each
  // other alive. Views are not counted, only the three classes that change gLiving.
  EXPECT_EQ(gLiving, 0);  // everything went with the owner
}

TEST(Interface, AMissingFileClassOrActionFailsAndLeavesNothing) {
  gLiving = 0;
  for (const char* file : {"Missing.nib", "UnknownClass.nib", "UnknownAction.nib"}) {
    Ref<Owner> owner(new Owner());
    std::vector<std::string> log;
    // The handler holds a reference to the local log, so it must be taken down before this loop
    // pass ends.
    zplat::setLogHandler([&](const std::string& l) { log.push_back(l); });
    EXPECT_FALSE(zplat::loadNib(nib(file), nameTable(owner), &registry())) << file;
    zplat::setLogHandler(nullptr);
    EXPECT_EQ(owner->controller, nullptr) << file;
    // A failed load leaves the array empty, so there are no extra references to release in this
    // test.
    EXPECT_EQ(owner->topLevel->count(), 0u) << file;
    EXPECT_EQ(log.size(), 1u) << file;
  }
  // Covers objects created before the load failed as well; they must be destroyed, not merely left
  // out of the array.
  EXPECT_EQ(gLiving, 0);
}

TEST(Interface, ScriptedActionsDriveAModalDialog) {
  Ref<Owner> owner(new Owner());
  ASSERT_TRUE(zplat::loadNib(nib("Panel.nib"), nameTable(owner), &registry()));
  owner->topLevel->makeObjectsPerformSelector("release");
  NibController* c = owner->controller;
  std::vector<std::string> problems, drawings;
  zplat::UIScript script;
  script.report = [&](const std::string& p) { problems.push_back(p); };
  script.output = [&](const std::string& d) { drawings.push_back(d); };
  using A = zplat::UIAction;
  // The click on "details" enters openDetails, which waits in its modal session. The following
  // actions run inside that session and see only the dialog, up to the click on "OK"; then
  // openDetails returns and the rest act on the panel again.
  script.actions = {
      {A::Type, "pin", "9x"},          // refused by the formatter
      {A::Type, "pin", "987"},
      {A::Click, "details", ""},       // opens the modal dialog
      {A::Type, "pin", "1"},           // the panel's field is not in the dialog
      {A::Type, "note", "hello"},
      {A::Draw, "", ""},
      {A::Click, "OK", ""},            // by title; closes the dialog
      {A::Choose, "type", "Proof"},    // back on the panel
      {A::Choose, "type", "Nothing"},
  };
  script.run(c->view);
  EXPECT_EQ(c->response, NSModalResponseStop);
  EXPECT_EQ(c->dialogNote, "hello");
  EXPECT_FALSE(c->dialog->isVisible());
  EXPECT_STREQ(c->model->pin()->UTF8String(), "987");
  EXPECT_EQ(c->model->printType(), 2);
  // The problems come in script order: the refused "9x", the pin field sought while the dialog is
  // up, and the missing item "Nothing". A failed action does not stop the script.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "the field \"pin\" refused \"9x\"");
  EXPECT_EQ(problems[1], "no text field \"pin\" to type into");
  EXPECT_EQ(problems[2], "the pop-up \"type\" has no item \"Nothing\"");
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0], "window \"Details\"\n  view\n    field #note \"hello\"\n    button #ok \"OK\"\n");
}

TEST(Interface, AModalRunWithoutEventsIsAbortedAndAlertsTakeScriptedAnswers) {
  Ref<Owner> owner(new Owner());
  ASSERT_TRUE(zplat::loadNib(nib("Panel.nib"), nameTable(owner), &registry()));
  owner->topLevel->makeObjectsPerformSelector("release");
  NibController* c = owner->controller;
  zplat::UIScript script;
  std::vector<std::string> problems;
  script.report = [&](const std::string& p) { problems.push_back(p); };
  // No action follows the click, so nothing would ever close the dialog. The driver ends the
  // session with NSModalResponseAbort, and the window is hidden although closeDetails did not run.
  script.actions = {{zplat::UIAction::Click, "details", ""}};
  zplat::setLogHandler([](const std::string&) {});
  script.run(c->view);
  zplat::setLogHandler(nullptr);
  EXPECT_EQ(c->response, NSModalResponseAbort);
  EXPECT_FALSE(c->dialog->isVisible());

  NSInteger answer = -1;
  zplat::UIScript alerts;
  alerts.report = [&](const std::string& p) { problems.push_back(p); };
  // The custom step opens the alert, and its runModal takes the Answer step that comes next.
  // "Cancel" is the title of the second button, hence NSAlertSecondButtonReturn.
  alerts.actions = {{zplat::UIAction::Custom, "alert", ""}, {zplat::UIAction::Answer, "Cancel", ""}};
  alerts.custom = [&](const zplat::UIAction&, NSView*&) {
    Ref<NSAlert> a = NSAlert::alertWithMessageText_defaultButton_alternateButton_otherButton(NSSTR("Sure?"), NSSTR("OK"), NSSTR("Cancel"), nullptr);
    // The alert prints its message to stderr. Capturing must begin before runModal and end after
    // it.
    testing::internal::CaptureStderr();
    answer = a->runModal();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sure?\n");
  };
  alerts.run(c->view);
  EXPECT_EQ(answer, NSAlertSecondButtonReturn);
  // Both scripts report into the same list, so this also shows that the aborted session was not
  // reported as a problem.
  EXPECT_TRUE(problems.empty());
}

}  // namespace

namespace {

TEST(Controls, PopUpItemsOfTheSameTitleStayAndLookUpsFindTheFirst) {
  Ref<NSPopUpButton> p(new NSPopUpButton());
  p->addItemWithTitle(NSSTR("A4"));
  p->addItemWithTitle(NSSTR("Letter"));
  p->addItemWithTitle(NSSTR("A4"));
  EXPECT_EQ(p->numberOfItems(), 3);
  // Two items are titled "A4", at 0 and 2. The lookup gives the one at 0, so the item at 2 keeps a
  // null represented object.
  p->itemWithTitle(NSSTR("A4"))->setRepresentedObject(NSSTR("A4Small"));
  EXPECT_STREQ(ns_cast<NSString>(p->itemAtIndex(0)->representedObject())->UTF8String(), "A4Small");
  EXPECT_EQ(p->itemAtIndex(2)->representedObject(), nullptr);
  // Nothing was selected by hand: the first item added became the selection.
  EXPECT_EQ(p->indexOfSelectedItem(), 0);
  p->selectItemWithTitle(NSSTR("Letter"));
  EXPECT_EQ(p->indexOfSelectedItem(), 1);
  p->setTitle(NSSTR("Legal"));  // a pop-up's title selects, adding the item when needed
  EXPECT_EQ(p->numberOfItems(), 4);
  EXPECT_STREQ(p->titleOfSelectedItem()->UTF8String(), "Legal");
  EXPECT_TRUE(p->respondsToSelector("selectItemWithTitle:"));
  EXPECT_TRUE(p->respondsToSelector("setTitle:"));
  EXPECT_FALSE(p->isMemberOfClass(NSButton::klass()));
  p->removeAllItems();
  // Without items the index is -1, yet the title still comes back as a string object and not as
  // null.
  EXPECT_EQ(p->indexOfSelectedItem(), -1);
  EXPECT_STREQ(p->titleOfSelectedItem()->UTF8String(), "");
}

TEST(Controls, RadioButtonsOfOneActionFormAGroup) {
  Ref<NSView> box(new NSView());
  Ref<NSButton> r[3] = {Ref<NSButton>(new NSButton()), Ref<NSButton>(new NSButton()), Ref<NSButton>(new NSButton())};
  for (int i = 0; i < 3; ++i) {
    r[i]->setButtonType(NSButtonTypeRadio);
    // Buttons 0 and 1 share a superview and an action; button 2 shares only the superview.
    // Clicking 1 therefore turns off 0 and leaves 2 on.
    r[i]->setAction(i < 2 ? "pickMode:" : "other:");
    box->addSubview(r[i]);
  }
  r[0]->setState(NSOnState);
  r[2]->setState(NSOnState);
  r[1]->performClick(nullptr);
  EXPECT_EQ(r[0]->state(), NSOffState);
  EXPECT_EQ(r[1]->state(), NSOnState);
  EXPECT_EQ(r[2]->state(), NSOnState);  // another group
  EXPECT_EQ(r[1]->superview(), box.get());
  // The local Ref keeps the button alive once the box lets it go, so its superview can still be
  // asked for.
  r[1]->removeFromSuperview();
  EXPECT_EQ(box->subviews()->count(), 2u);
  EXPECT_EQ(r[1]->superview(), nullptr);
}

TEST(Controls, WindowsTabsAndTablesKnowTheirParts) {
  Ref<NSWindow> w(new NSWindow());
  Ref<NSView> content(new NSView());
  Ref<NSTabView> tabs(new NSTabView());
  Ref<NSTabViewItem> item(new NSTabViewItem());
  Ref<NSTextField> label(new NSTextField());
  Ref<NSView> page(new NSView());
  page->addSubview(label);
  item->setView(page);
  item->setLabel(NSSTR("General"));
  tabs->addTabViewItem(item);
  content->addSubview(tabs);
  // The tree is attached to the window last, after label, page and tabs are joined. The label must
  // still find its window, by way of page, tab item, tab view and content view.
  w->setContentView(content);
  w->setTitle(NSSTR("Settings"));
  EXPECT_EQ(label->window(), w.get());  // through the tab item's view too
  EXPECT_EQ(item->tabView(), tabs.get());
  EXPECT_TRUE(w->respondsToSelector("setTitle:"));
  Ref<NSTableView> table(new NSTableView());
  Ref<NSTableColumn> col(new NSTableColumn());
  col->setIdentifier(NSSTR("size"));
  col->headerCell()->setStringValue(NSSTR("Size"));
  table->addTableColumn(col);
  // Columns are found by the identifier "size", not by the header text "Size".
  EXPECT_EQ(table->tableColumnWithIdentifier(NSSTR("size")), col.get());
  EXPECT_EQ(table->numberOfColumns(), 1);
}

}  // namespace
