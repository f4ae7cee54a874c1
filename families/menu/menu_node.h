#pragma once
// One menu object of the six kinds, as pages build it: a menu (the root of a
// menu bar or a context menu), a submenu, or an item (plain, check, icon,
// predefined). Held by resource tables and by the menus that contain it; the
// same object may sit in several menus, even twice in one.
//
// Containment is kept acyclic and shallow: an object never contains itself,
// a `Menu` is never an item, and no chain of menus is deeper than
// kMaxMenuLevels, so walking a tree never runs deep.
//
// Main thread only, except that the last reference may go on another thread
// (the pre-exit clean-up); destruction touches no other object.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bridge/transport/channel.h"
#include "families/image/image.h"
#include "families/menu/accelerator.h"
#include "families/menu/menu_kind.h"
#include "families/menu/predefined.h"
#include "host/resource_table.h"
#include "support/result.h"

namespace orvane::families::menu {

// Levels from a root menu down to its deepest item, both counted.
inline constexpr int kMaxMenuLevels = 32;

inline constexpr char kNotAChildText[] = "menu error: This menu item is not a child of this `Menu` or `Submenu`";

class MenuNode : public host::Resource, public std::enable_shared_from_this<MenuNode> {
 public:
  // Always held by a shared_ptr (containment refers back to containers).
  static std::shared_ptr<MenuNode> Create(MenuKind kind, std::string id);

  MenuKind kind() const { return kind_; }
  const std::string& id() const { return id_; }

  // What the object shows; the members a kind does not use stay unused.
  std::string text;
  bool enabled = true;
  bool checked = false;                    // kCheck
  std::optional<Accelerator> accelerator;  // kMenuItem, kCheck, kIcon
  std::shared_ptr<const Image> icon;       // kIcon, kSubmenu
  PredefinedItem predefined;               // kPredefined
  std::optional<bridge::Channel> handler;  // receives the id on activation

  // The items of a menu or submenu, in order.
  const std::vector<std::shared_ptr<MenuNode>>& items() const { return items_; }

  // Whether `items` may be inserted here: this is a menu or submenu, none is a
  // `Menu`, none contains this, and the result stays within kMaxMenuLevels.
  Status CanInsert(const std::vector<std::shared_ptr<MenuNode>>& items) const;
  // Inserts `items` at `position` (at most the item count) after CanInsert.
  Status Insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items);
  // Removes the first occurrence of `item`; kNotAChildText when it is not an item here.
  Status Remove(const MenuNode& item);
  // Removes and returns the item at `position`; null past the end.
  std::shared_ptr<MenuNode> RemoveAt(std::size_t position);

  // An item with `id`: this menu's own items first, then, submenu by submenu,
  // the items below them; null when there is none.
  std::shared_ptr<MenuNode> FindById(std::string_view id) const;
  // Whether `node` is this object or lies anywhere below it.
  bool Contains(const MenuNode& node) const;

 private:
  MenuNode(MenuKind kind, std::string id) : kind_(kind), id_(std::move(id)) {}

  // Levels from this object down to its deepest item (an item: 1).
  int Height(std::unordered_map<const MenuNode*, int>& seen) const;
  // Levels from the highest menu holding this object down to it (a root: 1).
  int Depth(std::unordered_map<const MenuNode*, int>& seen) const;
  bool Reaches(const MenuNode& node, std::unordered_set<const MenuNode*>& seen) const;
  std::shared_ptr<MenuNode> Find(std::string_view id, std::unordered_set<const MenuNode*>& seen) const;
  void Unlink(const MenuNode& container);

  const MenuKind kind_;
  const std::string id_;
  std::vector<std::shared_ptr<MenuNode>> items_;
  // The menus holding this object, once per occurrence; expired ones are skipped.
  std::vector<std::weak_ptr<MenuNode>> containers_;
};

}  // namespace orvane::families::menu
