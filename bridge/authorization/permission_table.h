#pragma once
// The permission table: which command each page may call, by origin, window
// and web view. The build resolves the permission data into constant source
// tables (PermissionTableSource); at start-up, on the context-creation thread,
// Compile turns them into a PermissionTable, compiling every URL pattern and
// label pattern once. The table never changes afterwards.
//
// Resolve(key, window, web view, origin) answers a refusal (nullopt) or copies
// of the matching grants:
//   1. denial first: a denied entry whose context matches the origin refuses,
//      whatever the labels;
//   2. a key with no allowed entry is refused;
//   3. an allowed entry is kept when its context matches the origin and one of
//      its web view patterns matches the web view label, or one of its window
//      patterns matches the window label;
//   4. no entry kept is a refusal.
// A Local context matches a Local origin only; a Remote context matches a
// Remote origin whose URL its URL pattern matches in every component.
//
// Threads: Resolve may be called from any thread; a lock is held for the
// lookup only, and the answer is a copy.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/authorization/origin_class.h"
#include "bridge/authorization/scope_store.h"
#include "support/result.h"
#include "support/url/url_pattern.h"
#include "support/wildcard.h"

namespace orvane::bridge {

// ---- The resolved table as the build writes it (constant data). ----

struct EntrySource {
  std::optional<std::string_view> remote_url_pattern;  // absent: the Local context
  std::span<const std::string_view> windows;           // window label patterns
  std::span<const std::string_view> webviews;          // web view label patterns
  std::optional<std::uint64_t> scope_id;
};

struct CommandSource {
  std::string_view key;  // `plugin:<plugin>|<command>`, or an application command
  std::span<const EntrySource> entries;
};

// Scope values as JSON array texts.
struct ScopeSource {
  std::uint64_t id;
  std::string_view allow_json;
  std::string_view deny_json;
};

struct GlobalScopeSource {
  std::string_view plugin;  // or kAppScopeKey for application commands
  std::string_view allow_json;
  std::string_view deny_json;
};

struct PermissionTableSource {
  std::span<const CommandSource> allowed;  // keys in byte order
  std::span<const CommandSource> denied;
  std::span<const ScopeSource> command_scopes;
  std::span<const GlobalScopeSource> global_scopes;
  bool app_declares_own_commands = false;
};

// ---- The compiled table. ----

// A remote URL pattern with the text it was compiled from.
struct RemotePattern {
  std::string text;
  url::UrlPattern pattern;
};

// Compiles a remote URL pattern: the text is read as a constructor string (no
// base URL); a missing or empty search or hash, and a missing, empty or "/"
// pathname, become "*", so an origin alone matches every page of it.
Result<url::UrlPattern> CompileRemoteUrlPattern(std::string_view text);

// One grant (or denial) of one command.
struct ResolvedEntry {
  enum class Context { kLocal, kRemote };

  Context context = Context::kLocal;
  std::shared_ptr<const RemotePattern> remote;  // set for kRemote
  std::vector<std::shared_ptr<const wildcard::Pattern>> windows;
  std::vector<std::shared_ptr<const wildcard::Pattern>> webviews;
  std::optional<std::uint64_t> scope_id;

  bool MatchesOrigin(const OriginClass& origin) const;
  // A web view pattern matching the web view label, or else a window pattern
  // matching the window label.
  bool MatchesLabels(std::string_view window_label, std::string_view webview_label) const;
};

class PermissionTable {
 public:
  using EntryMap = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;

  PermissionTable(EntryMap allowed, EntryMap denied, bool app_declares_own_commands, ScopeStore scopes);
  PermissionTable(const PermissionTable&) = delete;
  PermissionTable& operator=(const PermissionTable&) = delete;

  // Compiles the source tables. Fails with a text naming the command and the
  // pattern when a URL pattern or label pattern does not compile, or when
  // scope values are not JSON arrays. Each distinct pattern text is compiled
  // once and shared by every entry that uses it.
  static Result<std::shared_ptr<const PermissionTable>> Compile(const PermissionTableSource& source);

  // The matching allowed entries, or nullopt for a refusal.
  std::optional<std::vector<ResolvedEntry>> Resolve(std::string_view key, std::string_view window_label,
                                                    std::string_view webview_label, const OriginClass& origin) const;

  // Whether the capability data holds permissions for the application's own
  // (non-plugin) commands, which makes the check apply to them too.
  bool app_declares_own_commands() const { return app_declares_own_commands_; }

  const EntryMap& allowed() const { return allowed_; }
  const EntryMap& denied() const { return denied_; }
  const ScopeStore& scopes() const { return scopes_; }

 private:
  EntryMap allowed_;
  EntryMap denied_;
  bool app_declares_own_commands_ = false;
  ScopeStore scopes_;
  // Guards lookups against the authority data being replaced; nothing replaces
  // it in this program, so it is never contended for long.
  mutable std::mutex lock_;
};

}  // namespace orvane::bridge
