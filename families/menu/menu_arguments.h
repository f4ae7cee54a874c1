#pragma once
// Decoding the arguments of the menu commands. Each reader yields a reason
// text on failure; the family wraps it into the shared "invalid args" text.
//
// Items are given either as a pair [rid, kind] naming an existing object, or
// as a nested payload object that describes a new one. A payload's kind comes
// from its members: `items` makes a submenu, `item` a predefined item,
// `checked` a check item, `icon` an icon item, anything else a plain item.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "families/menu/menu_backend.h"
#include "families/menu/menu_kind.h"
#include "families/menu/predefined.h"
#include "host/resource_table.h"
#include "support/result.h"

namespace orvane::families::menu {

// An existing object: its resource id and the kind the page believes it has.
struct ItemRef {
  host::ResourceId rid = 0;
  MenuKind kind = MenuKind::kMenuItem;
};

struct ItemEntry;

// The options of `new`, or one nested payload. Images stay image arguments and
// accelerators text until the object is built.
struct ItemOptions {
  MenuKind kind = MenuKind::kMenuItem;
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<std::string> accelerator;
  std::optional<PredefinedItemArgument> item;
  std::optional<nlohmann::json> icon;
  std::vector<ItemEntry> items;
  std::optional<std::uint32_t> handler;  // nested payloads: the channel's callback id
};

struct ItemEntry {
  std::optional<ItemRef> existing;
  std::optional<ItemOptions> payload;
};

// The `options` of `new` for an object of `kind`; null reads as no options.
// A predefined object needs `item`.
Result<ItemOptions> ReadNewOptions(MenuKind kind, const nlohmann::json& options);

// An array of pairs and nested payloads.
Result<std::vector<ItemEntry>> ReadItemEntries(const nlohmann::json& value);

// A pair [rid, kind].
Result<ItemRef> ReadItemRef(const nlohmann::json& value);

// A non-negative integer index.
Result<std::size_t> ReadIndex(const nlohmann::json& value);

// {"Logical": {"x": number, "y": number}} or {"Physical": {"x": i32, "y": i32}}.
Result<PopupPosition> ReadPopupPosition(const nlohmann::json& value);

}  // namespace orvane::families::menu
