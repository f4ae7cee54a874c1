#pragma once
// A recording menu backend: what each window's menu bar shows, the pop-ups,
// the window commands and messages it was asked for. Windows exist by label.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "families/menu/menu_backend.h"

namespace orvane::testing {

class FakeMenuBackend : public families::menu::MenuBackend {
 public:
  struct PopupCall {
    std::string window;
    families::menu::MenuView menu;
    std::optional<families::menu::PopupPosition> at;
  };
  struct Message {
    std::string window, title, text;
  };

  std::set<std::string> windows = {"main"};
  std::map<std::string, families::menu::MenuView> bars;  // shown menu bars by window
  int bar_updates = 0;                                   // ShowWindowMenu calls
  std::vector<PopupCall> popups;
  std::vector<std::pair<families::menu::PredefinedKind, std::string>> predefined;  // kind, window
  std::vector<Message> messages;
  std::string icon_error;  // when set, CheckIcon fails with this text

  bool HasWindow(const std::string& label) override { return windows.contains(label); }
  std::vector<std::string> WindowLabels() override { return {windows.begin(), windows.end()}; }
  void ShowWindowMenu(const std::string& label, const std::optional<families::menu::MenuView>& menu) override;
  Status Popup(const std::string& label, const families::menu::MenuView& menu,
               const std::optional<families::menu::PopupPosition>& at) override;
  Status CheckIcon(const families::Image& image) override;
  void RunPredefined(families::menu::PredefinedKind kind, const std::string& window_label) override;
  void ShowMessage(const std::string& window_label, const std::string& title, const std::string& text) override;

  // The entry of window `label`'s bar at `path` (indexes through submenus), or null.
  const families::menu::MenuEntryView* BarEntry(const std::string& label, std::vector<std::size_t> path) const;
};

}  // namespace orvane::testing
