// The permission check on tables compiled from hand-written sources: refusal
// texts, enforcement, denial first, label patterns, URL-pattern contexts and
// the scope hand-off.

#include "bridge/authorization/authorization.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace orvane::bridge {
namespace {

// Each test writes its grants and denials as plain data that owns its strings, compiles them into
// a table, and asks that table about a command, a window label, a web view label and an origin.
// CompileData turns the data into the view-based rows that the compiler takes, and MustCompile is
// the form for data expected to be valid. Authorize then answers either Grants, whose entries and
// scope values the tests inspect, or an error whose text they compare. The last test goes through
// a classifier and TableAuthorization instead, starting from a URL. Tables are built per test, so
// only constants are shared.
struct EntryData {
  std::optional<std::string> remote;  // absent: Local
  // The two label lists are alternatives: one match in either is enough for a grant. An empty list
  // matches nothing, so an entry with only web view patterns is not opened by the window label.
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  // Names a row of TableData::scopes by its id. Without it the entry still grants the command but
  // adds no command scope values.
  std::optional<std::uint64_t> scope;
};

// Lists of pairs rather than maps, so that entry order is kept and a test can write the same
// command twice to see compilation refuse it.
struct TableData {
  std::vector<std::pair<std::string, std::vector<EntryData>>> allowed;
  std::vector<std::pair<std::string, std::vector<EntryData>>> denied;
  // Scope id, then the allowed and the denied values, each as the text of a JSON array.
  std::vector<std::tuple<std::uint64_t, std::string, std::string>> scopes;
  // Same layout as the scopes, but keyed by plugin name, or by kAppScopeKey for the application's
  // own commands.
  std::vector<std::tuple<std::string, std::string, std::string>> global_scopes;
  // When false, a command that is not a plugin's and is not in the table passes with no grants;
  // when true it is refused. Plugin commands are checked either way.
  bool app_declares_own_commands = false;
};

// Lays the data out as source tables (what the build generates) and compiles it.
Result<std::shared_ptr<const PermissionTable>> CompileData(const TableData& data) {
  // These deques hold the arrays that the source rows refer to, and must live until Compile has
  // returned. A deque keeps references to its elements valid when it grows at the end. That
  // matters below, where `w` is still used after the emplace_back that makes `v`; a vector could
  // have moved its elements by then.
  std::deque<std::vector<std::string_view>> texts;
  std::deque<std::vector<EntrySource>> entries;
  // Run once for the allowed and once for the denied list. It captures by reference so that the
  // arrays it makes outlive the call.
  auto commands = [&](const auto& list) {
    std::vector<CommandSource> out;
    for (const auto& [key, grants] : list) {
      std::vector<EntrySource> rows;
      for (const EntryData& e : grants) {
        auto& w = texts.emplace_back(e.windows.begin(), e.windows.end());
        auto& v = texts.emplace_back(e.webviews.begin(), e.webviews.end());
        // The pattern is viewed in place inside `data`, not copied, so `data` has to stay alive
        // through Compile.
        rows.push_back(
            EntrySource{e.remote ? std::optional<std::string_view>(*e.remote) : std::nullopt, w, v, e.scope});
      }
      // `rows` ends with this loop pass, so it is moved into the outer deque and the command
      // refers to the stored array.
      out.push_back(CommandSource{key, entries.emplace_back(std::move(rows))});
    }
    return out;
  };
  std::vector<CommandSource> allowed = commands(data.allowed);
  std::vector<CommandSource> denied = commands(data.denied);
  std::vector<ScopeSource> scopes;
  for (const auto& [id, allow, deny] : data.scopes) scopes.push_back({id, allow, deny});
  std::vector<GlobalScopeSource> globals;
  for (const auto& [plugin, allow, deny] : data.global_scopes) globals.push_back({plugin, allow, deny});
  // The arrays above die on return, and so do the strings when a caller passed a braced temporary.
  // The tests use the table after that, so it must not refer back to its sources.
  return PermissionTable::Compile({allowed, denied, scopes, globals, data.app_declares_own_commands});
}

// Uses EXPECT because the ASSERT macros only work in functions returning void. A failed
// compilation is therefore recorded with its message and answered as null.
std::shared_ptr<const PermissionTable> MustCompile(const TableData& data) {
  auto table = CompileData(data);
  EXPECT_TRUE(table.ok()) << table.message();
  return table.ok() ? *table : nullptr;
}

// Makes a remote origin directly, without a classifier, so nothing here checks whether the URL is
// the application's own. The text must parse as a URL.
OriginClass Remote(const std::string& text) {
  Result<url::Url> u = url::Url::Parse(text);
  EXPECT_TRUE(u.ok()) << text;
  return OriginClass::Remote(*u);
}

// The plainest grant: local pages in the window `main`, no web view patterns, no scope.
const EntryData kLocalMain{std::nullopt, {"main"}, {}, std::nullopt};
const std::string kWebApp = "https://app.example.test/*";

// The table knows the plugins `shell` and `window`, so the cases separate an unknown command of a
// known plugin, a missing or empty command name, a surplus part, a difference in case and an
// unknown plugin. `plugin:window` has no `|` but is still refused like a plugin command, although
// application commands are not enforced here. The message repeats the command exactly as it was
// sent.
TEST(AuthorizationTest, RefusesCommandsTheTableDoesNotGrant) {
  auto table = MustCompile({.allowed = {{"plugin:shell|open", {kLocalMain}}, {"plugin:window|title", {kLocalMain}}}});
  const OriginClass local = OriginClass::Local();
  struct Case {
    std::string cmd;
    std::string message;
  } cases[] = {
      {"plugin:window|nope", "Command plugin:window|nope not allowed by ACL"},
      {"plugin:window", "Command plugin:window not allowed by ACL"},
      {"plugin:window|", "Command plugin:window| not allowed by ACL"},
      {"plugin:shell|open|extra", "Command plugin:shell|open|extra not allowed by ACL"},
      {"plugin:Shell|open", "Command plugin:Shell|open not allowed by ACL"},
      {"plugin:tray|new", "Command plugin:tray|new not allowed by ACL"},
  };
  for (const Case& c : cases) {
    Result<Grants> grants = Authorize(table, c.cmd, "main", "main", local);
    ASSERT_FALSE(grants.ok()) << c.cmd;
    EXPECT_EQ(grants.message(), c.message);
  }
  // Shows that the refusals above come from the command names, since the same table, labels and
  // origin let a granted command through.
  EXPECT_TRUE(Authorize(table, "plugin:shell|open", "main", "main", local).ok());
}

TEST(AuthorizationTest, ApplicationCommandsAreCheckedOnlyWhenDeclaredAndChannelFetchNever) {
  TableData data{.allowed = {{"plugin:shell|open", {kLocalMain}}, {"greet", {kLocalMain}}}};
  auto undeclared = MustCompile(data);
  // Both entries are Local, so this origin matches neither. Whatever passes with it below passes
  // because the command is not enforced.
  const OriginClass remote = Remote("https://other.test");
  // Not enforced: the request goes on, with no grants.
  Result<Grants> app_command = Authorize(undeclared, "farewell", "main", "main", remote);
  ASSERT_TRUE(app_command.ok());
  EXPECT_TRUE(app_command->entries().empty());
  Result<Grants> fetch = Authorize(undeclared, kChannelDataFetch, "main", "main", remote);
  ASSERT_TRUE(fetch.ok());
  EXPECT_TRUE(fetch->entries().empty());
  // Not enforced but granted: the matching entries still travel with the request.
  Result<Grants> greet = Authorize(undeclared, "greet", "main", "main", OriginClass::Local());
  ASSERT_TRUE(greet.ok());
  EXPECT_EQ(greet->entries().size(), 1u);

  // Only the flag changes before the second compilation, so the different answers below are due to
  // it alone.
  data.app_declares_own_commands = true;
  auto declared = MustCompile(data);
  EXPECT_EQ(Authorize(declared, "farewell", "main", "main", remote).message(), "Command farewell not allowed by ACL");
  // `greet` is in the table, but its one entry is Local. Once application commands are enforced,
  // being listed is not enough: an entry must match the origin too.
  EXPECT_EQ(Authorize(declared, "greet", "main", "main", remote).message(), "Command greet not allowed by ACL");
  EXPECT_TRUE(Authorize(declared, kChannelDataFetch, "main", "main", remote).ok());
  EXPECT_FALSE(Authorize(declared, "plugin:shell|nope", "main", "main", remote).ok());
}

TEST(AuthorizationTest, ContextsMatchTheirOwnKindOfOriginOnly) {
  // One command per combination: Local only, both kinds, and Remote only. The middle one has two
  // entries for the same window, so the origin alone decides which of them is answered.
  auto table = MustCompile({.allowed = {
                                {"plugin:window|title", {kLocalMain}},
                                {"plugin:shell|open", {kLocalMain, {kWebApp, {"main"}, {}, std::nullopt}}},
                                {"plugin:remote|only", {{kWebApp, {"main"}, {}, std::nullopt}}},
                            }});
  const OriginClass web_app = Remote("https://app.example.test");  // an Origin header: no path
  const OriginClass web_app_page = Remote("https://app.example.test/home?x=1#top");
  const OriginClass elsewhere = Remote("https://evil.test");

  // A Local-only grant refuses every remote page.
  EXPECT_EQ(Authorize(table, "plugin:window|title", "main", "main", web_app).message(),
            "Command plugin:window|title not allowed by ACL");
  // A Remote-only grant refuses the application's own pages.
  EXPECT_FALSE(Authorize(table, "plugin:remote|only", "main", "main", OriginClass::Local()).ok());
  // Remote entries match by URL pattern, and only their own entries are answered.
  for (const OriginClass* origin : {&web_app, &web_app_page}) {
    Result<Grants> grants = Authorize(table, "plugin:shell|open", "main", "main", *origin);
    ASSERT_TRUE(grants.ok());
    ASSERT_EQ(grants->entries().size(), 1u);
    EXPECT_EQ(grants->entries()[0].context, ResolvedEntry::Context::kRemote);
    // The entry carries the pattern as it was written, not the address of the page that matched
    // it.
    EXPECT_EQ(grants->entries()[0].remote->text, kWebApp);
  }
  EXPECT_EQ(Authorize(table, "plugin:shell|open", "main", "main", elsewhere).message(),
            "Command plugin:shell|open not allowed by ACL");
  // The scheme is part of the pattern: the same host over http does not match an https entry.
  EXPECT_FALSE(Authorize(table, "plugin:shell|open", "main", "main", Remote("http://app.example.test")).ok());
  // An opaque origin matches no entry of either kind: refused whatever its document's address.
  EXPECT_EQ(Authorize(table, "plugin:shell|open", "main", "main", OriginClass::Opaque()).message(),
            "Command plugin:shell|open not allowed by ACL");
  EXPECT_FALSE(Authorize(table, "plugin:window|title", "main", "main", OriginClass::Opaque()).ok());
  Result<Grants> local = Authorize(table, "plugin:shell|open", "main", "main", OriginClass::Local());
  ASSERT_TRUE(local.ok());
  ASSERT_EQ(local->entries().size(), 1u);
  EXPECT_EQ(local->entries()[0].context, ResolvedEntry::Context::kLocal);
}

// A pattern with no path, or with just `/`, is widened to all pages of its origin. Ports still
// count: `:443` is the https default and disappears when the URL is parsed, so that page matches,
// while `:8443` is another origin and is refused.
TEST(AuthorizationTest, RemotePatternsWrittenAsAnOriginMatchEveryPageOfIt) {
  for (const std::string pattern : {"https://app.example.test", "https://app.example.test/"}) {
    auto table = MustCompile({.allowed = {{"plugin:shell|open", {{pattern, {"main"}, {}, std::nullopt}}}}});
    for (const char* page :
         {"https://app.example.test", "https://app.example.test/a/b?q=1#h", "https://app.example.test:443/x"}) {
      EXPECT_TRUE(Authorize(table, "plugin:shell|open", "main", "main", Remote(page)).ok()) << pattern << " " << page;
    }
    EXPECT_FALSE(Authorize(table, "plugin:shell|open", "main", "main", Remote("https://app.example.test:8443/")).ok());
  }
  // A pattern with a path keeps it.
  auto docs = MustCompile(
      {.allowed = {{"plugin:shell|open", {{"https://app.example.test/docs/*", {"main"}, {}, std::nullopt}}}}});
  EXPECT_TRUE(Authorize(docs, "plugin:shell|open", "main", "main", Remote("https://app.example.test/docs/x")).ok());
  EXPECT_FALSE(Authorize(docs, "plugin:shell|open", "main", "main", Remote("https://app.example.test/home")).ok());
}

TEST(AuthorizationTest, WebViewPatternsOrElseWindowPatternsMustMatch) {
  // Each command isolates one arrangement: window and web view patterns together, several window
  // patterns, and web view patterns alone. For `theme` either window pattern will do: `yab` fails
  // `win-?` but fits `[!x]ab`.
  auto table = MustCompile({.allowed = {
                                {"plugin:window|title", {{std::nullopt, {"main"}, {"side-*"}, std::nullopt}}},
                                {"plugin:window|theme", {{std::nullopt, {"win-?", "[!x]ab"}, {}, std::nullopt}}},
                                {"plugin:webview|print", {{std::nullopt, {}, {"panel[0-9]"}, std::nullopt}}},
                            }});
  struct Case {
    std::string cmd, window, webview;
    bool allowed;
  } cases[] = {
      {"plugin:window|title", "main", "anything", true},    // window pattern matches
      {"plugin:window|title", "other", "side-1", true},     // web view pattern matches
      {"plugin:window|title", "other", "side-", true},      // `*` matches an empty run
      {"plugin:window|title", "other", "anything", false},  // neither
      {"plugin:window|title", "Main", "anything", false},   // case-sensitive
      {"plugin:window|title", "main2", "anything", false},  // the whole label must match
      {"plugin:window|theme", "win-a", "x", true},
      {"plugin:window|theme", "win-ab", "x", false},  // `?` is exactly one character
      {"plugin:window|theme", "yab", "x", true},
      {"plugin:window|theme", "xab", "x", false},  // `[!x]`
      {"plugin:webview|print", "main", "panel7", true},
      {"plugin:webview|print", "main", "panelx", false},
  };
  for (const Case& c : cases) {
    Result<Grants> grants = Authorize(table, c.cmd, c.window, c.webview, OriginClass::Local());
    EXPECT_EQ(grants.ok(), c.allowed) << c.cmd << " " << c.window << " " << c.webview;
    if (!grants.ok()) EXPECT_EQ(grants.message(), "Command " + c.cmd + " not allowed by ACL");
  }
}

// The denials name labels that no request here uses, `elsewhere` and `nobody`, yet they still
// apply. For a denial only the kind of origin and the URL pattern count, so a label cannot be used
// to narrow one.
TEST(AuthorizationTest, DenialsComeFirstAndIgnoreLabels) {
  const EntryData remote_grant{kWebApp, {"main"}, {}, std::nullopt};
  auto table = MustCompile({
      .allowed = {{"plugin:shell|open", {kLocalMain, remote_grant}},
                  {"plugin:fs|read", {kLocalMain, remote_grant}},
                  {"plugin:fs|write", {kLocalMain, remote_grant}}},
      .denied = {{"plugin:shell|open", {{std::nullopt, {"elsewhere"}, {}, std::nullopt}}},
                 {"plugin:fs|read", {{"https://app.example.test/private/*", {"elsewhere"}, {}, std::nullopt}}},
                 {"plugin:fs|write", {{"https://*.test/*", {}, {"nobody"}, std::nullopt}}}},
  });
  const OriginClass page = Remote("https://app.example.test/home");
  // A Local-only denial refuses local pages (whatever the window) but not remote ones.
  EXPECT_EQ(Authorize(table, "plugin:shell|open", "main", "main", OriginClass::Local()).message(),
            "Command plugin:shell|open not allowed by ACL");
  EXPECT_TRUE(Authorize(table, "plugin:shell|open", "main", "main", page).ok());
  // A remote denial refuses only the pages its pattern matches.
  EXPECT_TRUE(Authorize(table, "plugin:fs|read", "main", "main", page).ok());
  // `/private/x` falls under the denial's pattern while `/home` does not, so the same command is
  // open on one page of the site and closed on another.
  EXPECT_EQ(Authorize(table, "plugin:fs|read", "main", "main", Remote("https://app.example.test/private/x")).message(),
            "Command plugin:fs|read not allowed by ACL");
  EXPECT_TRUE(Authorize(table, "plugin:fs|read", "main", "main", OriginClass::Local()).ok());
  // A matching remote denial wins over a matching grant.
  EXPECT_FALSE(Authorize(table, "plugin:fs|write", "main", "main", page).ok());
  EXPECT_TRUE(Authorize(table, "plugin:fs|write", "main", "main", OriginClass::Local()).ok());
}

// The scope ids serve as markers for the entries. For a local request from window `main`, 7
// matches by name and 9 by `*`; 8 names another window and 10 is remote. The answer is 7 then 9,
// in table order.
TEST(AuthorizationTest, AnswersCopiesOfEveryMatchingEntryInTableOrder) {
  auto table = MustCompile({.allowed = {{"plugin:fs|read",
                                         {{std::nullopt, {"main"}, {}, 7},
                                          {std::nullopt, {"other"}, {}, 8},
                                          {std::nullopt, {"*"}, {}, 9},
                                          {kWebApp, {"main"}, {}, 10}}}},
                            .scopes = {{7, "[]", "[]"}, {8, "[]", "[]"}, {9, "[]", "[]"}, {10, "[]", "[]"}}});
  Result<Grants> grants = Authorize(table, "plugin:fs|read", "main", "main", OriginClass::Local());
  ASSERT_TRUE(grants.ok());
  ASSERT_EQ(grants->entries().size(), 2u);
  EXPECT_EQ(grants->entries()[0].scope_id, 7u);
  EXPECT_EQ(grants->entries()[1].scope_id, 9u);
}

struct PathScope {
  std::string path;
};
// The JSON library finds this by argument-dependent lookup, so it must stay in the namespace of
// PathScope. It throws when the value is not an object, has no `path`, or has a `path` that is not
// a string; the scope getters report such a throw as an error result.
void from_json(const nlohmann::json& j, PathScope& s) { j.at("path").get_to(s.path); }

TEST(AuthorizationTest, HandsScopeValuesOfTheMatchedEntriesToTheCommand) {
  auto table = MustCompile({
      .allowed =
          {{"plugin:fs|read",
            {{std::nullopt, {"main"}, {}, 1}, {std::nullopt, {"other"}, {}, 2}, {std::nullopt, {"main"}, {}, 3}}},
           {"plugin:fs|stat", {kLocalMain}},
           {"greet", {{std::nullopt, {"main"}, {}, 4}}}},
      .scopes = {{1, R"([{"path":"/a"}])", R"([{"path":"/a/secret"}])"},
                 {2, R"([{"path":"/other"}])", "[]"},
                 {3, R"([{"path":"/b"},{"path":"/c"}])", "[]"},
                 {4, R"(["hello"])", "[]"}},
      .global_scopes = {{"fs", R"([{"path":"/g"}])", R"([{"path":"/g/no"}])"}, {kAppScopeKey, R"(["app"])", "[]"}},
  });
  Result<Grants> grants = Authorize(table, "plugin:fs|read", "main", "main", OriginClass::Local());
  ASSERT_TRUE(grants.ok());

  // Values of all matched entries are joined in table order: scope 1 gives `/a`, then scope 3
  // gives `/b` and `/c`.
  Result<TypedScope<PathScope>> command = grants->CommandScope<PathScope>();
  ASSERT_TRUE(command.ok()) << command.message();
  std::vector<std::string> allow, deny;
  for (const auto& s : command->allow) allow.push_back(s.path);
  for (const auto& s : command->deny) deny.push_back(s.path);
  EXPECT_EQ(allow, (std::vector<std::string>{"/a", "/b", "/c"}));  // scope 2 belongs to an unmatched entry
  EXPECT_EQ(deny, (std::vector<std::string>{"/a/secret"}));

  // The plugin name inside the command picks the global values: `plugin:fs|read` reads those
  // stored under `fs`. They stay separate from the command's own scope.
  Result<TypedScope<PathScope>> global = grants->GlobalScope<PathScope>();
  ASSERT_TRUE(global.ok());
  ASSERT_EQ(global->allow.size(), 1u);
  EXPECT_EQ(global->allow[0].path, "/g");
  ASSERT_EQ(global->deny.size(), 1u);
  EXPECT_EQ(global->deny[0].path, "/g/no");

  // Entries without scope ids give no values; the plugin's global values still apply.
  Result<Grants> stat = Authorize(table, "plugin:fs|stat", "main", "main", OriginClass::Local());
  ASSERT_TRUE(stat.ok());
  EXPECT_TRUE(stat->CommandScope<PathScope>()->allow.empty());
  EXPECT_EQ(stat->GlobalScope<PathScope>()->allow.size(), 1u);

  // Application commands read the global values stored under the reserved key.
  Result<Grants> greet = Authorize(table, "greet", "main", "main", OriginClass::Local());
  ASSERT_TRUE(greet.ok());
  EXPECT_EQ(greet->CommandScope<std::string>()->allow, std::vector<std::string>{"hello"});
  EXPECT_EQ(greet->GlobalScope<std::string>()->allow, std::vector<std::string>{"app"});
}

// Compilation only requires scope values to be JSON arrays, and Authorize does not convert them. A
// value of the wrong shape therefore shows up when the command asks for its typed scope.
TEST(AuthorizationTest, AScopeValueThatDoesNotConvertFailsTheCommand) {
  auto table = MustCompile({.allowed = {{"plugin:fs|read", {{std::nullopt, {"main"}, {}, 1}}}},
                            .scopes = {{1, R"([{"path":"/a"},{"path":42}])", "[]"}},
                            .global_scopes = {{"fs", "[]", R"(["not an object"])"}}});
  Result<Grants> grants = Authorize(table, "plugin:fs|read", "main", "main", OriginClass::Local());
  ASSERT_TRUE(grants.ok());

  Result<TypedScope<PathScope>> command = grants->CommandScope<PathScope>();
  // `/a` converts and 42 does not, and the whole call fails: a command never gets a partial list.
  ASSERT_FALSE(command.ok());
  EXPECT_EQ(command.message(),
            "error deserializing scope: [json.exception.type_error.302] type must be string, but is number");

  // Here the allowed list is empty and the bad value is a denied one. That fails the call as well,
  // so a denial is not silently dropped.
  Result<TypedScope<PathScope>> global = grants->GlobalScope<PathScope>();
  ASSERT_FALSE(global.ok());
  EXPECT_TRUE(global.message().starts_with("error deserializing scope: ")) << global.message();

  // A command's own converter supplies the message after the prefix.
  ScopeConverter<std::string> strict = [](const nlohmann::json& v) -> Result<std::string> {
    if (!v.is_object() || !v.contains("path")) return Error("expected a path object");
    // `dump()` writes JSON text, so the string keeps its quotes and the number 42 becomes `42`.
    // This converter thus accepts the value that PathScope rejected above.
    return v["path"].dump();
  };
  EXPECT_EQ(grants->GlobalScope<std::string>(strict).message(), "error deserializing scope: expected a path object");
  EXPECT_EQ(grants->CommandScope<std::string>(strict)->allow, (std::vector<std::string>{"\"/a\"", "42"}));
}

// The bad sources are spread over allowed and denied commands, window and web view patterns, and
// both kinds of scope. `{}` is valid JSON but no array, while `[1,` does not parse at all; both
// get the same message.
TEST(AuthorizationTest, CompilationRejectsBadSources) {
  struct Case {
    TableData data;
    std::string message;
  } cases[] = {
      {{.allowed = {{"plugin:a|b", {{"https://app.example.test/(unclosed", {"main"}, {}, std::nullopt}}}}},
       "invalid URL pattern `https://app.example.test/(unclosed` for command `plugin:a|b`: "},
      {{.allowed = {{"plugin:a|b", {{std::nullopt, {"[z-a]"}, {}, std::nullopt}}}}},
       "invalid label pattern `[z-a]` for command `plugin:a|b`: invalid range in wildcard pattern"},
      {{.denied = {{"plugin:a|b", {{std::nullopt, {}, {"[oops"}, std::nullopt}}}}},
       "invalid label pattern `[oops` for command `plugin:a|b`: unclosed [ in wildcard pattern"},
      {{.allowed = {{"plugin:a|b", {kLocalMain}}, {"plugin:a|b", {kLocalMain}}}}, "command `plugin:a|b` appears twice"},
      {{.allowed = {{"plugin:a|b", {}}}}, "command `plugin:a|b` has no entries"},
      {{.scopes = {{1, "{}", "[]"}}}, "scope values of scope 1 are not a JSON array"},
      {{.global_scopes = {{"fs", "[]", "[1,"}}}, "scope values of the global scope of `fs` are not a JSON array"},
  };
  for (const Case& c : cases) {
    auto table = CompileData(c.data);
    ASSERT_FALSE(table.ok()) << c.message;
    // Only the beginning is compared, because the URL pattern message goes on with details of the
    // parse failure.
    EXPECT_TRUE(table.message().starts_with(c.message)) << table.message();
  }
}

// The check dispatch runs in the program: the request URL classified, then Authorize.
TEST(AuthorizationTest, TheTableCheckClassifiesTheUrlAndGivesGrantsOnlyWhereAnEntryAllows) {
  // One Local and one Remote entry for the same window, so an allowed request gets exactly one
  // entry whichever kind of page sends it.
  auto table = MustCompile({.allowed = {{"plugin:window|title", {kLocalMain, {kWebApp, {"main"}, {}, std::nullopt}}}},
                            .app_declares_own_commands = true});
  Result<OriginClassifier> classifier = OriginClassifier::Create({{"bridge://localhost"}});
  ASSERT_TRUE(classifier.ok()) << classifier.message();
  Authorization check = TableAuthorization(table, *classifier);
  EXPECT_TRUE(check.app_commands_checked);
  struct Case {
    std::string cmd, window, url;
    std::size_t entries;  // 0: no grants
  } cases[] = {
      {"plugin:window|title", "main", "bridge://localhost/index.html", 1},
      {"plugin:window|title", "main", "https://app.example.test/home", 1},
      {"plugin:window|title", "settings", "bridge://localhost/index.html", 0},
      {"plugin:window|title", "main", "https://other.test/", 0},
      {"plugin:window|title", "main", "bridge://localhost.other.test/", 0},
      {"plugin:window|close", "main", "bridge://localhost/", 0},
  };
  for (const Case& c : cases) {
    Result<url::Url> u = url::Url::Parse(c.url);
    ASSERT_TRUE(u.ok()) << c.url;
    RequestOrigin origin = RequestOrigin::Of(*u);
    std::optional<GrantsRef> grants = check.authorize(AuthorizationQuery{c.cmd, c.window, "main", origin});
    if (c.entries == 0) {
      EXPECT_FALSE(grants.has_value()) << c.cmd << " " << c.window << " " << c.url;
    } else {
      ASSERT_TRUE(grants.has_value()) << c.cmd << " " << c.window << " " << c.url;
      EXPECT_EQ((*grants)->entries().size(), c.entries) << c.url;
    }
  }
}

}  // namespace
}  // namespace orvane::bridge
