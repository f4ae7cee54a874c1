/*
 * Looks up manifests and permissions by binary search in constant data, and compiles the resolved
 * table, which is separate from the catalog. Both lookups rely on ascending byte-wise order; an
 * entry out of order could be missed. They return pointers into the existing data, or null when
 * the name is absent.
 */
#include "app/permission_data.h"

#include <algorithm>

namespace orvane::app {

const Manifest* FindManifest(std::string_view name) {
  std::span<const Manifest> catalog = PermissionCatalog();
  auto it = std::lower_bound(catalog.begin(), catalog.end(), name,
                             [](const Manifest& m, std::string_view n) { return m.name < n; });
  // lower_bound gives the first name not less than the one sought, so `shel` can land on `shell`;
  // the equality test turns that into null.
  return it != catalog.end() && it->name == name ? &*it : nullptr;
}

const Permission* FindPermission(const Manifest& manifest, std::string_view local_name) {
  auto it = std::lower_bound(manifest.permissions.begin(), manifest.permissions.end(), local_name,
                             [](const Permission& p, std::string_view n) { return p.identifier < n; });
  return it != manifest.permissions.end() && it->identifier == local_name ? &*it : nullptr;
}

Result<std::shared_ptr<const bridge::PermissionTable>> BuildPermissionTable() {
  return bridge::PermissionTable::Compile(ResolvedPermissionSource());
}

}  // namespace orvane::app
