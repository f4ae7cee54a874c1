#include "families/window/app_family.h"

#include <algorithm>
#include <vector>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/invoke.h"
#include "bridge/transport/channel.h"
#include "families/image/image.h"
#include "families/window/window_args.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

using nlohmann::json;

// A data store identifier: 16 bytes.
Result<std::vector<std::uint8_t>> ReadUuid(const json& value) {
  ORVANE_ASSIGN_OR_RETURN(std::vector<std::uint8_t> bytes, json_fields::ReadBytes(value));
  if (bytes.size() != 16) return json_fields::InvalidLength(bytes.size(), "an array of 16 bytes");
  return bytes;
}

using AppCommand = Result<json> (*)(const bridge::Invoke&, const AppFamilyParts&);
using bridge::Invoke;

Result<json> NoChange(const Invoke&, const AppFamilyParts&) { return json(nullptr); }

// Every command of the family, once.
const bridge::CommandTable<AppCommand>& Commands() {
  static const auto* table = new bridge::CommandTable<AppCommand>({
      {"version", [](const Invoke&, const AppFamilyParts& parts) -> Result<json> { return json(parts.version); }},
      {"name", [](const Invoke&, const AppFamilyParts& parts) -> Result<json> { return json(parts.name); }},
      {"bridge_version", [](const Invoke&, const AppFamilyParts&) -> Result<json> { return json(kBridgeVersion); }},
      {"identifier", [](const Invoke&, const AppFamilyParts& parts) -> Result<json> { return json(parts.identifier); }},
      {"bundle_type",
       [](const Invoke&, const AppFamilyParts& parts) -> Result<json> {
         return parts.bundle_type ? json(std::string(config::BundleTypeName(*parts.bundle_type))) : json(nullptr);
       }},
      {"register_listener",
       [](const Invoke& invoke, const AppFamilyParts& parts) -> Result<json> {
         ORVANE_ASSIGN_OR_RETURN(std::string event, bridge::ReadArgument(invoke, "event", json_fields::ReadString));
         ORVANE_ASSIGN_OR_RETURN(std::uint32_t channel,
                                 bridge::ReadArgument(invoke, "handler", bridge::ParseChannelValue));
         parts.listeners->Register(invoke.webview.label, event, channel);
         return json(nullptr);
       }},
      {"remove_listener",
       [](const Invoke& invoke, const AppFamilyParts& parts) -> Result<json> {
         ORVANE_ASSIGN_OR_RETURN(std::string event, bridge::ReadArgument(invoke, "event", json_fields::ReadString));
         ORVANE_ASSIGN_OR_RETURN(std::uint32_t channel,
                                 bridge::ReadArgument(invoke, "channelId", json_fields::ReadU32));
         parts.listeners->Remove(invoke.webview.label, event, channel);
         return json(nullptr);
       }},
      // Showing and hiding the whole application, and the dock, belong to other
      // systems; on this one they change nothing.
      {"app_show", NoChange},
      {"app_hide", NoChange},
      {"default_window_icon",
       [](const Invoke& invoke, const AppFamilyParts& parts) -> Result<json> {
         if (!parts.icon.rgba || parts.icon.width <= 0 || parts.icon.height <= 0) return json(nullptr);
         const std::size_t bytes = static_cast<std::size_t>(parts.icon.width) * parts.icon.height * 4;
         auto image = std::make_shared<Image>(std::vector<std::uint8_t>(parts.icon.rgba, parts.icon.rgba + bytes),
                                              parts.icon.width, parts.icon.height);
         return json(parts.resources->Webview(invoke.webview.label)->Add(std::move(image)));
       }},
      {"set_app_theme",
       [](const Invoke& invoke, const AppFamilyParts& parts) -> Result<json> {
         ORVANE_ASSIGN_OR_RETURN(std::optional<config::Theme> theme,
                                 bridge::ReadOptionalArgument(
                                     invoke, "theme", +[](const json& v) -> Result<config::Theme> {
                                       ORVANE_ASSIGN_OR_RETURN(std::optional<config::Theme> t, ReadThemeValue(v));
                                       return t.value_or(config::Theme::kLight);
                                     }));
         if (parts.set_theme) ORVANE_RETURN_IF_ERROR(parts.set_theme(theme));
         return json(nullptr);
       }},
      // The web view keeps one profile per folder; there are no separate data stores.
      {"fetch_data_store_identifiers",
       [](const Invoke&, const AppFamilyParts&) -> Result<json> { return json::array(); }},
      {"remove_data_store",
       [](const Invoke& invoke, const AppFamilyParts&) -> Result<json> {
         if (auto uuid = bridge::ReadArgument(invoke, "uuid", ReadUuid); !uuid.ok()) return uuid.error();
         return json(nullptr);
       }},
      {"set_dock_visibility",
       [](const Invoke& invoke, const AppFamilyParts&) -> Result<json> {
         if (auto visible = bridge::ReadArgument(invoke, "visible", json_fields::ReadBool); !visible.ok())
           return visible.error();
         return json(nullptr);
       }},
  });
  return *table;
}

}  // namespace

void AppListeners::Register(const std::string& webview, const std::string& event, std::uint32_t channel) {
  std::lock_guard lock(mutex_);
  records_.emplace(webview, event, channel);
}

// All three values have to match, so other channels listening to the same event in the same
// webview keep their records.
void AppListeners::Remove(const std::string& webview, const std::string& event, std::uint32_t channel) {
  std::lock_guard lock(mutex_);
  records_.erase({webview, event, channel});
}

// The answer holds for the moment of the lookup; another thread may change the records as soon as
// the lock is released.
bool AppListeners::Has(const std::string& webview, const std::string& event, std::uint32_t channel) const {
  std::lock_guard lock(mutex_);
  return records_.contains({webview, event, channel});
}

std::size_t AppListeners::size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

const std::vector<std::string>& AppCommands() {
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

bridge::CommandModule AppFamily(AppFamilyParts parts) {
  bridge::CommandModule family;
  family.name = "app";
  family.commands = AppCommands();
  family.handler = bridge::CommandListHandler(family.commands, [parts = std::move(parts)](bridge::Invoke& invoke) {
    const AppCommand* run = Commands().Find(invoke.command);
    if (!run) return Result<json>(Error("unknown app command " + invoke.command));
    return (*run)(invoke, parts);
  });
  return family;
}

}  // namespace orvane::families
