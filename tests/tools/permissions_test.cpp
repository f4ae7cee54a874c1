// The build-time resolver of the permission data, run on small data sets:
// inconsistent data stops it with a message naming the fault; consistent data
// resolves sets, contexts, denials and scopes in order.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/testing/run_captured.h"
#include "tests/testing/server_process.h"
#include "tests/testing/test_paths.h"

namespace orvane::tools {
namespace {

using testing::ProgramOutput;

// One input for the resolver. A manifest is known by the `name` in its JSON and not by its file
// name: the duplicate case puts `core:window` into both window.json and w2.json.
struct DataSet {
  std::vector<std::pair<std::string, std::string>> manifests;  // file name, JSON text
  std::string capabilities;
};

// Runs the resolver script in a scratch folder that goes away with the object. Resolved parses the
// out.json of the last Run, so it is only meaningful after a run that exited with 0.
class Generator {
 public:
  ProgramOutput Run(const DataSet& data, const std::string& host = "app.example.test") {
    const std::string manifests = dir_.File("data/manifests");
    // Makes both data and data/manifests. WriteFile creates no folders, so this has to come before
    // the writes below.
    std::filesystem::create_directories(manifests);
    for (const auto& [name, text] : data.manifests) EXPECT_TRUE(testing::WriteFile(manifests + "/" + name, text));
    EXPECT_TRUE(testing::WriteFile(dir_.File("data/capabilities.json"), data.capabilities));
    // The assertions read the table written through --json; the generated out.cpp is not looked
    // at.
    return testing::RunCaptured({"python3", testing::SourcePath("tools/permissions.py"), dir_.File("data"),
                                 dir_.File("out.cpp"), "--webapp-host", host, "--json", dir_.File("out.json")});
  }
  nlohmann::json Resolved() const { return nlohmann::json::parse(testing::ReadFile(dir_.File("out.json"))); }

 private:
  testing::TempDir dir_;
};

// Each command yields an allow and a deny permission, with underscores turned into hyphens:
// `set_title` gives `core:window:deny-set-title`. Only `allow-title` is in the default set, so
// `core:window:default` does not grant `set_title`.
const std::pair<std::string, std::string> kWindow{
    "window.json", R"({"name": "core:window", "commands": ["title", "set_title"], "default": ["allow-title"]})"};
// Has no commands of its own. Its default set names another manifest's set, so `core:default`
// reaches `core:window:allow-title` through two levels.
const std::pair<std::string, std::string> kCore{
    "core.json", R"({"name": "core", "commands": [], "default": ["core:window:default"]})"};

// Builds a capabilities file with one local capability `c` for the window `main`. Both arguments
// are pasted in as raw JSON: `permissions` has to be a whole list such as `[]`, and `extra` has to
// start with a comma because it follows the last field.
std::string Capability(const std::string& permissions, const std::string& extra = "") {
  return R"({"capabilities": [{"identifier": "c", "windows": ["main"], "local": true, "permissions": )" + permissions +
         extra + "}]}";
}

TEST(PermissionGeneratorTest, StopsOnInconsistentData) {
  struct Case {
    const char* what;
    DataSet data;
    // A fragment to find in standard error, not the whole message, so a case may leave out the
    // part that says where the fault is.
    std::string message;
  } cases[] = {
      {"unknown permission",
       {{kWindow}, Capability(R"(["core:window:allow-nothing"])")},
       "capability `c`: unknown permission `core:window:allow-nothing`"},
      {"unknown manifest",
       {{kWindow}, Capability(R"(["fs:allow-read"])")},
       "unknown permission `fs:allow-read`: no manifest `fs`"},
      {"bare local name in a capability",
       {{kWindow}, Capability(R"(["allow-title"])")},
       "`allow-title` is not a full permission identifier"},
      {"duplicate in a capability's list",
       {{kWindow}, Capability(R"(["core:window:allow-title", "core:window:allow-title"])")},
       "`permissions` lists `core:window:allow-title` twice"},
      {"permission granted twice through sets",
       {{kWindow, kCore}, Capability(R"(["core:default", "core:window:allow-title"])")},
       "capability `c`: grants `core:window:allow-title` twice (through `core:default` and `core:window:allow-title`)"},
      {"duplicate command",
       {{{"w.json", R"({"name": "core:window", "commands": ["title", "title"], "default": []})"}}, Capability("[]")},
       "`commands` lists `title` twice"},
      {"duplicate manifest",
       {{kWindow, {"w2.json", kWindow.second}}, Capability(R"(["core:window:allow-title"])")},
       "manifest `core:window` is defined twice"},
      {"default set naming an unknown permission",
       {{{"w.json", R"({"name": "core:window", "commands": ["title"], "default": ["allow-titel"]})"}},
        Capability("[]")},
       "set `default` lists unknown permission `allow-titel`"},
      {"set member that is a permission of another manifest",
       {{kWindow, {"core.json", R"({"name": "core", "commands": [], "default": ["core:window:allow-title"]})"}},
        Capability("[]")},
       "set `default` lists `core:window:allow-title`, which is not a permission set"},
      {"cycle of sets",
       {{{"a.json", R"({"name": "a", "commands": [], "default": ["b:default"]})"},
         {"b.json", R"({"name": "b", "commands": [], "default": ["a:default"]})"}},
        Capability("[]")},
       "permission sets form a cycle"},
      {"explicit permission colliding with a generated one",
       {{{"w.json", R"({"name": "core:window", "commands": ["title"], "default": [],
                        "permissions": [{"identifier": "allow-title", "commands": {"allow": ["title"]}}]})"}},
        Capability("[]")},
       "duplicate permission `allow-title`"},
      {"explicit permission naming a command the manifest lacks",
       {{{"w.json", R"({"name": "core:window", "commands": ["title"], "default": [],
                        "permissions": [{"identifier": "allow-both", "commands": {"allow": ["title", "close"]}}]})"}},
        Capability("[]")},
       "names the command `close`, which the manifest does not have"},
      {"invalid command name",
       {{{"w.json", R"({"name": "core:window", "commands": ["Title"], "default": []})"}}, Capability("[]")},
       "invalid command name `Title`"},
      {"unknown field",
       {{{"w.json", R"({"name": "core:window", "commands": [], "default": [], "comands": []})"}}, Capability("[]")},
       "unknown field `comands`"},
      {"wrong type",
       {{{"w.json", R"({"name": "core:window", "commands": "title", "default": []})"}}, Capability("[]")},
       "`commands` must be a list of texts"},
      {"not JSON", {{{"w.json", R"({"name": "core:window", )"}}, Capability("[]")}, "w.json: not valid JSON"},
      {"capability with no window",
       {{kWindow}, R"({"capabilities": [{"identifier": "c", "windows": [], "local": true,
                                                   "permissions": ["core:window:allow-title"]}]})"},
       "names no window and no web view"},
      {"capability with no context",
       {{kWindow}, R"({"capabilities": [{"identifier": "c", "windows": ["main"],
                                                    "local": false, "permissions": ["core:window:allow-title"]}]})"},
       "is neither local nor remote"},
      {"duplicate capability",
       {{kWindow}, R"({"capabilities": [
            {"identifier": "c", "windows": ["main"], "local": true, "permissions": ["core:window:allow-title"]},
            {"identifier": "c", "windows": ["main"], "local": true, "permissions": ["core:window:allow-title"]}]})"},
       "capability `c`: capability identifier used twice"},
      {"unclosed label pattern",
       {{kWindow}, R"({"capabilities": [{"identifier": "c", "windows": ["main[1"],
                                                "local": true, "permissions": ["core:window:allow-title"]}]})"},
       "label pattern `main[1` has an unclosed ["},
      {"unknown placeholder",
       {{kWindow}, Capability(R"(["core:window:allow-title"])", R"(, "remote": ["https://${host}/*"])")},
       "unknown placeholder ${host}"},
      {"no grant at all", {{kWindow}, R"({"capabilities": []})"}, "the capabilities grant no command"},
  };
  for (const Case& c : cases) {
    // A new folder for each case. Manifests left by an earlier case would be read again and could
    // fail the run for another reason, such as a manifest defined twice.
    Generator generator;
    ProgramOutput out = generator.Run(c.data);
    // Status 1 is a refusal by the script; RunCaptured gives -1 when the program did not start or
    // was killed by a signal.
    EXPECT_EQ(out.status, 1) << c.what << "\n" << out.err;
    EXPECT_NE(out.err.find(c.message), std::string::npos) << c.what << "\n" << out.err;
    // An uncaught Python exception also exits with 1 but prints a traceback, so the prefix shows
    // that the script reported the fault itself.
    EXPECT_TRUE(out.err.starts_with("permission data: ")) << out.err;
  }
  Generator generator;
  ProgramOutput bad_host = generator.Run({{kWindow}, Capability(R"(["core:window:allow-title"])")}, "app.test/evil");
  EXPECT_EQ(bad_host.status, 1);
  EXPECT_NE(bad_host.err.find("invalid web-app host"), std::string::npos) << bad_host.err;
}

// Resolves two capabilities over four manifests into one table. `allowed` and `denied` map a
// command to the contexts it applies in, and a context refers to its command scope by number. The
// lists are compared whole, so the order of contexts is checked as well.
TEST(PermissionGeneratorTest, ResolvesContextsDenialsAndScopesInOrder) {
  DataSet data;
  data.manifests = {
      kWindow,
      kCore,
      {"fs.json", R"({"name": "fs", "commands": ["read", "write"], "default": ["allow-read", "docs"],
                      "sets": [{"identifier": "docs", "permissions": ["scope-docs"]}],
                      "permissions": [
                        {"identifier": "allow-docs", "commands": {"allow": ["read"]},
                         "scope": {"allow": [{"path": "$DOCUMENT/*"}], "deny": [{"path": "$DOCUMENT/secret"}]}},
                        {"identifier": "allow-scope-home", "scope": {"allow": ["$HOME/*"]}}]})"},
      {"app.json", R"({"name": "greeter", "application": true, "commands": ["greet"], "default": ["allow-greet"]})"},
  };
  // `scope-docs` is not a permission: the set must not resolve.
  {
    Generator generator;
    ProgramOutput out = generator.Run({data.manifests, Capability(R"(["fs:default"])")});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("set `docs` lists unknown permission `scope-docs`"), std::string::npos) << out.err;
  }
  // Index 2 is fs.json, so the order of the list above matters. The first match is the member of
  // the set `docs`, and 10 is the length of `scope-docs`; afterwards `docs` names the existing
  // `allow-docs` and the same manifests resolve.
  data.manifests[2].second.replace(data.manifests[2].second.find("scope-docs"), 10, "allow-docs");
  data.capabilities = R"({"capabilities": [
      {"identifier": "local", "windows": ["main"], "webviews": ["side-*"], "local": true,
       "permissions": ["core:default", "fs:default", "fs:allow-scope-home", "greeter:default"]},
      {"identifier": "web", "windows": ["main"], "local": false,
       "remote": ["https://${webAppHost}/*", "https://docs.${webAppHost}"],
       "permissions": ["fs:allow-docs", "core:window:deny-set-title", "fs:allow-write"]}]})";
  Generator generator;
  ProgramOutput out = generator.Run(data);
  ASSERT_EQ(out.status, 0) << out.err;
  nlohmann::json table = generator.Resolved();

  std::vector<std::string> keys;
  for (const auto& [key, value] : table["allowed"].items()) keys.push_back(key);
  // nlohmann::json keeps object keys sorted, so this is alphabetical order, not the order of the
  // grants. `core:window` appears as `plugin:window`, and the application's own command has no
  // prefix. `set_title` is absent because it is only denied.
  EXPECT_EQ(keys, (std::vector<std::string>{"greet", "plugin:fs|read", "plugin:fs|write", "plugin:window|title"}));

  // A null `remote` marks the local context, and a null `scope` a grant without a command scope.
  const nlohmann::json local = {
      {"remote", nullptr}, {"windows", {"main"}}, {"webviews", {"side-*"}}, {"scope", nullptr}};
  // Each remote pattern of a capability gets a context of its own, with `${webAppHost}` already
  // replaced by the default host of Run. The capability `web` names no web views, which gives an
  // empty list and not null.
  auto remote = [](const std::string& url, nlohmann::json scope) {
    return nlohmann::json{
        {"remote", url}, {"windows", {"main"}}, {"webviews", nlohmann::json::array()}, {"scope", scope}};
  };
  nlohmann::json local_scoped = local;
  local_scoped["scope"] = 1;
  // `fs:default` grants `read` to `local` twice: through `allow-read` without a scope, then
  // through `docs` and `allow-docs` with scope 1. `web` adds `allow-docs` once for each of its two
  // patterns. Both capabilities share scope 1 because it comes from the same permission.
  EXPECT_EQ(table["allowed"]["plugin:fs|read"],
            (nlohmann::json{local, local_scoped, remote("https://app.example.test/*", 1),
                            remote("https://docs.app.example.test", 1)}));
  // Only `fs:allow-write` grants this. The scope of `allow-docs`, which `web` also holds, stays
  // with `read`, the command that permission names.
  EXPECT_EQ(table["allowed"]["plugin:fs|write"], (nlohmann::json{remote("https://app.example.test/*", nullptr),
                                                                 remote("https://docs.app.example.test", nullptr)}));
  // Braces around a single json value may copy it instead of making a list, depending on the
  // compiler, so the list is asked for by name.
  EXPECT_EQ(table["allowed"]["greet"], nlohmann::json::array({local}));
  EXPECT_EQ(table["denied"]["plugin:window|set_title"],
            (nlohmann::json{remote("https://app.example.test/*", nullptr),
                            remote("https://docs.app.example.test", nullptr)}));
  // JSON object keys are texts, so the number 1 in a context is looked up here as "1".
  EXPECT_EQ(table["command_scopes"]["1"],
            (nlohmann::json{{"allow", {{{"path", "$DOCUMENT/*"}}}}, {"deny", {{{"path", "$DOCUMENT/secret"}}}}}));
  // `allow-scope-home` names no command, so its scope is filed under the manifest `fs` and not
  // under a numbered command scope.
  EXPECT_EQ(table["global_scopes"],
            (nlohmann::json{{"fs", {{"allow", {"$HOME/*"}}, {"deny", nlohmann::json::array()}}}}));
  EXPECT_TRUE(table["app_commands"].get<bool>());
}

}  // namespace
}  // namespace orvane::tools
