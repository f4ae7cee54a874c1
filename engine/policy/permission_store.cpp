/*
 * Keeps the answers in a map in memory and mirrors it to a JSON file. Open fills the map through
 * Parse, Find and OriginsWith read only the map, and Remember changes it and writes the whole file
 * again through Serialize. The map is keyed by kind name, not by enum value, which is how names
 * unknown to this build survive a load and a save. When Open cannot use an existing file, it sets
 * set_aside_pending_, and Remember must move that file away before it writes.
 */
#include "engine/policy/permission_store.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"

namespace orvane::engine {
namespace {

struct KindName {
  PermissionKind kind;
  std::string_view name;
};

// These names are the keys in the file and the names that PermissionKindFromName accepts. Renaming
// one leaves the stored answers under the old name, where Find no longer sees them. A new kind
// needs a row here, or its answers are filed under "unknown".
constexpr KindName kKindNames[] = {
    {PermissionKind::kNotifications, "notifications"},
    {PermissionKind::kCamera, "camera"},
    {PermissionKind::kMicrophone, "microphone"},
    {PermissionKind::kGeolocation, "geolocation"},
    {PermissionKind::kClipboardRead, "clipboard-read"},
    {PermissionKind::kScreenCapture, "screen-capture"},
    {PermissionKind::kMultipleDownloads, "multiple-downloads"},
};

constexpr int kFormatVersion = 1;

}  // namespace

std::string_view PermissionKindName(PermissionKind kind) {
  for (const KindName& k : kKindNames) {
    if (k.kind == kind) return k.name;
  }
  return "unknown";
}

std::optional<PermissionKind> PermissionKindFromName(std::string_view name) {
  for (const KindName& k : kKindNames) {
    if (k.name == name) return k.kind;
  }
  return std::nullopt;
}

// One malformed entry rejects the whole text, so the caller never gets half of the answers.
// Unknown kind names pass, but their values must still be "allow" or "deny". An empty text is not
// valid JSON and fails as well.
Result<PermissionStore::Answers> PermissionStore::Parse(std::string_view text) {
  nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return Error("not valid JSON");
  if (!root.is_object()) return Error("the top level is not an object");
  auto version = root.find("version");
  // A version written as 1.0 is a floating-point number in JSON and is refused here as missing.
  if (version == root.end() || !version->is_number_integer()) return Error("no format version");
  if (version->get<long long>() != kFormatVersion) {
    return Error("format version " + version->dump() + " is not supported");
  }
  auto origins = root.find("origins");
  if (origins == root.end() || !origins->is_object()) return Error("no \"origins\" object");
  Answers answers;
  for (const auto& [origin, kinds] : origins->items()) {
    if (!kinds.is_object()) return Error("the answers of " + origin + " are not an object");
    for (const auto& [kind, value] : kinds.items()) {
      if (!value.is_string() || (value != "allow" && value != "deny")) {
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): built once, on the way out
        return Error("the answer for " + kind + " of " + origin + " is neither \"allow\" nor \"deny\"");
      }
      answers[origin][kind] = value == "allow";
    }
  }
  return answers;
}

std::string PermissionStore::Serialize() const {
  nlohmann::json origins = nlohmann::json::object();
  for (const auto& [origin, kinds] : answers_) {
    nlohmann::json entry = nlohmann::json::object();
    for (const auto& [kind, allowed] : kinds) entry[kind] = allowed ? "allow" : "deny";
    origins[origin] = std::move(entry);
  }
  nlohmann::json root = {{"version", kFormatVersion}, {"origins", std::move(origins)}};
  return root.dump(2) + "\n";
}

PermissionStore PermissionStore::Open(std::string path) {
  PermissionStore store;
  store.path_ = std::move(path);
  std::ifstream in(store.path_, std::ios::binary);
  if (!in) {
    // Only a missing file is a normal start. Any other failure to open may hide existing answers,
    // so the file is marked to be set aside.
    if (errno != ENOENT) {
      store.load_error_ = std::error_code(errno, std::system_category()).message();
      store.set_aside_pending_ = true;
    }
    return store;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    store.load_error_ = "the file could not be read";
    store.set_aside_pending_ = true;
    return store;
  }
  Result<Answers> answers = Parse(text.str());
  if (!answers) {
    store.load_error_ = answers.message();
    store.set_aside_pending_ = true;
    return store;
  }
  store.answers_ = std::move(answers).value();
  return store;
}

std::optional<bool> PermissionStore::Find(const std::string& origin, PermissionKind kind) const {
  auto o = answers_.find(origin);
  if (o == answers_.end()) return std::nullopt;
  auto k = o->second.find(std::string(PermissionKindName(kind)));
  if (k == o->second.end()) return std::nullopt;
  return k->second;
}

Status PermissionStore::Remember(const std::string& origin, PermissionKind kind, bool allowed) {
  // The map changes before any file work, so Find gives the new answer even when one of the steps
  // below fails.
  answers_[origin][std::string(PermissionKindName(kind))] = allowed;
  if (path_.empty()) return Ok();
  if (set_aside_pending_) {
    const std::string aside = path_ + ".corrupt";
    // If the rename fails, nothing is written and the flag stays set, so the unreadable file is
    // not overwritten and the next call tries again. ENOENT means that the file is gone and there
    // is nothing to keep.
    if (std::rename(path_.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
      return Error("cannot keep the unreadable " + path_ + " as " + aside + ": " +
                   std::error_code(errno, std::system_category()).message());
    }
    // Cleared as soon as the old file is out of the way; left set, it would make the next call
    // rename the good file written below.
    set_aside_pending_ = false;
  }
  if (std::error_code e = platform::ReplaceFileAtomically(path_, Serialize())) {
    return Error("cannot write " + path_ + ": " + e.message());
  }
  return Ok();
}

std::vector<std::string> PermissionStore::OriginsWith(PermissionKind kind, bool allowed) const {
  std::vector<std::string> out;
  const std::string name(PermissionKindName(kind));
  for (const auto& [origin, kinds] : answers_) {
    auto k = kinds.find(name);
    // Origins without an answer for the kind are left out for both values of `allowed`: asking for
    // false lists explicit denials only.
    if (k != kinds.end() && k->second == allowed) out.push_back(origin);
  }
  return out;
}

}  // namespace orvane::engine
