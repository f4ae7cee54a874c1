#pragma once
// Keyboard accelerators of menu items, written as text: modifiers first, then
// exactly one key, joined by "+" (spaces around each part are allowed), matched
// without regard to case. "Ctrl+Shift+S", "CmdOrCtrl + Q", "F5", "Alt+ArrowUp".
//
// Modifiers: Ctrl (Control), Shift, Alt (Option), Super (Command, Cmd, Meta,
// Win, Windows: the Windows key), and CommandOrControl (CommandOrCtrl,
// CmdOrCtrl, CmdOrControl), which means Ctrl here.
// Keys: letters and digits (also as KeyA, Digit1), the punctuation keys
// ` \ [ ] , = - . ' ; / (also by name: Backquote, Backslash, ...), the named
// keys (Space, Tab, Enter, Escape, ArrowUp, PageDown, ...), F1 to F24, the
// numeric pad (Numpad0 to Numpad9 or Num0 to Num9, NumpadAdd, ...) and the
// media keys (AudioVolumeUp, MediaPlayPause, ...).
//
// Failures carry these texts:
//   Couldn't recognize "<key>" as a valid key for accelerator, if you feel like it should be, please report ...
//   Found empty token while parsing accelerator: <text>
//   Invalid accelerator format: "<text>", an accelerator should have the modifiers first and only one main key,
//   for example: "Shift + Alt + K"

#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::families::menu {

// The main key of an accelerator. Letters, digits, function keys and numeric-pad
// digits are contiguous ranges, so a platform table can map them by offset.
enum class Key : std::uint8_t {
  kA,
  kB,
  kC,
  kD,
  kE,
  kF,
  kG,
  kH,
  kI,
  kJ,
  kK,
  kL,
  kM,
  kN,
  kO,
  kP,
  kQ,
  kR,
  kS,
  kT,
  kU,
  kV,
  kW,
  kX,
  kY,
  kZ,
  kDigit0,
  kDigit1,
  kDigit2,
  kDigit3,
  kDigit4,
  kDigit5,
  kDigit6,
  kDigit7,
  kDigit8,
  kDigit9,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kF13,
  kF14,
  kF15,
  kF16,
  kF17,
  kF18,
  kF19,
  kF20,
  kF21,
  kF22,
  kF23,
  kF24,
  kNumpad0,
  kNumpad1,
  kNumpad2,
  kNumpad3,
  kNumpad4,
  kNumpad5,
  kNumpad6,
  kNumpad7,
  kNumpad8,
  kNumpad9,
  kBackquote,
  kBackslash,
  kBracketLeft,
  kBracketRight,
  kComma,
  kEqual,
  kMinus,
  kPeriod,
  kQuote,
  kSemicolon,
  kSlash,
  kBackspace,
  kCapsLock,
  kEnter,
  kSpace,
  kTab,
  kDelete,
  kEnd,
  kHome,
  kInsert,
  kPageDown,
  kPageUp,
  kPrintScreen,
  kScrollLock,
  kPause,
  kEscape,
  kArrowDown,
  kArrowLeft,
  kArrowRight,
  kArrowUp,
  kNumLock,
  kNumpadAdd,
  kNumpadDecimal,
  kNumpadDivide,
  kNumpadEnter,
  kNumpadEqual,
  kNumpadMultiply,
  kNumpadSubtract,
  kAudioVolumeDown,
  kAudioVolumeUp,
  kAudioVolumeMute,
  kMediaPlay,
  kMediaPause,
  kMediaPlayPause,
  kMediaStop,
  kMediaTrackNext,
  kMediaTrackPrevious,
};

struct Accelerator {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;  // the Windows key
  Key key = Key::kA;

  bool operator==(const Accelerator&) const = default;
};

Result<Accelerator> ParseAccelerator(std::string_view text);

// How a Windows menu shows the accelerator: "Ctrl+", "Shift+", "Alt+",
// "Windows+" in that order, then the key ("Ctrl+Shift+S", "Alt+PgDn", "Esc").
std::string AcceleratorDisplayText(const Accelerator& accelerator);

}  // namespace orvane::families::menu
