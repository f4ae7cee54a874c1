#pragma once
// A command module's commands, each declared once: its name with what answers
// it (and whatever else the module keeps per command). Dispatch finds a command
// here, the module's `commands` are the names read from here, tests read them
// from here, and the build compares them with the module's permission manifest
// (tools/command_listing.cpp, tools/command_check.py): a manifest naming a
// command the module does not have, or a command no manifest names, stops it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::bridge {

template <class Handler>
class CommandTable {
 public:
  struct Entry {
    std::string_view name;
    Handler handler;
  };

  explicit CommandTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  // What answers `name`, or null when the module does not have it.
  const Handler* Find(std::string_view name) const {
    for (const Entry& entry : entries_) {
      if (entry.name == name) return &entry.handler;
    }
    return nullptr;
  }

  // The names, in the order they are declared.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const Entry& entry : entries_) names.emplace_back(entry.name);
    return names;
  }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace orvane::bridge
