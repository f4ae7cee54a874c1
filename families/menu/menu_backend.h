#pragma once
// The native side of menus: the toolkit's menu bars and pop-up menus. The core
// keeps the menu objects and hands the backend a plain description of what to
// show (a MenuView) whenever a window's menu bar must change or a menu pops up;
// the backend builds its own widgets from it. The GTK implementation lives in
// menu_gtk.cpp; tests use a recording fake.
//
// Every method is called on the main thread. Activation callbacks are run on
// the main thread too, after the toolkit has finished handling the click or
// key press, so they may replace the very menu that was used.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "families/image/image.h"
#include "families/menu/accelerator.h"
#include "families/menu/menu_kind.h"
#include "families/menu/predefined.h"
#include "support/result.h"

namespace orvane::families::menu {

// One entry of a shown menu.
struct MenuEntryView {
  MenuKind kind = MenuKind::kMenuItem;                     // never kMenu
  PredefinedKind predefined = PredefinedKind::kSeparator;  // kPredefined only
  std::string text;                                        // Windows notation: "&" before the mnemonic, "&&" for "&"
  bool enabled = true;
  bool checked = false;  // kCheck
  // A keyboard shortcut of the window while the entry is in its menu bar.
  std::optional<Accelerator> accelerator;
  std::string accelerator_text;       // shown beside the text; may be set without `accelerator`
  std::shared_ptr<const Image> icon;  // checked: width × height × 4 bytes, both at least 1
  std::vector<MenuEntryView> items;   // kSubmenu
  // Runs when the user activates the entry, with the label of the window the
  // menu was shown in; null when activation has no effect for the core.
  std::function<void(const std::string& window_label)> activate;
};

using MenuView = std::vector<MenuEntryView>;

// A pop-up position in the window's client area: logical or physical pixels.
struct PopupPosition {
  double x = 0;
  double y = 0;
  bool physical = false;
};

class MenuBackend {
 public:
  virtual ~MenuBackend() = default;

  virtual bool HasWindow(const std::string& label) = 0;
  // The labels of every window, in no particular order.
  virtual std::vector<std::string> WindowLabels() = 0;

  // Shows `menu` as the menu bar of the window, above its web view, replacing
  // the bar it showed; nullopt removes the bar. The accelerators of its entries
  // become keyboard shortcuts of the window. No effect for an unknown label.
  virtual void ShowWindowMenu(const std::string& label, const std::optional<MenuView>& menu) = 0;

  // Shows `menu` as a context menu over the window, at `at` or, without it, at
  // the cursor. Returns at once; the menu goes away by itself.
  virtual Status Popup(const std::string& label, const MenuView& menu, const std::optional<PopupPosition>& at) = 0;

  // Whether the toolkit can make an icon of `image`, whose byte count already
  // matches its size: "OS error when instantiating the icon: <reason>" otherwise.
  virtual Status CheckIcon(const Image& image) = 0;

  // The window commands of predefined items (clipboard and editing commands on
  // the focused widget, minimize, maximize, full screen, hide, close). Items
  // without an effect on this platform do nothing.
  virtual void RunPredefined(PredefinedKind kind, const std::string& window_label) = 0;

  // A message box with an OK button over the window; returns at once.
  virtual void ShowMessage(const std::string& window_label, const std::string& title, const std::string& text) = 0;
};

}  // namespace orvane::families::menu
