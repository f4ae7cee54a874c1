#pragma once
// The menus of one application as the user sees them: which menu each window
// shows as its menu bar (its own, else the application menu), pop-up menus,
// and what happens when the user activates an entry.
//
// A window's bar is shown again whenever an object inside its menu changes, so
// the bar always matches the objects. Activating an item sends its id through
// the item's channel; a check item first flips its check mark; predefined
// items run their own action instead (About shows the about message, Quit ends
// the application, the rest are window commands of the backend).
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "families/menu/menu_backend.h"
#include "families/menu/menu_node.h"
#include "support/result.h"

namespace orvane::families::menu {

// At most this many entries of one menu are shown; a menu that repeats shared
// submenus over many levels is cut off there instead of growing without bound.
inline constexpr int kMaxShownEntries = 10000;

class MenuSystem : public std::enable_shared_from_this<MenuSystem> {
 public:
  struct Hooks {
    std::function<void()> request_exit;  // the Quit item
  };

  static std::shared_ptr<MenuSystem> Create(std::shared_ptr<MenuBackend> backend, Hooks hooks);

  MenuBackend& backend() { return *backend_; }

  // An id for an object created without one.
  std::string NewId();

  // Makes `menu` the menu bar of window `label` and returns the menu the
  // window showed before (its own or the application menu), or null.
  // "window not found" for an unknown label.
  Result<std::shared_ptr<MenuNode>> SetWindowMenu(const std::string& label, std::shared_ptr<MenuNode> menu);

  // Makes `menu` the application menu, shown by every window without a menu of
  // its own, and returns the previous application menu, or null.
  std::shared_ptr<MenuNode> SetAppMenu(std::shared_ptr<MenuNode> menu);

  // Shows `menu` (a menu or submenu) as a context menu over window `label`.
  Status Popup(const MenuNode& menu, const std::string& label, const std::optional<PopupPosition>& at);

  // Shows a change of `node` in every menu bar that holds it.
  void Changed(const MenuNode& node);

  // What the backend is given for `container`'s items.
  MenuView Render(const MenuNode& container);

 private:
  MenuSystem(std::shared_ptr<MenuBackend> backend, Hooks hooks)
      : backend_(std::move(backend)), hooks_(std::move(hooks)) {}

  std::shared_ptr<MenuNode> ShownMenu(const std::string& label) const;
  void ShowBar(const std::string& label);
  void RenderItems(const MenuNode& container, MenuView& out, int& budget);
  void Activate(const std::weak_ptr<MenuNode>& weak_node, const std::string& window_label);

  std::shared_ptr<MenuBackend> backend_;
  Hooks hooks_;
  std::uint64_t next_id_ = 1;
  std::map<std::string, std::shared_ptr<MenuNode>> window_menus_;  // the windows' own menus
  std::shared_ptr<MenuNode> app_menu_;
};

}  // namespace orvane::families::menu
