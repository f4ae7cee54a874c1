/*
 * Compiles constant permission data into an immutable table and answers lookups on it. Compile
 * builds the allowed and denied maps through one shared PatternCache, then parses the scope
 * values, and stops at the first error, so a partly built table is never returned. Resolve reads
 * those maps, letting ResolvedEntry test the origin and the labels, and returns copies that share
 * the compiled patterns through shared_ptr.
 */
#include "bridge/authorization/permission_table.h"

#include <unordered_map>

namespace orvane::bridge {
namespace {

// Compiles each distinct pattern text once; entries share the result.
class PatternCache {
 public:
  // The key is the exact text, so two spellings of an equivalent pattern are compiled separately.
  // A text that fails to compile is not stored.
  Result<std::shared_ptr<const RemotePattern>> Remote(std::string_view text) {
    std::string key(text);
    if (auto it = remote_.find(key); it != remote_.end()) return it->second;
    ORVANE_ASSIGN_OR_RETURN(url::UrlPattern pattern, CompileRemoteUrlPattern(text));
    // `key` is copied here because the next line still moves it into the map.
    auto compiled = std::make_shared<const RemotePattern>(RemotePattern{key, std::move(pattern)});
    remote_.emplace(std::move(key), compiled);
    return compiled;
  }

  Result<std::shared_ptr<const wildcard::Pattern>> Label(std::string_view text) {
    std::string key(text);
    if (auto it = labels_.find(key); it != labels_.end()) return it->second;
    ORVANE_ASSIGN_OR_RETURN(wildcard::Pattern pattern, wildcard::Pattern::Compile(text));
    auto compiled = std::make_shared<const wildcard::Pattern>(std::move(pattern));
    labels_.emplace(std::move(key), compiled);
    return compiled;
  }

 private:
  std::unordered_map<std::string, std::shared_ptr<const RemotePattern>> remote_;
  std::unordered_map<std::string, std::shared_ptr<const wildcard::Pattern>> labels_;
};

// Keeps the order of `texts`. An empty span gives an empty list, which matches no label in
// AnyMatches.
Result<std::vector<std::shared_ptr<const wildcard::Pattern>>> CompileLabels(PatternCache& cache,
                                                                            std::span<const std::string_view> texts,
                                                                            std::string_view key) {
  std::vector<std::shared_ptr<const wildcard::Pattern>> result;
  result.reserve(texts.size());
  for (std::string_view text : texts) {
    auto compiled = cache.Label(text);
    if (!compiled.ok()) {
      return Error("invalid label pattern `" + std::string(text) + "` for command `" + std::string(key) +
                   "`: " + compiled.message());
    }
    result.push_back(std::move(*compiled));
  }
  return result;
}

Result<PermissionTable::EntryMap> CompileEntries(PatternCache& cache, std::span<const CommandSource> commands) {
  PermissionTable::EntryMap map;
  for (const CommandSource& command : commands) {
    std::vector<ResolvedEntry> entries;
    entries.reserve(command.entries.size());
    for (const EntrySource& source : command.entries) {
      ResolvedEntry entry;
      // Without a URL pattern the entry keeps its default context, kLocal, and a null `remote`.
      if (source.remote_url_pattern) {
        auto remote = cache.Remote(*source.remote_url_pattern);
        if (!remote.ok()) {
          return Error("invalid URL pattern `" + std::string(*source.remote_url_pattern) + "` for command `" +
                       std::string(command.key) + "`: " + remote.message());
        }
        entry.context = ResolvedEntry::Context::kRemote;
        entry.remote = std::move(*remote);
      }
      // Labels are compiled for denied entries too, although Resolve ignores them there, so a bad
      // label pattern in a denial still makes Compile fail.
      ORVANE_ASSIGN_OR_RETURN(entry.windows, CompileLabels(cache, source.windows, command.key));
      ORVANE_ASSIGN_OR_RETURN(entry.webviews, CompileLabels(cache, source.webviews, command.key));
      entry.scope_id = source.scope_id;
      entries.push_back(std::move(entry));
    }
    if (entries.empty()) return Error("command `" + std::string(command.key) + "` has no entries");
    // emplace leaves an existing key untouched and returns false, which turns a repeated command
    // into an error instead of a silent loss of its entries. Each map is checked by itself: one
    // key may stand in both the allowed and the denied map.
    if (!map.emplace(std::string(command.key), std::move(entries)).second) {
      return Error("command `" + std::string(command.key) + "` appears twice");
    }
  }
  return map;
}

Result<std::vector<nlohmann::json>> ParseScopeValues(std::string_view text, const std::string& owner) {
  // With exceptions off, malformed text yields a discarded value, which is not an array, so the
  // test below catches syntax errors and wrong types alike.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_array()) return Error("scope values of " + owner + " are not a JSON array");
  return std::vector<nlohmann::json>(parsed.begin(), parsed.end());
}

Result<ScopeValues> ParseScope(std::string_view allow, std::string_view deny, const std::string& owner) {
  ScopeValues values;
  ORVANE_ASSIGN_OR_RETURN(values.allow, ParseScopeValues(allow, owner));
  ORVANE_ASSIGN_OR_RETURN(values.deny, ParseScopeValues(deny, owner));
  return values;
}

bool AnyMatches(const std::vector<std::shared_ptr<const wildcard::Pattern>>& patterns, std::string_view label) {
  for (const auto& pattern : patterns) {
    if (pattern->Matches(label)) return true;
  }
  return false;
}

}  // namespace

Result<url::UrlPattern> CompileRemoteUrlPattern(std::string_view text) {
  ORVANE_ASSIGN_OR_RETURN(url::UrlPatternInit init, url::ParseConstructorString(text));
  // Search, hash and pathname are widened before Create, since the defaults must be part of the
  // compiled pattern. A pathname of `/` becomes `*` and covers every path, while `/docs` stays as
  // written.
  if (!init.search || init.search->empty()) init.search = "*";
  if (!init.hash || init.hash->empty()) init.hash = "*";
  if (!init.pathname || init.pathname->empty() || *init.pathname == "/") init.pathname = "*";
  return url::UrlPattern::Create(init);
}

// An Opaque origin is neither local nor remote, so it fails both branches and matches no entry,
// not even a denial.
bool ResolvedEntry::MatchesOrigin(const OriginClass& origin) const {
  if (context == Context::kLocal) return origin.is_local();
  return origin.is_remote() && remote && origin.url() && remote->pattern.Test(*origin.url());
}

// One match in either list is enough: with windows `main` and no webviews, the entry covers every
// web view held by the window `main`.
bool ResolvedEntry::MatchesLabels(std::string_view window_label, std::string_view webview_label) const {
  return AnyMatches(webviews, webview_label) || AnyMatches(windows, window_label);
}

PermissionTable::PermissionTable(EntryMap allowed, EntryMap denied, bool app_declares_own_commands, ScopeStore scopes)
    : allowed_(std::move(allowed)),
      denied_(std::move(denied)),
      app_declares_own_commands_(app_declares_own_commands),
      scopes_(std::move(scopes)) {}

Result<std::shared_ptr<const PermissionTable>> PermissionTable::Compile(const PermissionTableSource& source) {
  // Lives only during Compile; the entries keep the patterns alive afterwards through their
  // shared_ptrs.
  PatternCache cache;
  ORVANE_ASSIGN_OR_RETURN(EntryMap allowed, CompileEntries(cache, source.allowed));
  ORVANE_ASSIGN_OR_RETURN(EntryMap denied, CompileEntries(cache, source.denied));
  ScopeStore scopes;
  for (const ScopeSource& scope : source.command_scopes) {
    ORVANE_ASSIGN_OR_RETURN(ScopeValues values,
                            ParseScope(scope.allow_json, scope.deny_json, "scope " + std::to_string(scope.id)));
    scopes.SetCommandScope(scope.id, std::move(values));
  }
  for (const GlobalScopeSource& scope : source.global_scopes) {
    ORVANE_ASSIGN_OR_RETURN(ScopeValues values, ParseScope(scope.allow_json, scope.deny_json,
                                                           "the global scope of `" + std::string(scope.plugin) + "`"));
    scopes.SetGlobalScope(std::string(scope.plugin), std::move(values));
  }
  return std::shared_ptr<const PermissionTable>(std::make_shared<PermissionTable>(
      std::move(allowed), std::move(denied), source.app_declares_own_commands, std::move(scopes)));
}

std::optional<std::vector<ResolvedEntry>> PermissionTable::Resolve(std::string_view key, std::string_view window_label,
                                                                   std::string_view webview_label,
                                                                   const OriginClass& origin) const {
  // Held until return, so the kept entries are copied under the lock.
  std::lock_guard<std::mutex> hold(lock_);
  // Denial first; labels play no part in denials.
  if (auto denied = denied_.find(key); denied != denied_.end()) {
    // A denial for another origin does not end the lookup; the allowed entries are still
    // consulted.
    for (const ResolvedEntry& entry : denied->second) {
      if (entry.MatchesOrigin(origin)) return std::nullopt;
    }
  }
  auto allowed = allowed_.find(key);
  if (allowed == allowed_.end()) return std::nullopt;
  std::vector<ResolvedEntry> kept;
  for (const ResolvedEntry& entry : allowed->second) {
    // Every matching entry is kept, not just the first, because each may carry its own scope_id,
    // whose values Grants::CommandScope gathers in this order.
    if (entry.MatchesOrigin(origin) && entry.MatchesLabels(window_label, webview_label)) kept.push_back(entry);
  }
  // Turns an empty result into nullopt, so a returned list always has at least one entry, which
  // TableAuthorization relies on to tell a grant from a refusal.
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace orvane::bridge
