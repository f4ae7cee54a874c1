/*
 * Checks how accelerator texts are parsed and how the result is written back in Windows form. Each
 * text goes through ParseAccelerator, and then either AcceleratorDisplayText or the error message
 * is compared with the expected string. The last test compares the parsed value itself, so
 * different spellings must give equal accelerators.
 */
#include "families/menu/accelerator.h"

#include <gtest/gtest.h>

namespace orvane::families::menu {
namespace {

struct Case {
  std::string text;
  std::string shown;  // the Windows form, or the error text
};

TEST(AcceleratorTest, AcceptedTextsAndTheirWindowsForm) {
  // Letter case and the order of modifiers in the input do not matter. `CommandOrControl` becomes
  // Ctrl, but `Command` alone becomes the Windows key. Long and short key names meet in one form:
  // `Digit1` is shown as 1, and `Num5` as Numpad5.
  const std::vector<Case> cases = {
      {"Ctrl+S", "Ctrl+S"},
      {"ctrl+shift+s", "Ctrl+Shift+S"},
      {"Shift + Alt + K", "Shift+Alt+K"},                          // spaces around "+"
      {"Alt+Shift+Ctrl+Super+F12", "Ctrl+Shift+Alt+Windows+F12"},  // shown in the fixed order
      {"CommandOrControl+Q", "Ctrl+Q"},
      {"CmdOrCtrl+KeyQ", "Ctrl+Q"},
      {"Command+W", "Windows+W"},
      {"Option+Digit1", "Alt+1"},
      {"F1", "F1"},
      {"F24", "F24"},
      {"Q", "Q"},
      {"7", "7"},
      {"Ctrl+Space", "Ctrl+Space"},
      {"Ctrl+Tab", "Ctrl+Tab"},
      {"Shift+Delete", "Shift+Del"},
      {"Shift+Insert", "Shift+Ins"},
      {"Alt+PageDown", "Alt+PgDn"},
      {"Alt+PageUp", "Alt+PgUp"},
      {"Alt+ArrowDown", "Alt+Down"},
      {"Alt+Left", "Alt+Left"},
      {"Alt+ArrowRight", "Alt+Right"},
      {"Alt+Up", "Alt+Up"},
      {"Escape", "Esc"},
      {"Ctrl+=", "Ctrl+="},
      {"Ctrl+Minus", "Ctrl+-"},
      {"Ctrl+/", "Ctrl+/"},
      {"Ctrl+Backquote", "Ctrl+`"},
      {"Ctrl+Num5", "Ctrl+Numpad5"},
      {"Ctrl+NumpadAdd", "Ctrl+NumpadAdd"},
      {"MediaPlayPause", "MediaPlayPause"},
      {"Ctrl+Enter", "Ctrl+Enter"},
      {"Ctrl+Backspace", "Ctrl+Backspace"},
  };
  for (const Case& c : cases) {
    auto parsed = ParseAccelerator(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.message();
    EXPECT_EQ(AcceleratorDisplayText(*parsed), c.shown) << c.text;
  }
}

TEST(AcceleratorTest, RefusedTextsWithTheirMessages) {
  const std::string report =
      " as a valid key for accelerator, if you feel like it should be, please report this to the "
      "Orvane Desktop developers";
  const std::string format =
      "\", an accelerator should have the modifiers first and only one main key, for example: "
      "\"Shift + Alt + K\"";
  // Function keys run from F1 to F24, so F0 and F25 are unknown. "+" always separates, so `Ctrl++`
  // leaves an empty token instead of naming a plus key. Blanks count as empty, though the message
  // repeats them as typed. `A+Ctrl` and `Ctrl+Shift` end in a modifier where the key belongs,
  // which is a format error.
  const std::vector<Case> cases = {
      {"Ctrl+Foo", "Couldn't recognize \"Foo\"" + report},
      {"Ctrl+F25", "Couldn't recognize \"F25\"" + report},
      {"Ctrl+F0", "Couldn't recognize \"F0\"" + report},
      {"Ctrl", "Couldn't recognize \"Ctrl\"" + report},  // a lone token is the key
      {"Ctrl+é", "Couldn't recognize \"é\"" + report},
      {"Ctrl+", "Found empty token while parsing accelerator: Ctrl+"},
      {"Ctrl++", "Found empty token while parsing accelerator: Ctrl++"},
      {"", "Found empty token while parsing accelerator: "},
      {"  ", "Found empty token while parsing accelerator:   "},
      {"Ctrl+A+B", "Invalid accelerator format: \"Ctrl+A+B" + format},
      {"A+Ctrl", "Invalid accelerator format: \"A+Ctrl" + format},
      {"Ctrl+Shift", "Invalid accelerator format: \"Ctrl+Shift" + format},
  };
  for (const Case& c : cases) {
    auto parsed = ParseAccelerator(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.message(), c.shown) << c.text;
  }
}

TEST(AcceleratorTest, TheSameKeyByEveryName) {
  // The modifiers not named keep their defaults, and the whole value is compared, so a stray
  // modifier would fail as surely as a wrong key.
  const Accelerator ctrl_a{.ctrl = true, .key = Key::kA};
  for (const char* text : {"Ctrl+A", "control+a", "CTRL+KEYA", "CmdOrControl+KeyA", "CommandOrCtrl + a"}) {
    auto parsed = ParseAccelerator(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(*parsed, ctrl_a) << text;
  }
}

}  // namespace
}  // namespace orvane::families::menu
