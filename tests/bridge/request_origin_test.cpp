// The origin a request is judged by, read from the engine's serialisation (an
// `Origin` header, the origin the web process reads from a document), and the
// verdict the permission check gives it: what an engine says of each kind of
// document decides, never its address.

#include "bridge/request_origin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/authorization/authorization.h"
#include "bridge/authorization/origin_class.h"
#include "bridge/authorization/permission_table.h"

namespace orvane::bridge {
namespace {

TEST(RequestOriginTest, ReadsTheEnginesSerialisation) {
  struct Case {
    std::string text;
    bool parses;
    std::string serialized;  // when it parses
  } cases[] = {
      {"null", true, "null"},
      {"https://app.orvane.test", true, "https://app.orvane.test"},
      {"https://app.orvane.test:443", true, "https://app.orvane.test"},  // the default port is no port
      {"https://app.orvane.test:8443", true, "https://app.orvane.test:8443"},
      {"HTTPS://App.Orvane.Test", true, "https://app.orvane.test"},
      {"bridge://localhost", true, "bridge://localhost"},  // the engine's own origin: a custom scheme with a host
      {"http://[::1]:1430", true, "http://[::1]:1430"},
      // More than an origin stands for its origin only.
      {"https://app.orvane.test/home?x#y", true, "https://app.orvane.test"},
      {"https://user:pw@app.orvane.test/", true, "https://app.orvane.test"},
      // A URL without a host has no origin of its own to give: opaque.
      {"about:blank", true, "null"},
      {"data:text/html,x", true, "null"},
      {"blob:https://app.orvane.test/0c1d", true, "null"},
      // Not an origin at all.
      {"", false, ""},
      {"Null", false, ""},
      {"null ", false, ""},
      {"app.orvane.test", false, ""},
      {"https://", false, ""},
  };
  for (const Case& c : cases) {
    Result<RequestOrigin> origin = ParseSerializedOrigin(c.text);
    ASSERT_EQ(origin.ok(), c.parses) << "'" << c.text << "'";
    if (!c.parses) continue;
    EXPECT_EQ(origin->Serialized(), c.serialized) << c.text;
    EXPECT_EQ(origin->opaque(), c.serialized == "null") << c.text;
    EXPECT_EQ(origin->url() == nullptr, origin->opaque()) << c.text;
  }
}

TEST(RequestOriginTest, AnOriginAsAUrlHasNoPathQueryOrFragment) {
  Result<RequestOrigin> origin = ParseSerializedOrigin("https://app.orvane.test:8443/a/b?q=1#f");
  ASSERT_TRUE(origin.ok());
  ASSERT_NE(origin->url(), nullptr);
  EXPECT_EQ(origin->url()->href(), "https://app.orvane.test:8443/");
}

// Each kind of document, with the origin this engine gives it (measured in
// the frame-kind end-to-end test), judged by the table of this application's
// capabilities: the link opener granted to the web app and to the own origin,
// the version to the own origin only.
TEST(RequestOriginTest, EachKindOfDocumentGetsWhatItsOriginGets) {
  static constexpr std::string_view kMain[] = {"main"};
  const EntrySource local_only[] = {{std::nullopt, kMain, {}, std::nullopt}};
  const EntrySource local_and_web_app[] = {{std::nullopt, kMain, {}, std::nullopt},
                                           {"https://app.orvane.test/*", kMain, {}, std::nullopt}};
  const CommandSource allowed[] = {{"plugin:app|version", local_only},  // keys in byte order
                                   {"plugin:shell|open", local_and_web_app}};
  PermissionTableSource source;
  source.allowed = allowed;
  Result<std::shared_ptr<const PermissionTable>> table = PermissionTable::Compile(source);
  ASSERT_TRUE(table.ok()) << table.message();
  Result<OriginClassifier> classifier = OriginClassifier::Create({{"bridge://localhost"}});
  ASSERT_TRUE(classifier.ok());
  Authorization check = TableAuthorization(*table, *classifier);

  struct Case {
    const char* document;
    const char* origin;  // as the engine serialises it
    bool shell_open, version;
  } cases[] = {
      {"the web app's page", "https://app.orvane.test", true, false},
      {"about:blank, srcdoc or blob: document of the web app", "https://app.orvane.test", true, false},
      {"page of another site, or a frame of it", "https://elsewhere.test", false, false},
      {"the web app on another port", "https://app.orvane.test:8443", false, false},
      {"sandboxed frame at the web app's address", "null", false, false},
      {"CSP-sandboxed document at the web app's address", "null", false, false},
      {"data: frame", "null", false, false},
      {"the own origin's page, or its about:blank, srcdoc or blob: frame", "bridge://localhost", true, true},
      {"sandboxed frame of the own origin", "null", false, false},
  };
  for (const Case& c : cases) {
    Result<RequestOrigin> origin = ParseSerializedOrigin(c.origin);
    ASSERT_TRUE(origin.ok()) << c.origin;
    EXPECT_EQ(check.authorize({"plugin:shell|open", "main", "main", *origin}).has_value(), c.shell_open) << c.document;
    EXPECT_EQ(check.authorize({"plugin:app|version", "main", "main", *origin}).has_value(), c.version) << c.document;
  }
}

}  // namespace
}  // namespace orvane::bridge
