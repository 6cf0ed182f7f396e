/*
 * Builds views in memory, has BasicPdeView localise them and compares the resulting texts with
 * known translations. The fixture gives each test a new view with bundle_ set; a test adds
 * controls, starts a walk or binds a control to a PPD keyword, then reads the texts back through
 * Text. The wording tells which table answered: "Both, default table" and "Both, printer table"
 * are two answers to one key, while an unchanged key means that nothing was found or the control
 * was passed over. Bundle, table and keyword registry are state of the view, so the order of
 * setBundle, setPPD and the walk decides the outcome.
 */
#include <gtest/gtest.h>

#include "BasicPdeView.h"
#include "FrameworkTestSupport.h"
#include "PpdTestSupport.h"

namespace ZT_PDE_PREFIX {

// A button of a subclass: localised through the generic path (it has a settable title).
class FancyButton : public NSButton {
  ZP_CLASS(FancyButton, NSButton)
};
ZP_IMPLEMENT_CLASS(FancyButton, ZT_PDE_CLASS_NAME("FancyButton")) {}

// A pop-up of a subclass: its items are not walked.
class FancyPopUp : public NSPopUpButton {
  ZP_CLASS(FancyPopUp, NSPopUpButton)
};
ZP_IMPLEMENT_CLASS(FancyPopUp, ZT_PDE_CLASS_NAME("FancyPopUp")) {}

}  // namespace ZT_PDE_PREFIX

namespace {

using namespace ztpde;

// Allocates and initialises in two steps. The result of initWithFrame is dropped, so T's
// initialiser has to work on the object itself. The frame is empty because the tests read texts
// and state, not geometry.
template <class T>
Ref<T> Make() {
  Ref<T> object(new T());
  object->initWithFrame(NSZeroRect);
  return object;
}

// The editable flag is set explicitly in both cases because it decides the outcome: a fixed label
// is translated, an editable field is left as it is.
Ref<NSTextField> Label(const char* text, bool editable = false) {
  Ref<NSTextField> field = Make<NSTextField>();
  field->setStringValue(NSString::stringWithUTF8String(text));
  field->setEditable(editable);
  return field;
}

// The default argument makes a plain NSButton; naming a subclass, as in ButtonTitled<FancyButton>,
// tests the same title on another class.
template <class Button = NSButton>
Ref<Button> ButtonTitled(const char* title) {
  Ref<Button> button = Make<Button>();
  button->setTitle(NSString::stringWithUTF8String(title));
  return button;
}

// A null string becomes "(nil)", so a missing text shows up as a failed comparison instead of a
// crash.
std::string Text(NSString* s) { return s ? s->utf8() : "(nil)"; }

class BasicPdeViewTest : public zt::test::LocalizedTest {
 protected:
  // The base class goes first: bundle_ is inherited from it and is handed to the view here.
  void SetUp() override {
    LocalizedTest::SetUp();
    view_ = Make<BasicPdeView>();
    view_->setBundle(bundle_);
  }

  Ref<BasicPdeView> view_;
};

// No PPD is set, so just the default table answers: "In Both" gives "Both, default table", "Only
// Default" gives "From the default table", and "Nowhere" stays as it is.
TEST_F(BasicPdeViewTest, LocalisesEveryKindOfControlOnce) {
  Ref<NSWindow> window(new NSWindow());
  window->setTitle(NSSTR("Only Default"));
  // The view has to be the window's content for the walk to reach the window's title, which is
  // expected to be translated as well.
  window->setContentView(view_);

  Ref<NSTextField> label = Label("Only Default");
  Ref<NSTextField> entry = Label("Only Default", /*editable=*/true);
  Ref<NSSecureTextField> secure = Make<NSSecureTextField>();
  secure->setStringValue(NSSTR("Only Default"));
  Ref<NSButton> push = ButtonTitled("In Both");
  Ref<NSButton> check = ButtonTitled("Only Default");
  check->setButtonType(NSSwitchButton);
  Ref<FancyButton> fancy = ButtonTitled<FancyButton>("In Both");
  Ref<NSPopUpButton> popup = Make<NSPopUpButton>();
  popup->addItemWithTitle(NSSTR("In Both"));
  popup->addItemWithTitle(NSSTR("Nowhere"));
  Ref<FancyPopUp> fancyPopup = Make<FancyPopUp>();
  fancyPopup->addItemWithTitle(NSSTR("Only Default"));

  Ref<NSBox> box = Make<NSBox>();
  box->setTitle(NSSTR("In Both"));
  Ref<NSTextField> inBox = Label("In Both");
  Ref<NSButton> inBoxButton = ButtonTitled("Only Default");
  box->addSubview(inBox);
  box->addSubview(inBoxButton);
  // Two plain views deep, so the label is found only if the walk descends through views that have
  // no text of their own.
  Ref<NSView> plain = Make<NSView>();
  Ref<NSView> nested = Make<NSView>();
  Ref<NSTextField> deep = Label("In Both");
  nested->addSubview(deep);
  plain->addSubview(nested);

  Ref<NSTableView> table = Make<NSTableView>();
  for (const char* header : {"In Both", "Nowhere"}) {
    Ref<NSTableColumn> column(new NSTableColumn());
    column->headerCell()->setStringValue(NSString::stringWithUTF8String(header));
    table->addTableColumn(column);
  }
  Ref<NSTabView> tabs = Make<NSTabView>();
  // Kept outside the loop so that the labels inside the tabs can be read after the walk.
  Ref<NSTextField> tabLabels[2] = {Label("Only Default"), Label("In Both")};
  for (int i = 0; i < 2; ++i) {
    Ref<NSTabViewItem> item(new NSTabViewItem());
    // Each tab's label and content use opposite keys, so a translation that lands in the wrong
    // place shows.
    item->setLabel(i == 0 ? NSSTR("In Both") : NSSTR("Only Default"));
    Ref<NSView> content = Make<NSView>();
    content->addSubview(tabLabels[i]);
    item->setView(content);
    tabs->addTabViewItem(item);
  }
  tabs->selectTabViewItemAtIndex(0);

  // The list type is spelled out because the Refs have different types and none could be deduced.
  // Controls inside the box, the plain view and the tabs are missing here on purpose: they must be
  // reached through their parents.
  for (NSView* v : std::initializer_list<NSView*>{label, entry, secure, push, check, fancy, popup, fancyPopup,
                                                  box, plain, table, tabs}) {
    view_->addSubview(v);
  }

  for (int pass = 0; pass < 2; ++pass) {  // a second walk leaves the translations alone
    view_->localizeAllControls();
    SCOPED_TRACE(pass == 0 ? "first walk" : "second walk");
    EXPECT_EQ(Text(window->title()), "From the default table");
    EXPECT_EQ(Text(label->stringValue()), "From the default table");
    EXPECT_EQ(Text(entry->stringValue()), "Only Default") << "an editable field keeps what the user typed";
    EXPECT_EQ(Text(secure->stringValue()), "Only Default") << "not exactly a text field, and it has no title";
    EXPECT_EQ(Text(push->title()), "Both, default table");
    EXPECT_EQ(Text(check->title()), "From the default table");
    EXPECT_EQ(Text(fancy->title()), "Both, default table");
    EXPECT_EQ(Text(popup->itemAtIndex(0)->title()), "Both, default table");
    EXPECT_EQ(Text(popup->itemAtIndex(1)->title()), "Nowhere");
    EXPECT_EQ(Text(fancyPopup->itemAtIndex(0)->title()), "Only Default") << "a pop-up subclass is not walked";
    EXPECT_EQ(Text(box->title()), "Both, default table");
    EXPECT_EQ(Text(inBox->stringValue()), "Both, default table");
    EXPECT_EQ(Text(inBoxButton->title()), "From the default table");
    EXPECT_EQ(Text(deep->stringValue()), "Both, default table");
    // The cast holds because the table contains only the columns added above.
    EXPECT_EQ(Text(static_cast<NSTableColumn*>(table->tableColumns()->objectAtIndex(0))->headerCell()->stringValue()),
              "Both, default table");
    EXPECT_EQ(Text(static_cast<NSTableColumn*>(table->tableColumns()->objectAtIndex(1))->headerCell()->stringValue()),
              "Nowhere");
    EXPECT_EQ(Text(tabs->tabViewItemAtIndex(0)->label()), "Both, default table");
    EXPECT_EQ(Text(tabs->tabViewItemAtIndex(1)->label()), "From the default table");
    EXPECT_EQ(Text(tabLabels[0]->stringValue()), "From the default table");
    EXPECT_EQ(Text(tabLabels[1]->stringValue()), "Both, default table") << "tabs not on screen too";
  }
  // view_ belongs to the fixture and outlives the local window, so it is detached before the
  // window goes.
  window->setContentView(nullptr);
}

TEST_F(BasicPdeViewTest, PrinterTableFromThePpd) {
  zt::test::PpdPtr ppd = zt::test::OpenFixturePpd("ppd-options.ppd");
  ASSERT_NE(ppd, nullptr);
  struct Case {
    const char* key;
    std::string withPrinterTable, withDefaultTable;
  };
  // The printer table wins where both have the key, the default table fills its gaps, and a key in
  // neither stays. "Only Printer" therefore changes only when the PPD is set.
  const Case cases[] = {
      {"In Both", "Both, printer table", "Both, default table"},
      {"Only Printer", "From the printer table", "Only Printer"},
      {"Only Default", "From the default table", "From the default table"},
      {"Nowhere", "Nowhere", "Nowhere"},
  };
  for (bool printer : {false, true}) {
    // A new view for each round, since a table once chosen would carry over. Within a round the
    // labels pile up and are walked again; only the newest is checked.
    Ref<BasicPdeView> view = Make<BasicPdeView>();
    view->setBundle(bundle_);
    if (printer) view->setPPD(ppd.get());
    for (const Case& c : cases) {
      Ref<NSTextField> label = Label(c.key);
      view->addSubview(label);
      view->localizeAllControls();
      EXPECT_EQ(Text(label->stringValue()), printer ? c.withPrinterTable : c.withDefaultTable) << c.key;
    }
  }
}

TEST_F(BasicPdeViewTest, LookupsUseTheBundleAndTableOfTheMoment) {
  Ref<NSTextField> label = Label("In Both");
  view_->addSubview(label);
  // Without a bundle the text remains the key, so the same label can be looked up again below.
  view_->setBundle(nullptr);
  view_->localizeAllControls();
  EXPECT_EQ(Text(label->stringValue()), "In Both");
  view_->setBundle(bundle_);
  zt::test::PpdPtr ppd = zt::test::OpenFixturePpd("ppd-options.ppd");
  view_->setPPD(ppd.get());
  view_->localizeAllControls();
  EXPECT_EQ(Text(label->stringValue()), "Both, printer table");
  // A PPD without the attribute keeps the table chosen before.
  zt::test::PpdPtr plainPpd = zt::test::MakePpd("");
  view_->setPPD(plainPpd.get());
  // A new label is needed because the first no longer holds its key. This key is only in the
  // printer table: a return to the default table would leave "Only Printer" unchanged.
  Ref<NSTextField> second = Label("Only Printer");
  view_->addSubview(second);
  view_->localizeAllControls();
  EXPECT_EQ(Text(second->stringValue()), "From the printer table");
}

TEST_F(BasicPdeViewTest, PpdBoundPopUpAndField) {
  zt::test::PpdPtr ppd = zt::test::OpenFixturePpd("ppd-options.ppd");
  ASSERT_NE(ppd, nullptr);
  Ref<NSPopUpButton> popup = Make<NSPopUpButton>();
  // One item to start with, so the count shows whether binding replaced the list: 1 before the PPD
  // is set, 3 after.
  popup->addItemWithTitle(NSSTR("placeholder"));
  Ref<NSTextField> field = Label("field");
  Ref<NSButton> button = ButtonTitled("button");

  // Without a PPD nothing is bound.
  view_->localizePPDControl_withKeyword(popup, "ZTTray");
  EXPECT_EQ(view_->ppdKeywordForObject(popup), nullptr);
  EXPECT_EQ(popup->numberOfItems(), 1);

  view_->setPPD(ppd.get());
  view_->localizePPDControl_withKeyword(popup, "ZTTray");
  view_->localizePPDControl_withKeyword(field, "ZTTray");
  view_->localizePPDControl_withKeyword(button, "ZTTray");  // neither pop-up nor field: nothing
  // Stops the test here on a wrong count, as the loop below reads items 0 to 2.
  ASSERT_EQ(popup->numberOfItems(), 3);
  const char* titles[] = {"Automatic", "Tray 1", "Tray 2"};
  const char* choices[] = {"Auto", "Tray1", "Tray2"};  // of the two "Tray 1" choices, the first
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Text(popup->itemAtIndex(i)->title()), titles[i]);
    // The title is what the user sees, the represented object the PPD's choice: "Tray 1" stands
    // for "Tray1".
    EXPECT_EQ(Text(ns_cast<NSString>(popup->itemAtIndex(i)->representedObject())), choices[i]);
  }
  EXPECT_EQ(Text(field->stringValue()), "Paper Tray");
  EXPECT_EQ(Text(button->title()), "button");
  EXPECT_EQ(Text(view_->ppdKeywordForObject(popup)), "ZTTray");
  EXPECT_EQ(view_->ppdKeywordForObject(field), nullptr) << "fields are not registered";
  EXPECT_EQ(view_->ppdKeywordForObject(button), nullptr);

  // The value is matched by the item's title, "Tray 2", and not by the choice "Tray2".
  view_->setValue_forPPDKeyword(NSSTR("Tray 2"), NSSTR("ZTTray"));
  EXPECT_EQ(popup->indexOfSelectedItem(), 2);
  view_->setEnabled_forPPDKeyword(false, NSSTR("ZTTray"));
  EXPECT_FALSE(popup->isEnabled());
  view_->setEnabled_forPPDKeyword(true, NSSTR("NoSuchKeyword"));  // none registered: nothing
  view_->setValue_forPPDKeyword(NSSTR("Automatic"), NSSTR("NoSuchKeyword"));
  // "Automatic" is item 0 of this pop-up, so a selection still at 2 shows that the unknown keyword
  // did not reach it.
  EXPECT_EQ(popup->indexOfSelectedItem(), 2);

  // A keyword that names no option: the pop-up is registered, its items stay.
  Ref<NSPopUpButton> other = Make<NSPopUpButton>();
  other->addItemWithTitle(NSSTR("kept"));
  view_->localizePPDPopup_withKeyword(other, "ZTNoSuchOption");
  EXPECT_EQ(Text(view_->ppdKeywordForObject(other)), "ZTNoSuchOption");
  EXPECT_EQ(Text(other->itemAtIndex(0)->title()), "kept");
  // Registering another pop-up under a keyword replaces the first; the registry keeps its order,
  // so the first keyword of the two is now "ZTTray".
  view_->localizePPDPopup_withKeyword(other, "ZTTray");
  EXPECT_EQ(Text(view_->ppdKeywordForObject(other)), "ZTTray");
  EXPECT_EQ(view_->ppdKeywordForObject(popup), nullptr);
  // A new PPD starts a new registry.
  view_->setPPD(ppd.get());
  // The registry is emptied even though the same PPD is passed again, so controls have to be bound
  // anew after each setPPD.
  EXPECT_EQ(view_->ppdKeywordForObject(other), nullptr);
}

}  // namespace
