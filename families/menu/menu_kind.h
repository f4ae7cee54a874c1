#pragma once
// The six kinds of menu objects pages build, and their names on the wire:
// "Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon".

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace orvane::families::menu {

enum class MenuKind { kMenu, kMenuItem, kPredefined, kSubmenu, kCheck, kIcon };

inline constexpr std::array<std::string_view, 6> kMenuKindNames = {"Menu",    "MenuItem", "Predefined",
                                                                   "Submenu", "Check",    "Icon"};

std::string_view MenuKindName(MenuKind kind);

// A kind from its JSON name; another string fails with the unknown-variant text,
// another JSON type with the invalid-type text.
Result<MenuKind> ReadMenuKind(const nlohmann::json& value);

// Menus and submenus hold items.
inline bool IsContainer(MenuKind kind) { return kind == MenuKind::kMenu || kind == MenuKind::kSubmenu; }

}  // namespace orvane::families::menu
