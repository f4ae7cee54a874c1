#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::testing {

void FakeMenuBackend::ShowWindowMenu(const std::string& label, const std::optional<families::menu::MenuView>& menu) {
  ++bar_updates;
  if (!windows.contains(label)) return;
  if (menu) {
    bars[label] = *menu;
  } else {
    bars.erase(label);
  }
}

Status FakeMenuBackend::Popup(const std::string& label, const families::menu::MenuView& menu,
                              const std::optional<families::menu::PopupPosition>& at) {
  if (!windows.contains(label)) return Error("window not found");
  popups.push_back(PopupCall{label, menu, at});
  return Ok();
}

Status FakeMenuBackend::CheckIcon(const families::Image&) {
  if (!icon_error.empty()) return Error(icon_error);
  return Ok();
}

void FakeMenuBackend::RunPredefined(families::menu::PredefinedKind kind, const std::string& window_label) {
  predefined.emplace_back(kind, window_label);
}

void FakeMenuBackend::ShowMessage(const std::string& window_label, const std::string& title, const std::string& text) {
  messages.push_back(Message{window_label, title, text});
}

const families::menu::MenuEntryView* FakeMenuBackend::BarEntry(const std::string& label,
                                                               std::vector<std::size_t> path) const {
  auto it = bars.find(label);
  if (it == bars.end() || path.empty()) return nullptr;
  const families::menu::MenuView* level = &it->second;
  const families::menu::MenuEntryView* entry = nullptr;
  for (std::size_t index : path) {
    if (index >= level->size()) return nullptr;
    entry = &(*level)[index];
    level = &entry->items;
  }
  return entry;
}

}  // namespace orvane::testing
