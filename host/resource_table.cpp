/*
 * Stores shared objects under drawn numbers and finds or removes them by number, with a registry
 * that keeps such tables by label. Removal detaches the object or table under a lock and finishes
 * the work after releasing it, so close actions and destructors can call back in. Closing by id
 * goes through the registry, which tries up to three tables in turn.
 */
#include "host/resource_table.h"

#include <utility>
#include <vector>

#include "platform/random.h"

namespace orvane::host {

std::string InvalidResourceIdText(ResourceId rid) { return "The resource id " + std::to_string(rid) + " is invalid."; }

ResourceTable::ResourceTable() : ResourceTable(&platform::RandomU32) {}

ResourceTable::ResourceTable(IdSource ids) : ids_(std::move(ids)) {}

// The resource must not be null, because Close calls through the stored pointer.
ResourceId ResourceTable::Add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // The source is called under the lock, so one table never runs it twice at once. If 7 is taken
  // and the source yields 7, 7, 9, the id is 9; the source must yield a free id at some point for
  // the loop to end.
  ResourceId rid = ids_();
  while (entries_.contains(rid)) rid = ids_();
  entries_.emplace(rid, std::move(resource));
  return rid;
}

std::shared_ptr<Resource> ResourceTable::Find(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  // The copied pointer keeps the object alive even if another thread closes the id right after the
  // lock is released.
  return it == entries_.end() ? nullptr : it->second;
}

// Of two threads closing the same id, one finds the entry and runs the action; the other gets the
// error.
Status ResourceTable::Close(ResourceId rid) {
  std::shared_ptr<Resource> removed;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(rid);
    if (it == entries_.end()) return Error(InvalidResourceIdText(rid));
    removed = std::move(it->second);
    entries_.erase(it);
  }
  removed->Close();
  return Ok();
}

void ResourceTable::Clear() {
  std::unordered_map<ResourceId, std::shared_ptr<Resource>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
  }
  // `dropped` releases the references here, outside the lock: a resource's
  // destructor may use this table.
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

ResourceTables::ResourceTables() : ResourceTables(&platform::RandomU32) {}

// Passes the member ids_, as the parameter has been moved from. This relies on ids_ being declared
// before application_. Each table holds its own copy of the source.
ResourceTables::ResourceTables(ResourceTable::IdSource ids)
    : ids_(std::move(ids)), application_(std::make_shared<ResourceTable>(ids_)) {}

// The caller passes a reference to windows_ or webviews_, whose contents are touched only once the
// lock is held. std::less<> allows the lookup by string_view, so a string is built only for a new
// label.
std::shared_ptr<ResourceTable> ResourceTables::TableFor(
    std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>>& tables, std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = tables.find(label);
  if (it == tables.end()) it = tables.emplace(std::string(label), std::make_shared<ResourceTable>(ids_)).first;
  return it->second;
}

std::shared_ptr<ResourceTable> ResourceTables::Window(std::string_view label) { return TableFor(windows_, label); }

std::shared_ptr<ResourceTable> ResourceTables::Webview(std::string_view label) { return TableFor(webviews_, label); }

void ResourceTables::ForgetWindow(std::string_view label) {
  std::shared_ptr<ResourceTable> table;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    table = std::move(it->second);
    windows_.erase(it);
  }
  // Others may still hold the table's pointer, so it is emptied explicitly instead of waiting for
  // the last holder to let go.
  table->Clear();
}

void ResourceTables::ForgetWebview(std::string_view label) {
  std::shared_ptr<ResourceTable> table;
  {
    std::lock_guard lock(mutex_);
    auto it = webviews_.find(label);
    if (it == webviews_.end()) return;
    table = std::move(it->second);
    webviews_.erase(it);
  }
  table->Clear();
}

// Unlike TableFor, this adds no table for an unknown label, so a failed close leaves the maps as
// they were.
std::shared_ptr<ResourceTable> ResourceTables::Existing(
    const std::map<std::string, std::shared_ptr<ResourceTable>, std::less<>>& tables, std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = tables.find(label);
  return it == tables.end() ? nullptr : it->second;
}

Status ResourceTables::Close(std::string_view webview_label, std::string_view window_label, ResourceId rid) {
  // One lock at a time: the registry's to find a table, then that table's own
  // inside its Close. A label without a table holds nothing.
  if (auto table = Existing(webviews_, webview_label); table && table->Close(rid).ok()) return Ok();
  // Tables draw ids independently, so two can hold the same number. If the window and the
  // application both hold 5, this removes the window's object and leaves the application's in
  // place.
  if (auto table = Existing(windows_, window_label); table && table->Close(rid).ok()) return Ok();
  return application_->Close(rid);
}

// The tables stay registered under their labels and can be filled again afterwards.
void ResourceTables::ClearAll() {
  std::vector<std::shared_ptr<ResourceTable>> tables;
  {
    std::lock_guard lock(mutex_);
    for (auto& [label, table] : webviews_) tables.push_back(table);
    for (auto& [label, table] : windows_) tables.push_back(table);
  }
  tables.push_back(application_);
  for (auto& table : tables) table->Clear();
}

}  // namespace orvane::host
