/*
 * Converts menu kinds to and from their JSON names by index in kMenuKindNames, so enum and table
 * must keep the same order: kCheck is 4 and entry 4 is "Check".
 */
#include "families/menu/menu_kind.h"

#include <vector>

#include "support/json_fields.h"

namespace orvane::families::menu {

std::string_view MenuKindName(MenuKind kind) { return kMenuKindNames[static_cast<std::size_t>(kind)]; }

Result<MenuKind> ReadMenuKind(const nlohmann::json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::string name, json_fields::ReadString(value));
  for (std::size_t i = 0; i < kMenuKindNames.size(); ++i) {
    if (kMenuKindNames[i] == name) return static_cast<MenuKind>(i);
  }
  return json_fields::UnknownVariant(name, std::vector<std::string_view>(kMenuKindNames.begin(), kMenuKindNames.end()));
}

}  // namespace orvane::families::menu
