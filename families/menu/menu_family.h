#pragma once
// The `menu` command family: native menus that pages build, held in the
// calling web view's resource table. Objects are named by [rid, kind] and come
// back as [rid, id] (new objects) or [rid, id, kind] (objects handed out again,
// each time under a fresh rid of the calling web view's table).
//
//   new                  kind, options?, handler (channel)     -> [rid, id]
//   append, prepend      rid, kind, items                      -> null
//   insert               rid, kind, items, position            -> null
//   remove               rid, kind, item ([rid, kind])         -> null
//   remove_at            rid, kind, position                   -> [rid, id, kind] or null
//   items                rid, kind                             -> [[rid, id, kind], ...]
//   get                  rid, kind, id                         -> [rid, id, kind] or null
//   popup                rid, kind, window?, at?               -> null
//   create_default       -                                     -> [rid, id]
//   set_as_app_menu      rid                                   -> previous [rid, id] or null
//   set_as_window_menu   rid, window?                          -> previous [rid, id] or null
//   text / set_text      rid, kind (, text)                    -> text / null
//   is_enabled / set_enabled          rid, kind (, enabled)    -> boolean / null
//   set_accelerator      rid, kind, accelerator (text or null) -> null
//   is_checked / set_checked          rid (, checked)          -> boolean / null
//   set_icon             rid, kind, icon (image or null)       -> null
//   set_as_windows_menu_for_nsapp, set_as_help_menu_for_nsapp: rid -> null, no effect here
//
// A rid that names no object, an object of another kind than `kind`, or a kind
// the command does not apply to (the text of a `Menu`, the check mark of a plain
// item) fails with "The resource id <rid> is invalid.". Menu objects are made
// and changed on the main thread: a command that arrives on another thread is
// posted to the event loop ("failed to receive message" once the loop is gone).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "bridge/transport/channel.h"
#include "families/menu/menu_backend.h"
#include "host/resource_table.h"
#include "platform/event_loop.h"

namespace orvane::families::menu {

struct MenuFamilyParts {
  std::shared_ptr<host::ResourceTables> tables;
  bridge::ChannelRoute route;
  std::shared_ptr<MenuBackend> backend;
  platform::EventLoop* loop = nullptr;  // outlives the family
  std::string package_name;             // the default menu's About item
  std::string package_version;
  std::function<void()> request_exit;  // the Quit item
};

// The command names the family answers.
const std::vector<std::string>& MenuCommandNames();

bridge::CommandModule MenuFamily(MenuFamilyParts parts);

}  // namespace orvane::families::menu
