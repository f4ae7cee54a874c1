/*
 * Checks the rules that turn key presses and clicks into browser actions, and the wording of the
 * match counter. The two larger tests are table-driven: a row holds one input with the answer
 * expected for it, and a loop feeds the rows to the function under test. The functions take plain
 * values, so the tests set up no window or page, and the rows can stand in any order.
 */
#include "engine/policy/browser_input.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace orvane::engine {
namespace {

struct KeyCase {
  std::string name;
  engine::KeyPress press;
  engine::BrowserAction expected;
};

TEST(BrowserInputTest, KeysThePageLeftAloneMapToTheBrowserShortcuts) {
  using K = engine::BrowserKey;
  using A = engine::BrowserAction;
  // The three flags are Ctrl, Shift and Alt, in that order, as the row names show. Extra modifiers
  // matter: Shift turns Ctrl+R into the reload past the cache, yet makes Ctrl+P and Ctrl+F no
  // shortcut at all.
  const std::vector<KeyCase> cases = {
      {"F5 reloads", {K::kF5, false, false, false}, A::kReload},
      {"Ctrl+F5 reloads past the cache", {K::kF5, true, false, false}, A::kReloadBypassingCache},
      {"Shift+F5 reloads past the cache", {K::kF5, false, true, false}, A::kReloadBypassingCache},
      {"Alt+F5 is no shortcut", {K::kF5, false, false, true}, A::kNone},
      {"Ctrl+R reloads", {K::kR, true, false, false}, A::kReload},
      {"Ctrl+Shift+R reloads past the cache", {K::kR, true, true, false}, A::kReloadBypassingCache},
      {"R alone is typing", {K::kR, false, false, false}, A::kNone},
      {"Shift+R alone is typing", {K::kR, false, true, false}, A::kNone},
      {"Ctrl+Alt+R is no shortcut", {K::kR, true, false, true}, A::kNone},
      {"Ctrl+P prints", {K::kP, true, false, false}, A::kPrint},
      {"P alone is typing", {K::kP, false, false, false}, A::kNone},
      {"Ctrl+Shift+P is no shortcut", {K::kP, true, true, false}, A::kNone},
      {"Ctrl+F finds", {K::kF, true, false, false}, A::kFind},
      {"F alone is typing", {K::kF, false, false, false}, A::kNone},
      {"Ctrl+Shift+F is no shortcut", {K::kF, true, true, false}, A::kNone},
      {"Ctrl+Alt+F is no shortcut", {K::kF, true, false, true}, A::kNone},
      {"Ctrl with another key is no shortcut", {K::kOther, true, false, false}, A::kNone},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(engine::BrowserActionFor(c.press), c.expected) << c.name;
  }
}

struct ClickCase {
  std::string name;
  engine::NavigationCause cause;
  unsigned button;
  bool ctrl, shift;
  bool new_window;
};

TEST(BrowserInputTest, ModifiedAndMiddleClicksAskForANewWindow) {
  using C = engine::NavigationCause;
  // Button 0 means that no mouse button took part. In that case Ctrl+Enter asks for a new window
  // on a link but not in a form field, whereas Ctrl with button 1 does so on a submit button as
  // well. The kOther rows expect no new window even with Ctrl held or with button 2.
  const std::vector<ClickCase> cases = {
      {"plain click on a link", C::kLinkClick, 1, false, false, false},
      {"Ctrl+click on a link", C::kLinkClick, 1, true, false, true},
      {"Shift+click on a link", C::kLinkClick, 1, false, true, true},
      {"middle click on a link", C::kLinkClick, 2, false, false, true},
      {"Ctrl+Enter on a focused link (no button)", C::kLinkClick, 0, true, false, true},
      {"Enter on a focused link", C::kLinkClick, 0, false, false, false},
      {"plain form submission", C::kFormSubmission, 1, false, false, false},
      {"Ctrl+click on a submit button", C::kFormSubmission, 1, true, false, true},
      {"middle click on a submit button", C::kFormSubmission, 2, false, false, true},
      {"Shift+Enter typed in a form field", C::kFormSubmission, 0, false, true, false},
      {"Ctrl+Enter typed in a form field", C::kFormSubmission, 0, true, false, false},
      {"right button never opens anything new", C::kLinkClick, 3, false, false, false},
      {"script or reload navigation with Ctrl held", C::kOther, 0, true, false, false},
      {"history move with the middle button", C::kOther, 2, false, false, false},
  };
  for (const ClickCase& c : cases) {
    EXPECT_EQ(engine::AsksForNewWindow(c.cause, c.button, c.ctrl, c.shift), c.new_window) << c.name;
  }
}

TEST(BrowserInputTest, MatchCountIsPlainWords) {
  // The second argument is an inclusive limit: 1000 matches against a limit of 1000 is still given
  // as an exact number, and 1001 is the first count reported as "More than".
  EXPECT_EQ(engine::MatchCountText(0, 1000), "No matches");
  EXPECT_EQ(engine::MatchCountText(1, 1000), "1 match");
  EXPECT_EQ(engine::MatchCountText(3, 1000), "3 matches");
  EXPECT_EQ(engine::MatchCountText(1000, 1000), "1000 matches");
  EXPECT_EQ(engine::MatchCountText(1001, 1000), "More than 1000 matches");
  // The engine reports the largest unsigned value once it stopped counting.
  EXPECT_EQ(engine::MatchCountText(UINT_MAX, 1000), "More than 1000 matches");
}

}  // namespace
}  // namespace orvane::engine
