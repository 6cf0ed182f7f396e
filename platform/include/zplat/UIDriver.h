// Host side of the headless user interface: drawing views as text, finding controls by
// identifier, and scripted user actions (typing, choosing, clicking, answering alerts) that
// also drive modal dialogs opened on the way.
#pragma once

#include <AppKit/AppKit.h>
#include <zplat/Window.h>

#include <functional>
#include <string>
#include <vector>

namespace zplat {

// The view tree as text, one control per line, indented by depth:
//   label "User name:"            field #userName "bob"        secure #password "•••"
//   checkbox #useName [x] "Name"  radio #r1 (o) "One"          button #defaults "Defaults"
//   popup #jobType "Secure" [Normal | *Secure* | Proof]        box "Options"
//   table #list [Name | Size]     tabs #tabs  /  tab "General" (selected)
// Flags follow: "(disabled)", "(hidden)" (children of hidden views are left out),
// "{lightGray}" for a text colour other than black.
std::string drawView(NSView* view, int indent = 0);
std::string drawWindow(NSWindow* window);  // title line, then the content view
// Every control of the tree that has an identifier, one a line, with the action that works it:
//   popup #jobType "Normal print" [*Normal print* | Secure print]  --choose jobType=ITEM
//   field #userName "bob"  --type userName=TEXT
// Hidden and disabled controls are listed with their marks.
std::string listControls(NSView* view, int indent = 0);

// Depth first, tab items' views included; null when none.
NSView* findViewWithIdentifier(NSView* root, const std::string& identifier);
// A button by identifier, else the first button whose title equals `title`.
NSButton* findButton(NSView* root, const std::string& identifierOrTitle);

struct UIAction {
  enum Kind { Type, Choose, Click, Answer, Draw, Custom } kind;
  std::string target;  // identifier (Type, Choose, Click), button title (Answer), name (Custom)
  std::string value;   // text (Type), item title or "#index" (Choose)
};

// Runs actions in order against a root view. A click that opens a modal dialog hands the
// following actions to the dialog until it closes; an alert takes an Answer that comes next
// (else its first button). Problems (unknown control, refused edit, disabled control) are
// reported through `report` and the action is skipped. With stopAtProblem the first problem
// ends the run instead, and an alert that no Answer follows, or a dialog still open when the
// actions run out, are problems too.
class UIScript {
 public:
  std::vector<UIAction> actions;
  std::function<void(const std::string&)> report;  // default: standard error
  std::function<void(const std::string&)> output;  // drawings; default: standard output
  // Custom actions (host commands such as choosing another panel); may change the root.
  std::function<void(const UIAction&, NSView*& root)> custom;
  bool stopAtProblem = false;

  // Applies every remaining action to root (root may be changed by custom actions).
  void run(NSView* root);
  bool finished() const { return next_ >= actions.size(); }
  size_t problems() const { return problems_; }
  // Reports a problem (custom actions report theirs here too).
  void problem(const std::string& text);

 private:
  bool step(NSView*& root, NSWindow* modal);
  size_t next_ = 0;
  size_t problems_ = 0;
};

}  // namespace zplat
