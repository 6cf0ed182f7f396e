// Drawing views as text and running scripted user actions.
#include <zplat/UIDriver.h>

#include <cstdio>
#include <cstdlib>

namespace zplat {

namespace {

// Renders a view tree as indented text and plays a list of scripted actions against it. Drawing
// and listing share one-line descriptions of views, and actions find their targets by identifier
// or, for buttons, by title as well. The script keeps one position in its action list, shared by
// the main loop, modal windows and alerts, so a dialog opened by a click takes its input from the
// actions that follow that click. Problems are counted and reported, and can end the script.
std::string quoted(NSString* s) { return "\"" + (s ? s->utf8() : std::string()) + "\""; }

std::string idPart(NSView* v) {
  return v->identifier() && v->identifier()->length() ? " #" + v->identifier()->utf8() : std::string();
}

std::string flags(NSView* v) {
  std::string f;
  if (auto* c = ns_cast<NSControl>(v)) {
    if (!c->isEnabled()) f += " (disabled)";
    // Black counts as the default colour and is not mentioned.
    if (c->textColor() && !c->textColor()->isEqual(NSColor::blackColor())) f += " {" + c->textColor()->colorName()->utf8() + "}";
  }
  if (v->isHidden()) f += " (hidden)";
  return f;
}

std::string line(NSView* v) {
  // Narrower classes are tested before wider ones: a pop-up is also a button, and a secure field
  // is also a text field, so the other order would describe them wrongly and print the secure
  // text.
  if (auto* p = ns_cast<NSPopUpButton>(v)) {
    std::string items;
    for (NSInteger i = 0; i < p->numberOfItems(); ++i) {
      NSMenuItem* item = p->itemAtIndex(i);
      std::string t = item->title() ? item->title()->utf8() : "";
      // Stars mark the selection: items A and B with B selected give [A | *B*].
      if (i == p->indexOfSelectedItem()) t = "*" + t + "*";
      if (!item->isEnabled()) t += " (disabled)";
      items += (i ? " | " : "") + t;
    }
    return "popup" + idPart(v) + " " + quoted(p->titleOfSelectedItem()) + " [" + items + "]";
  }
  if (auto* b = ns_cast<NSButton>(v)) {
    if (b->buttonType() == NSButtonTypeSwitch)
      return "checkbox" + idPart(v) + (b->state() == NSOnState ? " [x] " : " [ ] ") + quoted(b->title());
    if (b->buttonType() == NSButtonTypeRadio)
      return "radio" + idPart(v) + (b->state() == NSOnState ? " (o) " : " ( ) ") + quoted(b->title());
    return "button" + idPart(v) + " " + quoted(b->title());
  }
  if (auto* s = ns_cast<NSSecureTextField>(v)) {
    std::string dots;
    // One bullet per unit of length, so the drawing shows how long the text is but not what it
    // says.
    for (NSUInteger i = 0; i < s->stringValue()->length(); ++i) dots += "\xE2\x80\xA2";
    return "secure" + idPart(v) + " \"" + dots + "\"";
  }
  if (auto* t = ns_cast<NSTextField>(v)) return (t->isEditable() ? "field" : "label") + idPart(v) + " " + quoted(t->stringValue());
  if (auto* t = ns_cast<NSTableView>(v)) {
    std::string cols;
    for (NSObject* o : *t->tableColumns()) cols += (cols.empty() ? "" : " | ") + static_cast<NSTableColumn*>(o)->headerCell()->stringValue()->utf8();
    return "table" + idPart(v) + " [" + cols + "]";
  }
  if (ns_cast<NSTabView>(v)) return "tabs" + idPart(v);
  if (auto* b = ns_cast<NSBox>(v)) return "box" + idPart(v) + " " + quoted(b->title());
  if (auto* c = ns_cast<NSControl>(v)) return "control" + idPart(v) + " " + quoted(c->stringValue());
  return "view" + idPart(v);
}

}  // namespace

// Each indent level is two spaces, and each drawn view ends its own line. A null view draws as
// nothing.
std::string drawView(NSView* view, int indent) {
  if (!view) return std::string();
  std::string pad(static_cast<size_t>(indent) * 2, ' ');
  std::string out = pad + line(view) + flags(view) + "\n";
  // A hidden view gets its own line, but its contents are left out.
  if (view->isHidden()) return out;
  if (auto* tabs = ns_cast<NSTabView>(view)) {
    for (NSInteger i = 0; i < tabs->numberOfTabViewItems(); ++i) {
      NSTabViewItem* item = tabs->tabViewItemAtIndex(i);
      out += pad + "  tab " + quoted(item->label()) + (item == tabs->selectedTabViewItem() ? " (selected)" : "") + "\n";
      // The tab line sits one level below the tab view and its content two: at indent 1 that is 4
      // and 6 spaces.
      if (item->view()) out += drawView(item->view(), indent + 2);
    }
  }
  for (NSObject* o : *view->subviews()) out += drawView(static_cast<NSView*>(o), indent + 1);
  return out;
}

// Gives the option that would operate the view, or an empty string if there is none. Pop-ups must
// be tested before buttons, or they would be offered a click.
static std::string verb(NSView* v, const std::string& id) {
  if (ns_cast<NSPopUpButton>(v) || ns_cast<NSTabView>(v)) return "--choose " + id + "=ITEM";
  if (ns_cast<NSButton>(v)) return "--click " + id;
  if (auto* t = ns_cast<NSTextField>(v); t && t->isEditable()) return "--type " + id + "=TEXT";
  return std::string();
}

// Lists the views that have an identifier, all at the same indent however deep they lie. Unlike
// drawView it descends into hidden views, whose lines carry the hidden mark.
std::string listControls(NSView* view, int indent) {
  if (!view) return std::string();
  std::string out;
  if (view->identifier() && view->identifier()->length()) {
    std::string id = view->identifier()->utf8(), action = verb(view, id);
    out += std::string(static_cast<size_t>(indent) * 2, ' ') + line(view) + flags(view) + (action.empty() ? "" : "  " + action) + "\n";
  }
  if (auto* tabs = ns_cast<NSTabView>(view))
    for (NSInteger i = 0; i < tabs->numberOfTabViewItems(); ++i) out += listControls(tabs->tabViewItemAtIndex(i)->view(), indent);
  for (NSObject* o : *view->subviews()) out += listControls(static_cast<NSView*>(o), indent);
  return out;
}

std::string drawWindow(NSWindow* window) {
  if (!window) return std::string();
  std::string out = "window " + quoted(window->title()) + "\n";
  if (window->contentView()) out += drawView(window->contentView(), 1);
  return out;
}

// The first view of the tree (depth first, tab items' views included) that matches.
static NSView* findView(NSView* root, const std::function<bool(NSView*)>& match) {
  // A tab item without a view arrives here as null.
  if (!root) return nullptr;
  if (match(root)) return root;
  if (auto* tabs = ns_cast<NSTabView>(root))
    for (NSObject* o : *tabs->tabViewItems())
      if (NSView* v = findView(static_cast<NSTabViewItem*>(o)->view(), match)) return v;
  for (NSObject* o : *root->subviews())
    if (NSView* v = findView(static_cast<NSView*>(o), match)) return v;
  return nullptr;
}

NSView* findViewWithIdentifier(NSView* root, const std::string& identifier) {
  return findView(root, [&](NSView* v) { return v->identifier() && v->identifier()->utf8() == identifier; });
}

// An identifier match wins over a title match anywhere in the tree. The first search can return a
// pop-up, since that is a button too; the title search leaves pop-ups out.
NSButton* findButton(NSView* root, const std::string& identifierOrTitle) {
  if (auto* b = ns_cast<NSButton>(findViewWithIdentifier(root, identifierOrTitle))) return b;
  // The cast holds because the matcher accepts only buttons.
  return static_cast<NSButton*>(findView(root, [&](NSView* v) {
    auto* b = ns_cast<NSButton>(v);
    return b && !ns_cast<NSPopUpButton>(v) && b->title()->utf8() == identifierOrTitle;
  }));
}

void UIScript::problem(const std::string& text) {
  // Counted even when a report callback takes the text, because step() uses the count to decide
  // whether to stop.
  ++problems_;
  if (report) report(text);
  else fprintf(stderr, "%s\n", text.c_str());
}

static bool usable(NSView* v) {
  // A hidden ancestor makes a view unusable, whereas being disabled is checked on the view itself
  // only.
  for (NSView* p = v; p; p = p->superview())
    if (p->isHidden()) return false;
  auto* c = ns_cast<NSControl>(v);
  return !c || c->isEnabled();
}

// Performs the next action and returns false when there is none left or an earlier problem stops
// the script. For a modal window, false makes runModalForWindow abort the dialog. An action that
// fails still returns true, so the stop comes at the following call.
bool UIScript::step(NSView*& root, NSWindow* modal) {
  if (stopAtProblem && problems_) return false;
  if (next_ >= actions.size()) {
    if (stopAtProblem && modal)
      problem("the dialog " + quoted(modal->title()) + " is still open after the last action (close it with one of its buttons)");
    return false;
  }
  // The position moves on before the action is performed, because a click can open a dialog or an
  // alert that takes further actions from the same list before this call returns.
  const UIAction a = actions[next_++];
  // While a dialog is open, targets are looked up in its content only.
  NSView* scope = modal ? modal->contentView() : root;
  switch (a.kind) {
    case UIAction::Type: {
      auto* field = ns_cast<NSTextField>(findViewWithIdentifier(scope, a.target));
      if (!field || !field->isEditable()) { problem("no text field \"" + a.target + "\" to type into"); break; }
      if (!usable(field)) { problem("the field \"" + a.target + "\" is disabled"); break; }
      std::string why;
      if (field->userEditText(NSString::stringWithUTF8(a.value), &why)) break;
      // A secure field's text is never repeated, nor a reason that might quote it.
      if (ns_cast<NSSecureTextField>(field)) problem("the field \"" + a.target + "\" refused the text typed");
      else problem("the field \"" + a.target + "\" refused \"" + a.value + "\"" + (why.empty() ? "" : ": " + why));
      break;
    }
    case UIAction::Choose: {
      NSView* v = findViewWithIdentifier(scope, a.target);
      if (auto* p = ns_cast<NSPopUpButton>(v)) {
        NSInteger index = -1;
        // "#2" picks the third item by index; a lone "#" is taken as a title.
        if (a.value.size() > 1 && a.value[0] == '#') index = atoi(a.value.c_str() + 1);
        else index = p->indexOfItemWithTitle(NSString::stringWithUTF8(a.value));
        if (index < 0 || index >= p->numberOfItems()) { problem("the pop-up \"" + a.target + "\" has no item \"" + a.value + "\""); break; }
        if (!usable(p) || !p->userSelectItemAtIndex(index)) problem("the pop-up \"" + a.target + "\" cannot choose \"" + a.value + "\"");
      } else if (auto* t = ns_cast<NSTabView>(v)) {
        NSInteger index = -1;
        // The search does not stop at a match, so with equal labels the later tab wins.
        for (NSInteger i = 0; i < t->numberOfTabViewItems(); ++i)
          if (NSString* l = t->tabViewItemAtIndex(i)->label(); l && l->utf8() == a.value) index = i;
        // An index such as "#1" overrides a label match.
        if (a.value.size() > 1 && a.value[0] == '#') index = atoi(a.value.c_str() + 1);
        if (index < 0 || index >= t->numberOfTabViewItems()) problem("the tab view \"" + a.target + "\" has no tab \"" + a.value + "\"");
        else t->selectTabViewItemAtIndex(index);
      } else {
        problem("no pop-up or tab view \"" + a.target + "\" to choose from");
      }
      break;
    }
    case UIAction::Click: {
      NSButton* b = findButton(scope, a.target);
      // An identifier can lead findButton to a pop-up, which has to be operated with Choose.
      if (!b || ns_cast<NSPopUpButton>(b)) { problem("no button \"" + a.target + "\" to click"); break; }
      if (!usable(b)) { problem("the button \"" + a.target + "\" is disabled"); break; }
      b->performClick(b);
      break;
    }
    // The alert handler consumes answers while an alert is showing, so one that gets here has no
    // alert to go to.
    case UIAction::Answer:
      problem("no alert to answer with \"" + a.target + "\"");
      break;
    case UIAction::Draw: {
      std::string text = modal ? drawWindow(modal) : drawView(root);
      if (output) output(text);
      else fputs(text.c_str(), stdout);
      break;
    }
    case UIAction::Custom:
      if (custom) custom(a, root);
      break;
  }
  return true;
}

// Installs the two handlers, plays the actions and removes the handlers again. A click that opens
// a dialog enters runModalForWindow, which calls back into step() with that window until the
// dialog stops.
void UIScript::run(NSView* root) {
  NSView* current = root;
  setModalEventSource([this, &current](NSWindow* w) { return step(current, w); });
  setAlertHandler([this](NSAlert* alert) -> NSInteger {
    printAlert(alert);
    // Only an Answer is consumed; another kind of action stays in place for the next step.
    if (next_ < actions.size() && actions[next_].kind == UIAction::Answer) {
      const std::string title = actions[next_++].target;
      NSArray* buttons = alert->buttons();
      for (NSUInteger i = 0; i < buttons->count(); ++i)
        if (static_cast<NSButton*>(buttons->objectAtIndex(i))->title()->utf8() == title) return static_cast<NSInteger>(i);
      problem("the alert has no button \"" + title + "\"");
    } else if (stopAtProblem) {
      problem("an alert was shown that no --answer follows");
    }
    // Without a matching answer the first button is used.
    return 0;
  });
  while (step(current, nullptr)) {
  }
  // The source refers to the local variable current, and both handlers to this script, so neither
  // may remain installed after the return.
  setModalEventSource(nullptr);
  setAlertHandler(nullptr);
}

}  // namespace zplat
