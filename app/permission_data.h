#pragma once
// The permission data of this build, resolved when the program is built
// (tools/permissions.py from app/permissions/):
//   - the permission catalog: one manifest per command family, with its
//     allow-/deny- permissions and its default set; carried as constant data,
//     never resolved again at run time;
//   - the resolved table: command key -> grants, compiled into the
//     PermissionTable once per run on the context-creation thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "bridge/authorization/permission_table.h"
#include "support/result.h"

namespace orvane::app {

struct Permission {
  std::string_view identifier;  // local name: allow-<c>, deny-<c>
  std::optional<std::string_view> description;
  std::span<const std::string_view> allowed_commands;
  std::span<const std::string_view> denied_commands;
  std::optional<std::string_view> scope_allow;                 // JSON array text
  std::optional<std::string_view> scope_deny;                  // JSON array text
  std::optional<std::span<const std::string_view>> platforms;  // absent: every platform
  std::optional<std::uint32_t> version;
};

struct PermissionSet {
  std::string_view identifier;
  std::string_view description;
  // Local names of permissions of the same manifest, or full identifiers of sets.
  std::span<const std::string_view> permissions;
};

struct Manifest {
  std::string_view name;  // `core:window`, `shell`, `core`, ...
  PermissionSet default_set;
  std::span<const Permission> permissions;  // ordered by identifier (byte-wise)
  std::span<const PermissionSet> sets;      // other named sets, ordered by identifier
  std::optional<std::string_view> global_scope_schema;
};

// Every manifest, ordered by name (byte-wise). Generated.
std::span<const Manifest> PermissionCatalog();

// The resolved table as the build wrote it. Generated.
const bridge::PermissionTableSource& ResolvedPermissionSource();

const Manifest* FindManifest(std::string_view name);
const Permission* FindPermission(const Manifest& manifest, std::string_view local_name);

// Compiles the resolved table of this build (its URL and label patterns).
// A pattern that does not compile is a failure to create the application context.
Result<std::shared_ptr<const bridge::PermissionTable>> BuildPermissionTable();

}  // namespace orvane::app
