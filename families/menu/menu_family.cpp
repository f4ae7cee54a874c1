#include "families/menu/menu_family.h"

#include <algorithm>
#include <initializer_list>

#include "bridge/command_args.h"
#include "bridge/command_table.h"
#include "bridge/invoke.h"
#include "families/menu/menu_arguments.h"
#include "families/menu/menu_builder.h"
#include "families/menu/menu_system.h"
#include "support/json_fields.h"

namespace orvane::families::menu {
namespace {

using json_fields::ReadBool;
using json_fields::ReadString;
using json_fields::ReadU32;
using nlohmann::json;

constexpr std::initializer_list<MenuKind> kContainers = {MenuKind::kMenu, MenuKind::kSubmenu};
// Plain menus are left out because BuildObject gives them no text.
constexpr std::initializer_list<MenuKind> kTexts = {MenuKind::kMenuItem, MenuKind::kCheck, MenuKind::kIcon,
                                                    MenuKind::kSubmenu, MenuKind::kPredefined};
// Predefined items have a text but no switchable state, matching BuildObject, which ignores
// `enabled` for them.
constexpr std::initializer_list<MenuKind> kSwitchables = {MenuKind::kMenuItem, MenuKind::kCheck, MenuKind::kIcon,
                                                          MenuKind::kSubmenu};
// Must agree with the kinds for which BuildObject parses an accelerator, or `new` and
// `set_accelerator` would accept different objects. The same holds for kIcons and the icon test
// there.
constexpr std::initializer_list<MenuKind> kShortcuts = {MenuKind::kMenuItem, MenuKind::kCheck, MenuKind::kIcon};
constexpr std::initializer_list<MenuKind> kIcons = {MenuKind::kIcon, MenuKind::kSubmenu};

// An object named by rid and kind, with the table it was found in.
struct Target {
  // Held as a shared pointer so the table outlives the command, and so nodes handed back land in
  // the table the target came from.
  std::shared_ptr<host::ResourceTable> table;
  std::shared_ptr<MenuNode> node;
};

class MenuCommands {
 public:
  // The system is created from parts_, not from the moved-from parameter. This relies on parts_
  // being declared before system_, since members are initialised in declaration order.
  explicit MenuCommands(MenuFamilyParts parts)
      : parts_(std::move(parts)), system_(MenuSystem::Create(parts_.backend, {parts_.request_exit})) {}

  // Runs the command by its entry of the family's table.
  Result<json> Run(const bridge::Invoke& invoke);

 private:
  friend const bridge::CommandTable<Result<json> (MenuCommands::*)(const bridge::Invoke&)>& Commands();

  std::shared_ptr<host::ResourceTable> TableOf(const bridge::Invoke& invoke) {
    return parts_.tables->Webview(invoke.webview.label);
  }

  // The result refers to `table` and the backend without owning them, so it must not outlive the
  // caller's shared pointer to the table. The id generator does own a share of the system.
  BuildEnvironment Environment(const bridge::Invoke& invoke, const host::ResourceTable& table) {
    return BuildEnvironment{table, parts_.route, invoke.webview.label, *parts_.backend,
                            [system = system_] { return system->NewId(); }};
  }

  // The object under the `rid` argument: it must have the kind the `kind`
  // argument names (or `fixed` when the command takes no kind), and that kind
  // must be one the command applies to.
  Result<Target> ReadTarget(const bridge::Invoke& invoke, std::initializer_list<MenuKind> applies_to,
                            std::optional<MenuKind> fixed = std::nullopt) {
    ORVANE_ASSIGN_OR_RETURN(host::ResourceId rid, bridge::ReadArgument(invoke, "rid", ReadU32));
    MenuKind kind;
    if (fixed) {
      kind = *fixed;
    } else {
      ORVANE_ASSIGN_OR_RETURN(kind, bridge::ReadArgument(invoke, "kind", ReadMenuKind));
    }
    Target target{TableOf(invoke), nullptr};
    ORVANE_ASSIGN_OR_RETURN(target.node, LookUpObject(*target.table, rid, kind));
    // A kind the command does not apply to gives the same error as an unknown rid: `set_icon` on a
    // check item with rid 7 reports resource id 7 as invalid, although the object exists.
    if (std::find(applies_to.begin(), applies_to.end(), kind) == applies_to.end()) {
      return Error(host::InvalidResourceIdText(rid));
    }
    return target;
  }

  // An object handed to the page again: [rid, id] or [rid, id, kind].
  static json Handout(host::ResourceTable& table, const std::shared_ptr<MenuNode>& node, bool with_kind) {
    // Each call adds the node to the table anew, so listing a menu with three entries makes three
    // Add calls. The table then shares ownership, which keeps a node usable after it leaves its
    // menu.
    json pair = json::array({table.Add(node), node->id()});
    if (with_kind) pair.push_back(std::string(MenuKindName(node->kind())));
    return pair;
  }

  Result<json> New(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(MenuKind kind, bridge::ReadArgument(invoke, "kind", ReadMenuKind));
    ORVANE_ASSIGN_OR_RETURN(std::optional<json> options,
                            bridge::ReadOptionalArgument(invoke, "options", bridge::AnyValue));
    ORVANE_ASSIGN_OR_RETURN(bridge::Channel handler, bridge::ChannelArgument(invoke, "handler", parts_.route));
    Result<ItemOptions> fields = ReadNewOptions(kind, options.value_or(json(nullptr)));
    if (!fields.ok()) return Error(bridge::InvalidArgsText("options", invoke.command, fields.message()));
    auto table = TableOf(invoke);
    ORVANE_ASSIGN_OR_RETURN(auto node, BuildObject(*fields, std::move(handler), Environment(invoke, *table)));
    return Handout(*table, node, false);
  }

  Result<json> Insert(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kContainers));
    ORVANE_ASSIGN_OR_RETURN(std::vector<ItemEntry> entries, bridge::ReadArgument(invoke, "items", ReadItemEntries));
    // One method serves three commands: with four items present, `append` inserts at 4, `prepend`
    // at 0, and `insert` replaces the 0 with its `position` argument.
    std::size_t position = invoke.command == "append" ? target.node->items().size() : 0;
    if (invoke.command == "insert") {
      ORVANE_ASSIGN_OR_RETURN(position, bridge::ReadArgument(invoke, "position", ReadIndex));
    }
    // All entries are resolved before the target is touched, so one bad entry in the list leaves
    // the menu as it was.
    ORVANE_ASSIGN_OR_RETURN(auto items, ResolveEntries(entries, Environment(invoke, *target.table)));
    ORVANE_RETURN_IF_ERROR(target.node->Insert(position, items));
    system_->Changed(*target.node);
    return json(nullptr);
  }

  Result<json> Remove(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kContainers));
    ORVANE_ASSIGN_OR_RETURN(ItemRef ref, bridge::ReadArgument(invoke, "item", ReadItemRef));
    // The item is looked up in the same table as its container, and its rid must carry the kind
    // the page claims.
    ORVANE_ASSIGN_OR_RETURN(auto item, LookUpObject(*target.table, ref.rid, ref.kind));
    ORVANE_RETURN_IF_ERROR(target.node->Remove(*item));
    system_->Changed(*target.node);
    return json(nullptr);
  }

  Result<json> RemoveAt(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kContainers));
    ORVANE_ASSIGN_OR_RETURN(std::size_t position, bridge::ReadArgument(invoke, "position", ReadIndex));
    std::shared_ptr<MenuNode> removed = target.node->RemoveAt(position);
    // No node came back, so nothing changed: the answer is null rather than an error, and no
    // refresh is requested.
    if (!removed) return json(nullptr);
    system_->Changed(*target.node);
    // The removed node is handed out with its kind, since the page named only a position and may
    // not know what stood there.
    return Handout(*target.table, removed, true);
  }

  Result<json> Items(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kContainers));
    json items = json::array();
    for (const auto& item : target.node->items()) items.push_back(Handout(*target.table, item, true));
    return items;
  }

  Result<json> Get(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kContainers));
    ORVANE_ASSIGN_OR_RETURN(std::string id, bridge::ReadArgument(invoke, "id", ReadString));
    std::shared_ptr<MenuNode> found = target.node->FindById(id);
    // An id that is not found is a normal outcome and answers null.
    if (!found) return json(nullptr);
    return Handout(*target.table, found, true);
  }

  // The `window` argument, or the calling web view's window.
  Result<std::string> WindowLabel(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(std::optional<std::string> window,
                            bridge::ReadOptionalArgument(invoke, "window", ReadString));
    return window ? *window : invoke.webview.window_label;
  }

  Result<json> Popup(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kContainers));
    ORVANE_ASSIGN_OR_RETURN(std::string label, WindowLabel(invoke));
    ORVANE_ASSIGN_OR_RETURN(std::optional<PopupPosition> at,
                            bridge::ReadOptionalArgument(invoke, "at", ReadPopupPosition));
    ORVANE_RETURN_IF_ERROR(system_->Popup(*target.node, label, at));
    return json(nullptr);
  }

  Result<json> CreateDefault(const bridge::Invoke& invoke) {
    // The menu is only created and handed out here; showing it takes a later `set_as_app_menu`,
    // `set_as_window_menu` or `popup`.
    auto menu =
        BuildDefaultMenu(parts_.package_name, parts_.package_version, [system = system_] { return system->NewId(); });
    return Handout(*TableOf(invoke), menu, false);
  }

  Result<json> SetAsAppMenu(const bridge::Invoke& invoke) {
    // The kind is fixed, so no `kind` argument is read, and a rid that names a submenu is refused
    // by the lookup.
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, {MenuKind::kMenu}, MenuKind::kMenu));
    std::shared_ptr<MenuNode> previous = system_->SetAppMenu(target.node);
    if (!previous) return json(nullptr);
    // The replaced menu goes into the caller's table, whichever web view had set it, so the page
    // can restore it later.
    return Handout(*target.table, previous, false);
  }

  Result<json> SetAsWindowMenu(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, {MenuKind::kMenu}, MenuKind::kMenu));
    ORVANE_ASSIGN_OR_RETURN(std::string label, WindowLabel(invoke));
    // Unlike SetAppMenu, this call can fail, and its error goes to the page in place of the
    // previous menu.
    ORVANE_ASSIGN_OR_RETURN(std::shared_ptr<MenuNode> previous, system_->SetWindowMenu(label, target.node));
    if (!previous) return json(nullptr);
    return Handout(*target.table, previous, false);
  }

  Result<json> Text(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kTexts));
    return json(target.node->text);
  }

  Result<json> SetText(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kTexts));
    // The text is stored as received. Changed must follow the assignment, because the backend
    // shows descriptions made from the nodes and does not read them itself.
    ORVANE_ASSIGN_OR_RETURN(target.node->text, bridge::ReadArgument(invoke, "text", ReadString));
    system_->Changed(*target.node);
    return json(nullptr);
  }

  Result<json> IsEnabled(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kSwitchables));
    // Reports the node's own flag; whether a submenu above it is disabled plays no part.
    return json(target.node->enabled);
  }

  Result<json> SetEnabled(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kSwitchables));
    ORVANE_ASSIGN_OR_RETURN(target.node->enabled, bridge::ReadArgument(invoke, "enabled", ReadBool));
    system_->Changed(*target.node);
    return json(nullptr);
  }

  Result<json> SetAccelerator(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kShortcuts));
    // The argument must be present; null removes the accelerator.
    ORVANE_ASSIGN_OR_RETURN(std::optional<std::string> text,
                            bridge::ReadArgument(invoke, "accelerator", json_fields::ReadOptionalString));
    std::optional<Accelerator> accelerator;
    if (text) {
      ORVANE_ASSIGN_OR_RETURN(accelerator, ParseAccelerator(*text));
    }
    target.node->accelerator = accelerator;
    system_->Changed(*target.node);
    return json(nullptr);
  }

  Result<json> IsChecked(const bridge::Invoke& invoke) {
    // Only check items have this state, so the command takes no `kind` argument.
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, {MenuKind::kCheck}, MenuKind::kCheck));
    return json(target.node->checked);
  }

  Result<json> SetChecked(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, {MenuKind::kCheck}, MenuKind::kCheck));
    ORVANE_ASSIGN_OR_RETURN(target.node->checked, bridge::ReadArgument(invoke, "checked", ReadBool));
    // The flag is set from the page here, not toggled, so repeating the same call leaves the same
    // state.
    system_->Changed(*target.node);
    return json(nullptr);
  }

  Result<json> SetIcon(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(Target target, ReadTarget(invoke, kIcons));
    ORVANE_ASSIGN_OR_RETURN(json value, bridge::ReadArgument(invoke, "icon", bridge::AnyValue));
    std::shared_ptr<const Image> icon;
    if (!value.is_null()) {
      ORVANE_ASSIGN_OR_RETURN(icon, IconFromArgument(value, Environment(invoke, *target.table)));
    }
    target.node->icon = std::move(icon);
    system_->Changed(*target.node);
    return json(nullptr);
  }

  // A macOS notion with no effect on this system; the rid is still decoded.
  Result<json> NoEffect(const bridge::Invoke& invoke) {
    ORVANE_ASSIGN_OR_RETURN(host::ResourceId rid, bridge::ReadArgument(invoke, "rid", ReadU32));
    (void)rid;
    return json(nullptr);
  }

  MenuFamilyParts parts_;
  std::shared_ptr<MenuSystem> system_;
};

using MenuCommand = Result<json> (MenuCommands::*)(const bridge::Invoke&);

// Every command of the family, once.
const bridge::CommandTable<MenuCommand>& Commands() {
  static const auto* table = new bridge::CommandTable<MenuCommand>({
      {"new", &MenuCommands::New},
      {"append", &MenuCommands::Insert},
      {"prepend", &MenuCommands::Insert},
      {"insert", &MenuCommands::Insert},
      {"remove", &MenuCommands::Remove},
      {"remove_at", &MenuCommands::RemoveAt},
      {"items", &MenuCommands::Items},
      {"get", &MenuCommands::Get},
      {"popup", &MenuCommands::Popup},
      {"create_default", &MenuCommands::CreateDefault},
      {"set_as_app_menu", &MenuCommands::SetAsAppMenu},
      {"set_as_window_menu", &MenuCommands::SetAsWindowMenu},
      {"text", &MenuCommands::Text},
      {"set_text", &MenuCommands::SetText},
      {"is_enabled", &MenuCommands::IsEnabled},
      {"set_enabled", &MenuCommands::SetEnabled},
      {"set_accelerator", &MenuCommands::SetAccelerator},
      {"is_checked", &MenuCommands::IsChecked},
      {"set_checked", &MenuCommands::SetChecked},
      {"set_icon", &MenuCommands::SetIcon},
      {"set_as_windows_menu_for_nsapp", &MenuCommands::NoEffect},
      {"set_as_help_menu_for_nsapp", &MenuCommands::NoEffect},
  });
  return *table;
}

Result<json> MenuCommands::Run(const bridge::Invoke& invoke) {
  const MenuCommand* run = Commands().Find(invoke.command);
  if (!run) return Error("unknown menu command " + invoke.command);
  return (this->**run)(invoke);
}

}  // namespace

const std::vector<std::string>& MenuCommandNames() {
  static const auto* names = new std::vector<std::string>(Commands().Names());
  return *names;
}

bridge::CommandModule MenuFamily(MenuFamilyParts parts) {
  bridge::CommandModule family;
  family.name = "menu";
  family.commands = MenuCommandNames();
  platform::EventLoop* loop = parts.loop;
  auto commands = std::make_shared<MenuCommands>(std::move(parts));
  family.handler = [commands, loop, names = family.commands](bridge::Invoke& invoke) {
    if (std::find(names.begin(), names.end(), invoke.command) == names.end()) return false;
    if (loop && !loop->OnMainThread()) {
      bridge::Invoke copy = invoke;
      if (!loop->Post([commands, copy] { bridge::Answer(copy, commands->Run(copy)); })) {
        invoke.responder.Reject("failed to receive message");
      }
      return true;
    }
    bridge::Answer(invoke, commands->Run(invoke));
    return true;
  };
  return family;
}

}  // namespace orvane::families::menu
