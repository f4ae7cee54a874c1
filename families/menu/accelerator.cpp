/*
 * Converts accelerator text such as "Ctrl+Shift+K" into flags plus one key, and back into the text
 * a menu shows. ParseAccelerator splits at each plus sign, sorts the tokens into modifiers and the
 * key through the name lookups, and stops at the first fault with an error text. Letters, digits,
 * function keys and numeric-pad digits are computed from their position in the Key enumeration;
 * the other keys come from one table that both directions share.
 */
#include "families/menu/accelerator.h"

#include <array>
#include <optional>
#include <vector>

#include "support/ascii.h"

namespace orvane::families::menu {
namespace {

constexpr std::string_view kReportInvitation =
    ", if you feel like it should be, please report this to the Orvane Desktop developers";

// One key with a single display text and one or more accepted spellings. The spellings must be
// upper case, since KeyFromName compares them exactly with an upper-cased token.
struct NamedKey {
  Key key;
  std::string_view display;             // as a Windows menu shows it
  std::vector<std::string_view> names;  // upper case
};

// Keys outside the contiguous ranges (letters, digits, F1-F24, numeric-pad digits).
const std::vector<NamedKey>& NamedKeys() {
  // Built once, on the first call. Each key has one entry, which AcceleratorDisplayText relies on:
  // it appends the display text of every match.
  static const std::vector<NamedKey> keys = {
      {Key::kBackquote, "`", {"BACKQUOTE", "`"}},
      {Key::kBackslash, "\\", {"BACKSLASH", "\\"}},
      {Key::kBracketLeft, "[", {"BRACKETLEFT", "["}},
      {Key::kBracketRight, "]", {"BRACKETRIGHT", "]"}},
      {Key::kComma, ",", {"COMMA", ","}},
      {Key::kEqual, "=", {"EQUAL", "="}},
      {Key::kMinus, "-", {"MINUS", "-"}},
      {Key::kPeriod, ".", {"PERIOD", "."}},
      {Key::kQuote, "'", {"QUOTE", "'"}},
      {Key::kSemicolon, ";", {"SEMICOLON", ";"}},
      {Key::kSlash, "/", {"SLASH", "/"}},
      {Key::kBackspace, "Backspace", {"BACKSPACE"}},
      {Key::kCapsLock, "CapsLock", {"CAPSLOCK"}},
      {Key::kEnter, "Enter", {"ENTER", "RETURN"}},
      {Key::kSpace, "Space", {"SPACE"}},
      {Key::kTab, "Tab", {"TAB"}},
      {Key::kDelete, "Del", {"DELETE", "DEL"}},
      {Key::kEnd, "End", {"END"}},
      {Key::kHome, "Home", {"HOME"}},
      {Key::kInsert, "Ins", {"INSERT", "INS"}},
      {Key::kPageDown, "PgDn", {"PAGEDOWN", "PGDN"}},
      {Key::kPageUp, "PgUp", {"PAGEUP", "PGUP"}},
      {Key::kPrintScreen, "PrintScreen", {"PRINTSCREEN"}},
      {Key::kScrollLock, "ScrollLock", {"SCROLLLOCK"}},
      {Key::kPause, "Pause", {"PAUSE"}},
      {Key::kEscape, "Esc", {"ESCAPE", "ESC"}},
      {Key::kArrowDown, "Down", {"ARROWDOWN", "DOWN"}},
      {Key::kArrowLeft, "Left", {"ARROWLEFT", "LEFT"}},
      {Key::kArrowRight, "Right", {"ARROWRIGHT", "RIGHT"}},
      {Key::kArrowUp, "Up", {"ARROWUP", "UP"}},
      {Key::kNumLock, "NumLock", {"NUMLOCK"}},
      {Key::kNumpadAdd, "NumpadAdd", {"NUMPADADD", "NUMADD", "NUMPADPLUS", "NUMPLUS"}},
      {Key::kNumpadDecimal, "NumpadDecimal", {"NUMPADDECIMAL", "NUMDECIMAL"}},
      {Key::kNumpadDivide, "NumpadDivide", {"NUMPADDIVIDE", "NUMDIVIDE"}},
      {Key::kNumpadEnter, "NumpadEnter", {"NUMPADENTER", "NUMENTER"}},
      {Key::kNumpadEqual, "NumpadEqual", {"NUMPADEQUAL", "NUMEQUAL"}},
      {Key::kNumpadMultiply, "NumpadMultiply", {"NUMPADMULTIPLY", "NUMMULTIPLY"}},
      {Key::kNumpadSubtract, "NumpadSubtract", {"NUMPADSUBTRACT", "NUMSUBTRACT"}},
      {Key::kAudioVolumeDown, "AudioVolumeDown", {"AUDIOVOLUMEDOWN", "VOLUMEDOWN"}},
      {Key::kAudioVolumeUp, "AudioVolumeUp", {"AUDIOVOLUMEUP", "VOLUMEUP"}},
      {Key::kAudioVolumeMute, "AudioVolumeMute", {"AUDIOVOLUMEMUTE", "VOLUMEMUTE"}},
      {Key::kMediaPlay, "MediaPlay", {"MEDIAPLAY"}},
      {Key::kMediaPause, "MediaPause", {"MEDIAPAUSE"}},
      {Key::kMediaPlayPause, "MediaPlayPause", {"MEDIAPLAYPAUSE"}},
      {Key::kMediaStop, "MediaStop", {"MEDIASTOP"}},
      {Key::kMediaTrackNext, "MediaTrackNext", {"MEDIATRACKNEXT"}},
      {Key::kMediaTrackPrevious, "MediaTrackPrevious", {"MEDIATRACKPREVIOUS", "MEDIATRACKPREV"}},
  };
  return keys;
}

// Offset and IndexFrom are inverses, and both need the enumerators of a range to be consecutive
// and ascending in Key. Offset does no bounds check, so callers validate n first: 'C' - 'A' = 2
// gives the third letter key.
Key Offset(Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); }

int IndexFrom(Key key, Key first) { return static_cast<int>(key) - static_cast<int>(first); }

bool InRange(Key key, Key first, Key last) {
  return static_cast<int>(key) >= static_cast<int>(first) && static_cast<int>(key) <= static_cast<int>(last);
}

// Changes ASCII letters only, whatever the locale; other bytes pass through unchanged.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// "1" to "24" (no leading zero) after a prefix, as a number; nullopt otherwise.
std::optional<int> SmallNumber(std::string_view digits, int max) {
  // The two-digit limit also keeps the sum below from overflowing. "05" fails on its leading zero,
  // "25" on a max of 24.
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > max) return std::nullopt;
  return n;
}

// Takes a name already in upper case. The computed forms come first and the table last, so a name
// that merely resembles a computed form, such as "END" or "NUMLOCK", still reaches the table.
std::optional<Key> KeyFromName(const std::string& upper) {
  if (upper.size() == 1 && upper[0] >= 'A' && upper[0] <= 'Z') return Offset(Key::kA, upper[0] - 'A');
  if (upper.size() == 4 && upper.rfind("KEY", 0) == 0 && upper[3] >= 'A' && upper[3] <= 'Z') {
    return Offset(Key::kA, upper[3] - 'A');
  }
  if (upper.size() == 1 && upper[0] >= '0' && upper[0] <= '9') return Offset(Key::kDigit0, upper[0] - '0');
  if (upper.size() == 6 && upper.rfind("DIGIT", 0) == 0 && upper[5] >= '0' && upper[5] <= '9') {
    return Offset(Key::kDigit0, upper[5] - '0');
  }
  // A lone "F" was already taken as the letter. "F12" yields 12, hence kF1 + 11; "F25" yields
  // nothing here and is not in the table either.
  if (upper.size() >= 2 && upper[0] == 'F') {
    if (auto n = SmallNumber(std::string_view(upper).substr(1), 24)) return Offset(Key::kF1, *n - 1);
  }
  for (std::string_view prefix : {"NUMPAD", "NUM"}) {
    // The exact length check separates the two prefixes: "NUMPAD7" has 6 + 1 characters and "NUM7"
    // has 3 + 1, so neither can match under the other's prefix.
    if (upper.size() == prefix.size() + 1 && upper.rfind(prefix, 0) == 0 && upper.back() >= '0' &&
        upper.back() <= '9') {
      return Offset(Key::kNumpad0, upper.back() - '0');
    }
  }
  for (const NamedKey& named : NamedKeys()) {
    for (std::string_view name : named.names) {
      if (name == upper) return named.key;
    }
  }
  return std::nullopt;
}

enum class Modifier { kCtrl, kShift, kAlt, kSuper };

std::optional<Modifier> ModifierFromName(const std::string& upper) {
  // The combined command-or-control spellings mean Ctrl here, whereas plain "COMMAND" and "CMD"
  // below mean the super key.
  if (upper == "CTRL" || upper == "CONTROL" || upper == "COMMANDORCONTROL" || upper == "COMMANDORCTRL" ||
      upper == "CMDORCTRL" || upper == "CMDORCONTROL") {
    return Modifier::kCtrl;
  }
  if (upper == "SHIFT") return Modifier::kShift;
  if (upper == "ALT" || upper == "OPTION") return Modifier::kAlt;
  if (upper == "SUPER" || upper == "COMMAND" || upper == "CMD" || upper == "META" || upper == "WIN" ||
      upper == "WINDOWS") {
    return Modifier::kSuper;
  }
  return std::nullopt;
}

Error UnrecognizedKey(std::string_view key) {
  return Error("Couldn't recognize \"" + std::string(key) + "\" as a valid key for accelerator" +
               std::string(kReportInvitation));
}

Error EmptyToken(std::string_view text) {
  return Error("Found empty token while parsing accelerator: " + std::string(text));
}

Error InvalidFormat(std::string_view text) {
  return Error("Invalid accelerator format: \"" + std::string(text) +
               "\", an accelerator should have the modifiers first and only one main key, for example: "
               "\"Shift + Alt + K\"");
}

Result<Key> ParseKey(std::string_view token) {
  if (auto key = KeyFromName(Upper(token))) return *key;
  // Quotes the token as it was typed, not its upper-case form.
  return UnrecognizedKey(token);
}

}  // namespace

Result<Accelerator> ParseAccelerator(std::string_view text) {
  std::vector<std::string_view> tokens;
  // Runs once more after the last plus sign, so there is always at least one token: "" gives one
  // empty token and "Ctrl+" gives "Ctrl" and an empty one. The plus character itself therefore
  // cannot be written as a key; "Ctrl++" splits into "Ctrl" and two empty tokens.
  for (std::size_t start = 0;;) {
    std::size_t plus = text.find('+', start);
    tokens.push_back(
        ascii::Trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }

  Accelerator accelerator;
  std::optional<Key> key;
  for (std::string_view token : tokens) {
    // Tested before the order check, so "Ctrl+A+" reports an empty token rather than an invalid
    // format.
    if (token.empty()) return EmptyToken(text);
    if (key) return InvalidFormat(text);  // a modifier or a second key after the key
    const std::string upper = Upper(token);
    // A lone token is always the key, even when it names a modifier.
    std::optional<Modifier> modifier = tokens.size() > 1 ? ModifierFromName(upper) : std::nullopt;
    // With several tokens, one that is not a modifier must be the key, and once it is set any
    // further token fails above: both "A+Ctrl" and "Ctrl+A+B" are invalid formats. A lone "Ctrl"
    // also comes here and is refused as an unrecognized key.
    if (!modifier) {
      ORVANE_ASSIGN_OR_RETURN(key, ParseKey(token));
      continue;
    }
    // Flags are only ever set, so a repeated modifier such as "Ctrl+Ctrl+A" is accepted and counts
    // once.
    switch (*modifier) {
      case Modifier::kCtrl:
        accelerator.ctrl = true;
        break;
      case Modifier::kShift:
        accelerator.shift = true;
        break;
      case Modifier::kAlt:
        accelerator.alt = true;
        break;
      case Modifier::kSuper:
        accelerator.super = true;
        break;
    }
  }
  if (!key) return InvalidFormat(text);  // modifiers only
  accelerator.key = *key;
  return accelerator;
}

// Modifiers appear in a fixed order, whatever order was typed: "alt+ctrl+k" is shown as
// "Ctrl+Alt+K". Aliases collapse as well, so "Return" is shown as "Enter".
std::string AcceleratorDisplayText(const Accelerator& accelerator) {
  std::string text;
  if (accelerator.ctrl) text += "Ctrl+";
  if (accelerator.shift) text += "Shift+";
  if (accelerator.alt) text += "Alt+";
  if (accelerator.super) text += "Windows+";
  const Key key = accelerator.key;
  if (InRange(key, Key::kA, Key::kZ)) {
    text += static_cast<char>('A' + IndexFrom(key, Key::kA));
  } else if (InRange(key, Key::kDigit0, Key::kDigit9)) {
    text += static_cast<char>('0' + IndexFrom(key, Key::kDigit0));
  } else if (InRange(key, Key::kF1, Key::kF24)) {
    // The index starts at 0 but the key names at 1, undoing the subtraction in KeyFromName: kF12
    // has index 11 and prints "F12".
    text += "F" + std::to_string(IndexFrom(key, Key::kF1) + 1);
  } else if (InRange(key, Key::kNumpad0, Key::kNumpad9)) {
    text += "Numpad" + std::to_string(IndexFrom(key, Key::kNumpad0));
  } else {
    // A key that is in neither a range nor the table adds nothing, leaving just the modifiers with
    // their trailing plus sign.
    for (const NamedKey& named : NamedKeys()) {
      if (named.key == key) text += named.display;
    }
  }
  return text;
}

}  // namespace orvane::families::menu
