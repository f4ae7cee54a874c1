/*
 * Keeps the graph of menus and their items. Containers own their items, while items point back
 * weakly, so no ownership cycle forms. Insert changes both directions after CanInsert has ruled
 * out loops and excess depth; Remove and RemoveAt undo both through Unlink.
 */
#include "families/menu/menu_node.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvane::families::menu {

std::shared_ptr<MenuNode> MenuNode::Create(MenuKind kind, std::string id) {
  return std::shared_ptr<MenuNode>(new MenuNode(kind, std::move(id)));
}

// The walks below remember what they have seen: one object may be reached on
// many paths (a submenu held by two menus held by two menus ...), and each is
// visited once.

int MenuNode::Height(std::unordered_map<const MenuNode*, int>& seen) const {
  // The result is stored only after the recursion, so the walk relies on the graph having no
  // loops, which CanInsert ensures.
  if (auto it = seen.find(this); it != seen.end()) return it->second;
  int below = 0;
  for (const auto& item : items_) below = std::max(below, item->Height(seen));
  seen.emplace(this, below + 1);
  return below + 1;
}

// Levels from the topmost container down to this node, by the longest path; a node in no container
// has depth 1.
int MenuNode::Depth(std::unordered_map<const MenuNode*, int>& seen) const {
  if (auto it = seen.find(this); it != seen.end()) return it->second;
  int above = 0;
  for (const auto& weak : containers_) {
    if (auto container = weak.lock()) above = std::max(above, container->Depth(seen));
  }
  seen.emplace(this, above + 1);
  return above + 1;
}

bool MenuNode::Reaches(const MenuNode& node, std::unordered_set<const MenuNode*>& seen) const {
  if (this == &node) return true;
  if (!seen.insert(this).second) return false;
  return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item->Reaches(node, seen); });
}

bool MenuNode::Contains(const MenuNode& node) const {
  std::unordered_set<const MenuNode*> seen;
  return Reaches(node, seen);
}

Status MenuNode::CanInsert(const std::vector<std::shared_ptr<MenuNode>>& items) const {
  if (!IsContainer(kind_)) return Error(kNotAChildText);
  std::unordered_map<const MenuNode*, int> depths, heights;
  // Nothing changes during the check, so one depth and one memo of heights serve the whole batch.
  const int depth = Depth(depths);
  for (const auto& item : items) {
    if (item->kind() == MenuKind::kMenu) {
      return Error("menu error: a `Menu` cannot be an item of a `Menu` or `Submenu`");
    }
    // Also true when the item is this node itself.
    if (item->Contains(*this)) {
      return Error("menu error: a `Submenu` cannot be an item of itself or of one of its own items");
    }
    // A top menu (depth 1) taking a submenu that holds one item (height 2) makes 3 levels.
    if (depth + item->Height(heights) > kMaxMenuLevels) {
      return Error("menu error: menus nested deeper than " + std::to_string(kMaxMenuLevels) +
                   " levels are not supported");
    }
  }
  return Ok();
}

Status MenuNode::Insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items) {
  ORVANE_RETURN_IF_ERROR(CanInsert(items));
  // A position equal to the size appends.
  if (position > items_.size()) {
    return Error("menu error: position " + std::to_string(position) + " is past the end of the " +
                 std::to_string(items_.size()) + " items");
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  // One back link per insertion, so an item added twice has two.
  for (const auto& item : items) item->containers_.push_back(weak_from_this());
  return Ok();
}

void MenuNode::Unlink(const MenuNode& container) {
  std::erase_if(containers_, [](const auto& weak) { return weak.expired(); });
  // Drops a single link, as the container may hold the item more than once.
  auto it = std::find_if(containers_.begin(), containers_.end(),
                         [&](const auto& weak) { return weak.lock().get() == &container; });
  if (it != containers_.end()) containers_.erase(it);
}

Status MenuNode::Remove(const MenuNode& item) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& held) { return held.get() == &item; });
  if (it == items_.end()) return Error(kNotAChildText);
  // Keeps the node alive until it is unlinked, even if this was its last owner.
  std::shared_ptr<MenuNode> removed = std::move(*it);
  items_.erase(it);
  removed->Unlink(*this);
  return Ok();
}

std::shared_ptr<MenuNode> MenuNode::RemoveAt(std::size_t position) {
  if (position >= items_.size()) return nullptr;
  std::shared_ptr<MenuNode> removed = std::move(items_[position]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  removed->Unlink(*this);
  return removed;
}

// Direct items are compared before any of them is searched, so a nearer match wins within a
// branch. The starting node's own id is not compared.
std::shared_ptr<MenuNode> MenuNode::Find(std::string_view id, std::unordered_set<const MenuNode*>& seen) const {
  if (!seen.insert(this).second) return nullptr;
  for (const auto& item : items_) {
    if (item->id() == id) return item;
  }
  for (const auto& item : items_) {
    if (auto found = item->Find(id, seen)) return found;
  }
  return nullptr;
}

std::shared_ptr<MenuNode> MenuNode::FindById(std::string_view id) const {
  std::unordered_set<const MenuNode*> seen;
  return Find(id, seen);
}

}  // namespace orvane::families::menu
