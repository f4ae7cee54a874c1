/*
 * Turns menu objects into the entry trees the backend shows and routes activations back to the
 * objects. The backend receives a copy made by Render, so a later change to an object appears only
 * once Changed has sent the bar again. Callbacks in the entries lead through weak references to
 * Activate, which acts on the live object rather than on the copy. ShowBar looks its menu up
 * through ShownMenu, so the stored menus must be updated before it runs.
 */
#include "families/menu/menu_system.h"

#include <nlohmann/json.hpp>

namespace orvane::families::menu {

std::shared_ptr<MenuSystem> MenuSystem::Create(std::shared_ptr<MenuBackend> backend, Hooks hooks) {
  // The constructor is private, so make_shared cannot reach it; shared ownership is required
  // because RenderItems calls weak_from_this.
  return std::shared_ptr<MenuSystem>(new MenuSystem(std::move(backend), std::move(hooks)));
}

std::string MenuSystem::NewId() { return "__bridge_menu_item_" + std::to_string(next_id_++) + "__"; }

std::shared_ptr<MenuNode> MenuSystem::ShownMenu(const std::string& label) const {
  auto it = window_menus_.find(label);
  // A stored null counts as the window's own choice: it is returned as it is, the bar is cleared,
  // and the application menu does not step in.
  if (it != window_menus_.end()) return it->second;
  return app_menu_;
}

void MenuSystem::ShowBar(const std::string& label) {
  std::shared_ptr<MenuNode> menu = ShownMenu(label);
  if (menu) {
    backend_->ShowWindowMenu(label, Render(*menu));
  } else {
    backend_->ShowWindowMenu(label, std::nullopt);
  }
}

Result<std::shared_ptr<MenuNode>> MenuSystem::SetWindowMenu(const std::string& label, std::shared_ptr<MenuNode> menu) {
  if (!backend_->HasWindow(label)) return Error("window not found");
  // Read before the assignment, which would otherwise make the new menu its own predecessor.
  std::shared_ptr<MenuNode> previous = ShownMenu(label);
  window_menus_[label] = std::move(menu);
  ShowBar(label);
  return previous;
}

std::shared_ptr<MenuNode> MenuSystem::SetAppMenu(std::shared_ptr<MenuNode> menu) {
  std::shared_ptr<MenuNode> previous = std::move(app_menu_);
  app_menu_ = std::move(menu);
  for (const std::string& label : backend_->WindowLabels()) {
    if (!window_menus_.contains(label)) ShowBar(label);
  }
  return previous;
}

Status MenuSystem::Popup(const MenuNode& menu, const std::string& label, const std::optional<PopupPosition>& at) {
  if (!backend_->HasWindow(label)) return Error("window not found");
  return backend_->Popup(label, Render(menu), at);
}

void MenuSystem::Changed(const MenuNode& node) {
  for (const std::string& label : backend_->WindowLabels()) {
    std::shared_ptr<MenuNode> menu = ShownMenu(label);
    if (menu && menu->Contains(node)) ShowBar(label);
  }
}

MenuView MenuSystem::Render(const MenuNode& container) {
  MenuView view;
  // One budget is shared by the whole tree. With 3 left, a submenu of five items uses one for
  // itself and two for its first items, and its later siblings are dropped.
  int budget = kMaxShownEntries;
  RenderItems(container, view, budget);
  return view;
}

void MenuSystem::RenderItems(const MenuNode& container, MenuView& out, int& budget) {
  // Weak, because the system owns the backend, which may keep these callbacks; a strong reference
  // could close an ownership cycle.
  std::weak_ptr<MenuSystem> weak_system = weak_from_this();
  for (const auto& node : container.items()) {
    if (budget <= 0) return;
    --budget;
    MenuEntryView entry;
    entry.kind = node->kind();
    entry.text = node->text;
    entry.enabled = node->enabled;
    entry.checked = node->checked;
    entry.icon = node->icon;
    if (node->kind() == MenuKind::kPredefined) {
      entry.predefined = node->predefined.kind;
      if (auto shown = PredefinedShownAccelerator(entry.predefined)) {
        entry.accelerator_text = AcceleratorDisplayText(*shown);
      }
    } else if (node->accelerator) {
      entry.accelerator = node->accelerator;
      entry.accelerator_text = AcceleratorDisplayText(*node->accelerator);
    }
    if (node->kind() == MenuKind::kSubmenu) {
      RenderItems(*node, entry.items, budget);
    } else if (!(node->kind() == MenuKind::kPredefined && entry.predefined == PredefinedKind::kSeparator)) {
      std::weak_ptr<MenuNode> weak_node = node;
      entry.activate = [weak_system, weak_node](const std::string& window_label) {
        if (auto system = weak_system.lock()) system->Activate(weak_node, window_label);
      };
    }
    out.push_back(std::move(entry));
  }
}

void MenuSystem::Activate(const std::weak_ptr<MenuNode>& weak_node, const std::string& window_label) {
  std::shared_ptr<MenuNode> node = weak_node.lock();
  if (!node) return;
  if (node->kind() == MenuKind::kPredefined) {
    switch (node->predefined.kind) {
      case PredefinedKind::kAbout: {
        AboutMessage message = ComposeAboutMessage(node->predefined.about);
        backend_->ShowMessage(window_label, message.title, message.text);
        return;
      }
      case PredefinedKind::kQuit:
        if (hooks_.request_exit) hooks_.request_exit();
        return;
      default:
        backend_->RunPredefined(node->predefined.kind, window_label);
        return;
    }
  }
  // Flipped before the redraw and the send, so the bar has been given the new mark by the time the
  // id goes out.
  if (node->kind() == MenuKind::kCheck) {
    node->checked = !node->checked;
    Changed(*node);
  }
  // A page that is gone cannot be told; nothing else to do then.
  if (node->handler) (void)node->handler->Send(nlohmann::json(node->id()));
}

}  // namespace orvane::families::menu
