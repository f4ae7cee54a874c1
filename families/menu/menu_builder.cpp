/*
 * Makes MenuNode trees from decoded options and also assembles the default menu. BuildObject and
 * ResolveEntries call each other: a container resolves its entries first, and each nested payload
 * among them is built by BuildObject in turn, so children exist before their parent. Pairs yield
 * the node already in the resource table, while payloads yield new nodes. New nodes are returned
 * to the caller without being added to the table.
 */
#include "families/menu/menu_builder.h"

namespace orvane::families::menu {

Result<std::shared_ptr<MenuNode>> LookUpObject(const host::ResourceTable& table, host::ResourceId rid, MenuKind kind) {
  ORVANE_ASSIGN_OR_RETURN(std::shared_ptr<MenuNode> node, table.Get<MenuNode>(rid));
  if (node->kind() != kind) return Error(host::InvalidResourceIdText(rid));
  return node;
}

Result<std::shared_ptr<const Image>> IconFromArgument(const nlohmann::json& argument, const BuildEnvironment& env) {
  ORVANE_ASSIGN_OR_RETURN(std::shared_ptr<const Image> image, ResolveImageArgument(argument, env.table));
  // The order matters: CheckIcon expects an image whose byte count already matches its size, which
  // CheckIconPixels has to establish first.
  ORVANE_RETURN_IF_ERROR(CheckIconPixels(*image));
  ORVANE_RETURN_IF_ERROR(env.backend.CheckIcon(*image));
  return image;
}

Result<std::shared_ptr<MenuNode>> BuildObject(const ItemOptions& fields, std::optional<bridge::Channel> handler,
                                              const BuildEnvironment& env) {
  const MenuKind kind = fields.kind;
  // Parts that can fail come first, before any object exists.
  std::optional<Accelerator> accelerator;
  // Options that do not apply to the kind are skipped rather than refused, so a malformed
  // accelerator on a submenu is not even parsed and raises no error.
  if (fields.accelerator && (kind == MenuKind::kMenuItem || kind == MenuKind::kCheck || kind == MenuKind::kIcon)) {
    ORVANE_ASSIGN_OR_RETURN(accelerator, ParseAccelerator(*fields.accelerator));
  }
  std::shared_ptr<const Image> icon;
  if (fields.icon && (kind == MenuKind::kIcon || kind == MenuKind::kSubmenu)) {
    ORVANE_ASSIGN_OR_RETURN(icon, IconFromArgument(*fields.icon, env));
  }
  PredefinedItem predefined;
  if (kind == MenuKind::kPredefined && fields.item) {
    predefined = fields.item->item;
    if (fields.item->about_icon) {
      ORVANE_ASSIGN_OR_RETURN(predefined.about.icon, IconFromArgument(*fields.item->about_icon, env));
    }
  }
  std::vector<std::shared_ptr<MenuNode>> items;
  if (IsContainer(kind)) {
    ORVANE_ASSIGN_OR_RETURN(items, ResolveEntries(fields.items, env));
  }

  // An id is generated only when none was given. Nested payloads have been built by now, so their
  // generated ids were requested before this one.
  auto node = MenuNode::Create(kind, fields.id ? *fields.id : env.new_id());
  if (kind == MenuKind::kPredefined) {
    node->predefined = std::move(predefined);
    // An absent text falls back to the default of the predefined kind, but a text that is given is
    // kept even if empty.
    node->text = fields.text ? *fields.text : std::string(PredefinedDefaultText(node->predefined.kind));
  } else if (kind != MenuKind::kMenu) {
    node->text = fields.text.value_or("");
  }
  // Predefined items and menus keep the node's initial enabled state; an `enabled` option given
  // for them has no effect.
  if (kind != MenuKind::kMenu && kind != MenuKind::kPredefined) node->enabled = fields.enabled.value_or(true);
  if (kind == MenuKind::kCheck) node->checked = fields.checked.value_or(false);
  node->accelerator = accelerator;
  node->icon = std::move(icon);
  // Insert may still refuse the children. The new node is in no resource table yet, so the page
  // never receives an id for it.
  if (IsContainer(kind)) ORVANE_RETURN_IF_ERROR(node->Insert(0, items));
  node->handler = std::move(handler);
  return node;
}

Result<std::vector<std::shared_ptr<MenuNode>>> ResolveEntries(const std::vector<ItemEntry>& entries,
                                                              const BuildEnvironment& env) {
  std::vector<std::shared_ptr<MenuNode>> nodes;
  nodes.reserve(entries.size());
  for (const ItemEntry& entry : entries) {
    // The existing node itself goes into the list, not a copy, so later changes made through its
    // rid also show in the new parent.
    if (entry.existing) {
      ORVANE_ASSIGN_OR_RETURN(auto node, LookUpObject(env.table, entry.existing->rid, entry.existing->kind));
      nodes.push_back(std::move(node));
      continue;
    }
    std::optional<bridge::Channel> handler;
    // ReadEntries fills exactly one of `existing` and `payload`, which is why `payload` is
    // dereferenced without a test.
    if (entry.payload->handler) handler.emplace(*entry.payload->handler, env.webview_label, env.route);
    ORVANE_ASSIGN_OR_RETURN(auto node, BuildObject(*entry.payload, std::move(handler), env));
    nodes.push_back(std::move(node));
  }
  return nodes;
}

namespace {

std::shared_ptr<MenuNode> Predefined(PredefinedKind kind, const std::function<std::string()>& new_id) {
  auto node = MenuNode::Create(MenuKind::kPredefined, new_id());
  node->predefined.kind = kind;
  node->text = std::string(PredefinedDefaultText(kind));
  return node;
}

std::shared_ptr<MenuNode> Submenu(std::string text, std::string id,
                                  const std::vector<std::shared_ptr<MenuNode>>& items) {
  auto node = MenuNode::Create(MenuKind::kSubmenu, std::move(id));
  node->text = std::move(text);
  (void)node->Insert(0, items);  // fresh leaf items: always accepted
  return node;
}

}  // namespace

// Each entry is a separate node, even where a kind occurs twice, as close-window does under "File"
// and "Window". Generated ids may be requested in any order within one Submenu call, since C++
// leaves argument evaluation order open, so nothing should depend on their sequence. "Window" and
// "Help" have fixed ids, which let code find them and which repeat in every default menu.
std::shared_ptr<MenuNode> BuildDefaultMenu(const std::string& package_name, const std::string& package_version,
                                           const std::function<std::string()>& new_id) {
  auto item = [&](PredefinedKind kind) { return Predefined(kind, new_id); };
  using K = PredefinedKind;
  auto about = item(K::kAbout);
  about->predefined.about.name = package_name;
  about->predefined.about.version = package_version;

  auto menu = MenuNode::Create(MenuKind::kMenu, new_id());
  (void)menu->Insert(0,
                     {
                         Submenu("File", new_id(), {item(K::kCloseWindow), item(K::kSeparator), item(K::kQuit)}),
                         Submenu("Edit", new_id(),
                                 {item(K::kUndo), item(K::kRedo), item(K::kSeparator), item(K::kCut), item(K::kCopy),
                                  item(K::kPaste), item(K::kSeparator), item(K::kSelectAll)}),
                         Submenu("Window", kDefaultWindowMenuId,
                                 {item(K::kMinimize), item(K::kMaximize), item(K::kSeparator), item(K::kCloseWindow)}),
                         Submenu("Help", kDefaultHelpMenuId, {about}),
                     });
  return menu;
}

}  // namespace orvane::families::menu
