/*
 * Checks JSON argument values for the window and web view commands and converts them to C++
 * values. ReadName backs the readers that accept a fixed set of words, and ParseHexColor backs the
 * text form of ReadColor. An error holds just the reason; the calling families add the argument
 * and command names. Where null is allowed it is a successful result, either an empty optional or
 * false, and so stays distinct from a failure. The functions keep no state between calls.
 */
#include "families/window/window_args.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "support/json_fields.h"

namespace orvane::families {
namespace {

using json_fields::InvalidType;
using json_fields::UnknownVariant;
using nlohmann::json;

// `value` as one of `names`, with the reader's texts.
Result<std::string> ReadName(const json& value, const std::vector<std::string_view>& names) {
  // Must come before the get below, which throws when the JSON value is not a string.
  if (!value.is_string()) return InvalidType(value, "a string");
  const std::string text = value.get<std::string>();
  // The comparison is exact, including case: "dark" matches a list holding it, "Dark" does not.
  if (std::find(names.begin(), names.end(), text) == names.end()) return UnknownVariant(text, names);
  return text;
}

// Gives 0 to 15, or -1 for a character that is not a hexadecimal digit; 'b' and 'B' both give 11.
// ParseHexColor relies on the -1 to reject text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa".
std::optional<config::Rgba> ParseHexColor(const std::string& text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  const std::string digits = text.substr(1);
  std::vector<int> values;
  // The whole text is checked before anything is converted, so the arithmetic below cannot meet a
  // -1.
  for (char c : digits) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  if (digits.size() == 3 || digits.size() == 4) {
    // A short digit stands for itself written twice. Multiplying by 17 does this: "8" becomes 8 *
    // 17 = 136, which is hexadecimal 88, and "f" becomes 255.
    for (char c : digits) values.push_back(HexDigit(c) * 17);
  } else if (digits.size() == 6 || digits.size() == 8) {
    // The length is 6 or 8 here, so i + 1 stays in range. The pair "80" gives 8 * 16 + 0 = 128.
    for (std::size_t i = 0; i < digits.size(); i += 2)
      values.push_back(HexDigit(digits[i]) * 16 + HexDigit(digits[i + 1]));
  } else {
    // Covers the other lengths, such as a lone "#" or five digits.
    return std::nullopt;
  }
  // Without alpha digits the colour is opaque. After this line there are exactly four values,
  // which the indexing below depends on.
  if (values.size() == 3) values.push_back(255);
  return config::Rgba{static_cast<std::uint8_t>(values[0]), static_cast<std::uint8_t>(values[1]),
                      static_cast<std::uint8_t>(values[2]), static_cast<std::uint8_t>(values[3])};
}

}  // namespace

Result<std::optional<config::Theme>> ReadThemeValue(const json& value) {
  if (value.is_null()) return std::optional<config::Theme>();
  ORVANE_ASSIGN_OR_RETURN(std::string name, ReadName(value, {"light", "dark"}));
  // ReadName let just two words through, so anything other than "dark" is "light".
  return std::optional<config::Theme>(name == "dark" ? config::Theme::kDark : config::Theme::kLight);
}

Result<bool> ReadUserAttention(const json& value) {
  if (value.is_null()) return false;
  if (!value.is_object()) return InvalidType(value, "struct UserAttentionType");
  auto type = value.find("type");
  if (type == value.end()) return json_fields::MissingField("type");
  // The kind of attention is validated and then dropped: both names lead to true.
  if (auto name = ReadName(*type, {"Critical", "Informational"}); !name.ok()) return name.error();
  return true;
}

Result<std::string> ReadCursorIcon(const json& value) {
  return ReadName(value,
                  {"default", "crosshair", "hand",       "arrow",       "move",       "text",         "wait",
                   "help",    "progress",  "notAllowed", "contextMenu", "cell",       "verticalText", "alias",
                   "copy",    "noDrop",    "grab",       "grabbing",    "allScroll",  "zoomIn",       "zoomOut",
                   "eResize", "nResize",   "neResize",   "nwResize",    "sResize",    "seResize",     "swResize",
                   "wResize", "ewResize",  "nsResize",   "neswResize",  "nwseResize", "colResize",    "rowResize"});
}

Result<std::string> ReadResizeDirection(const json& value) {
  return ReadName(value, {"East", "North", "NorthEast", "NorthWest", "South", "SouthEast", "SouthWest", "West"});
}

Result<std::string> ReadTitleBarStyle(const json& value) {
  return ReadName(value, {"visible", "transparent", "overlay"});
}

Result<bool> ReadProgressState(const json& value) {
  if (value.is_null()) return false;
  if (!value.is_object()) return InvalidType(value, "struct ProgressBarState");
  // An absent status and a null one are treated alike, as is progress below, so an empty object is
  // accepted and returns true.
  if (auto status = value.find("status"); status != value.end() && !status->is_null()) {
    if (auto name = ReadName(*status, {"none", "normal", "indeterminate", "paused", "error"}); !name.ok()) {
      return name.error();
    }
  }
  if (auto progress = value.find("progress"); progress != value.end() && !progress->is_null()) {
    // The JSON library keeps signed and unsigned integers apart, so a non-negative signed value
    // has to be let in separately. 50 passes, -1 is reported as an invalid value, and 1.5 falls
    // through to the type error. No upper limit such as 100 is applied.
    if (!progress->is_number_unsigned() && !(progress->is_number_integer() && progress->get<std::int64_t>() >= 0)) {
      if (progress->is_number_integer()) {
        return Error("invalid value: " + json_fields::Describe(*progress) + ", expected u64");
      }
      return InvalidType(*progress, "u64");
    }
  }
  return true;
}

Result<bool> ReadEffects(const json& value) {
  if (value.is_null()) return false;
  if (!value.is_object()) return InvalidType(value, "struct Effects");
  auto effects = value.find("effects");
  if (effects == value.end()) return json_fields::MissingField("effects");
  // Requires a list of texts; the names are not compared with a set of known effects.
  if (auto names = json_fields::ReadStringList(*effects); !names.ok()) return names.error();
  return true;
}

Result<std::optional<config::Rgba>> ReadColor(const json& value) {
  if (value.is_null()) return std::optional<config::Rgba>();
  if (value.is_string()) {
    // Text must be in one of the hexadecimal forms; a colour name such as "red" is refused.
    auto color = ParseHexColor(value.get<std::string>());
    if (!color) return Error("invalid value: " + json_fields::Describe(value) + ", expected a color");
    return std::optional<config::Rgba>(*color);
  }
  if (value.is_array()) {
    if (value.size() != 3 && value.size() != 4) return json_fields::InvalidLength(value.size(), "3 or 4 elements");
    // Alpha starts at 255, so a list of three leaves the colour opaque: [255, 0, 0] becomes 255,
    // 0, 0, 255.
    std::uint8_t parts[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < value.size(); ++i) {
      ORVANE_ASSIGN_OR_RETURN(parts[i], json_fields::ReadU8(value[i]));
    }
    return std::optional<config::Rgba>(config::Rgba{parts[0], parts[1], parts[2], parts[3]});
  }
  return InvalidType(value, "a color");
}

Result<bool> ReadImageArgument(const json& value) {
  // A path is accepted as it stands; the file is not looked at here.
  if (value.is_string()) return true;
  if (value.is_number_integer()) {
    // Checks that the id fits 32 bits, not that a resource with that id exists.
    if (auto rid = json_fields::ReadU32(value); !rid.ok()) return rid.error();
    return true;
  }
  if (value.is_array()) {
    if (auto bytes = json_fields::ReadBytes(value); !bytes.ok()) return bytes.error();
    return true;
  }
  return InvalidType(value, "an image: a resource id, a path or bytes");
}

Result<std::optional<std::int64_t>> ReadBadgeCount(const json& value) {
  if (value.is_null()) return std::optional<std::int64_t>();
  // Has to precede the integer test, which is true for unsigned values too. Without it
  // 9223372036854775808, one above the largest i64, would be converted to a negative count.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
    return Error("invalid value: " + json_fields::Describe(value) + ", expected i64");
  }
  if (!value.is_number_integer()) return InvalidType(value, "i64");
  return std::optional<std::int64_t>(value.get<std::int64_t>());
}

Result<std::optional<std::string>> ReadBadgeLabel(const json& value) { return json_fields::ReadOptionalString(value); }

}  // namespace orvane::families
