#pragma once
// Host objects that pages hold by number.
//
// A resource table maps a resource id (`rid`, an unsigned 32-bit number sent
// to pages as a JSON number) to a shared, type-erased object. Ids are drawn
// from the operating system's random generator and drawn again while taken,
// so a page cannot guess another object's id from its own. There is one table
// per web view, one per window and one for the application.
//
// Thread-safe: each table has its own mutex, held only for one insertion,
// lookup or removal, never while another table's is held and never while a
// resource's close action runs. Objects are reference-counted and stay usable
// after they leave the table.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/result.h"

namespace orvane::host {

using ResourceId = std::uint32_t;

class Resource {
 public:
  virtual ~Resource() = default;
  // Run when the resource is removed by `close`; the table drops its
  // reference either way. Most kinds have nothing more to do.
  virtual void Close() {}
};

// "The resource id <rid> is invalid."
std::string InvalidResourceIdText(ResourceId rid);

class ResourceTable {
 public:
  using IdSource = std::function<ResourceId()>;

  // Ids from the platform random generator.
  ResourceTable();
  // Ids from `ids`, for tests that need collisions.
  explicit ResourceTable(IdSource ids);

  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;

  // Stores `resource` under a fresh id and returns the id.
  ResourceId Add(std::shared_ptr<Resource> resource);

  // The resource under `rid` if it is a T; otherwise the bad-id error.
  template <class T>
  Result<std::shared_ptr<T>> Get(ResourceId rid) const {
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(Find(rid));
    if (!typed) return Error(InvalidResourceIdText(rid));
    return typed;
  }

  // Removes the resource under `rid` and runs its close action (after the
  // table's lock is released); the bad-id error when there is none.
  Status Close(ResourceId rid);

  // Drops every reference the table holds, without close actions.
  void Clear();

  std::size_t size() const;

 private:
  std::shared_ptr<Resource> Find(ResourceId rid) const;

  IdSource ids_;
  mutable std::mutex mutex_;
  std::unordered_map<ResourceId, std::shared_ptr<Resource>> entries_;  // guarded by mutex_
};

// The tables of one application: its own, and one for each window and each
// web view by label. A table is made on first use of its label and dropped when
// its window or web view is destroyed. Thread-safe; the registry's own lock is
// released before any table's is taken.
class ResourceTables {
 public:
  ResourceTables();
  explicit ResourceTables(ResourceTable::IdSource ids);

  std::shared_ptr<ResourceTable> Application() const { return application_; }
  std::shared_ptr<ResourceTable> Window(std::string_view label);
  std::shared_ptr<ResourceTable> Webview(std::string_view label);

  // Called when a window or web view is destroyed: its table goes, and with it
  // the table's references.
  void ForgetWindow(std::string_view label);
  void ForgetWebview(std::string_view label);

  // The `close` command: the web view's table, then its window's, then the
  // application's; the first that holds `rid` removes it and runs its close
  // action. The bad-id error when none holds it.
  Status Close(std::string_view webview_label, std::string_view window_label, ResourceId rid);

  // The pre-exit clean-up: empties every table so the objects are released.
  void ClearAll();

 private:
  std::shared_ptr<ResourceTable> TableFor(std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>>& tables,
                                          std::string_view label);
  std::shared_ptr<ResourceTable> Existing(
      const std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>>& tables, std::string_view label);

  ResourceTable::IdSource ids_;
  std::shared_ptr<ResourceTable> application_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>> windows_;   // guarded by mutex_
  std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>> webviews_;  // guarded by mutex_
};

}  // namespace orvane::host
