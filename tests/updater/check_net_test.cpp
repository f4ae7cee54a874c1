// The update check against a real loopback HTTPS update server.

#include "updater/check.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/testing/server_process.h"
#include "tests/testing/update_server.h"

namespace orvane::updater {
namespace {

using nlohmann::json;
using testing::UpdateServer;
using testing::UpdateServerOptions;

const char kArtefactUrl[] = "https://app.orvane.test/files/Orvane_1.4.0_x64-setup.exe";

// The two platform entries carry different URLs and signatures, so a test can tell which one was
// chosen. The default version has a leading "v", which the check drops from the reported version
// ("1.4.0") while `raw_json` keeps it.
json Manifest(const std::string& version = "v1.4.0") {
  return {{"version", version},
          {"notes", "Faster start"},
          {"pub_date", "2024-05-01T12:30:00+02:00"},
          {"platforms",
           {{"windows-x86_64-nsis", {{"url", kArtefactUrl}, {"signature", "c2lnbmF0dXJl"}}},
            {"windows-x86_64", {{"url", "https://app.orvane.test/files/other.msi"}, {"signature", "b3RoZXI="}}}}}};
}

// Gives each test a server, a way to build a context for it, and the list of paths it was asked
// for. Serve() must run before Url(), AskedPaths() or a Context() with relative paths, since these
// use `server_` without checking it.
class CheckEndpointsTest : public ::testing::Test {
 protected:
  // Serves `routes` from here on: the server is started once per test and
  // reused, every path the tests use answers 404 unless `routes` names it, and
  // the recorded requests start empty.
  void Serve(const json& routes) {
    if (!server_) {
      auto server = UpdateServer::Start();
      ASSERT_TRUE(server.ok()) << server.message();
      server_ = std::move(server).value();
    }
    json table = json::object();
    // The 404 answers go in first and `routes` overwrites the ones it names, so in a table test
    // the "/a" of one case cannot answer in the next. A path outside this list is not reset by a
    // later call.
    for (const char* path : {"/a", "/b", "/x", "/bad", "/gone", "/slow", "/update"}) table[path] = {{"status", 404}};
    table.update(routes);
    ASSERT_TRUE(server_->AddRoutes(table).ok());
    // AskedPaths() therefore covers what was asked since the latest Serve() call. Several checks
    // after one call add up in the same list.
    ASSERT_TRUE(server_->ClearRequests().ok());
  }

  std::string Url(const std::string& path) const { return server_->Url(path); }

  // Builds the settings of an NSIS build on 64-bit Windows, whatever machine runs the test. An
  // entry that starts with "https:" is used as it stands, and anything else is taken as a path on
  // the test server. `current` must be a valid version because the parse result is dereferenced
  // unchecked.
  CheckContext Context(const std::vector<std::string>& paths, const std::string& current = "1.3.0") const {
    CheckContext context;
    for (const auto& path : paths)
      context.settings.endpoints.push_back(path.rfind("https:", 0) == 0 ? path : Url(path));
    context.settings.pubkey = "cHVia2V5";
    context.current_version = *semver::Version::Parse(current);
    context.app_name = "Orvane";
    context.args = {"--flag", "two words"};
    context.build = BuildFacts{"windows", "x86_64", config::BundleType::kNsis};
    // The check takes the parent directory of this path as `executable_dir`, here "/opt/orvane".
    // The preparation test swaps the callback to make this step fail.
    context.executable_path = [] { return Result<std::string>(std::string("/opt/orvane/orvane")); };
    return context;
  }

  // The paths the server was asked for, in order.
  std::vector<std::string> AskedPaths() const {
    std::vector<std::string> paths;
    const auto requests = server_->Requests();
    // An EXPECT is used because ASSERT macros need a function returning void. If the log cannot be
    // read, the test is marked as failed and the list stays empty.
    EXPECT_TRUE(requests.ok());
    if (requests.ok()) {
      for (const auto& request : *requests) paths.push_back(request.at("path").get<std::string>());
    }
    return paths;
  }

  // Null until the first Serve() call, and released with the fixture at the end of the test.
  std::unique_ptr<UpdateServer> server_;
};

TEST_F(CheckEndpointsTest, ANewerReleaseGivesAPendingUpdateWithEveryField) {
  Serve({{"/update", {{"json", Manifest()}}}});
  CheckOptions options;
  // Header names match without regard to case and the later value wins, so these two entries reach
  // the update as the single header "x-channel: stable".
  options.headers = {{"X-Channel", "beta"}, {"x-channel", "stable"}};
  options.proxy = std::nullopt;
  const auto result = CheckForUpdate(Context({"/update"}), options);
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  const PendingUpdate& update = **result;
  EXPECT_EQ(update.current_version, "1.3.0");
  EXPECT_EQ(update.version, "1.4.0");
  ASSERT_TRUE(update.date.has_value());
  // The date keeps the +02:00 offset of the manifest and is not converted to UTC.
  EXPECT_EQ(*rfc3339::Format(*update.date), "2024-05-01T12:30:00+02:00");
  EXPECT_EQ(update.body, "Faster start");
  EXPECT_EQ(update.raw_json, Manifest());
  EXPECT_EQ(update.download_url, kArtefactUrl);
  EXPECT_EQ(update.signature, "c2lnbmF0dXJl");
  // With no target in the options, the operating system from the build facts is reported, not the
  // longer platform key that supplied the URL.
  EXPECT_EQ(update.target, "windows");
  EXPECT_EQ(update.headers, (std::vector<http::Header>{{"x-channel", "stable"}}));
  EXPECT_FALSE(update.proxy.has_value());
  EXPECT_FALSE(update.timeout.has_value());
  EXPECT_EQ(update.app_name, "Orvane");
  EXPECT_EQ(update.settings.pubkey, "cHVia2V5");
  EXPECT_EQ(update.settings.windows.install_mode, InstallMode::kPassive);
  EXPECT_EQ(update.args, (std::vector<std::string>{"--flag", "two words"}));
  EXPECT_EQ(update.executable_dir, "/opt/orvane");
}

TEST_F(CheckEndpointsTest, SendsGetWithAcceptAndTheUpdaterUserAgent) {
  // A 204 means there is no update. The check succeeds without a manifest, which leaves only the
  // request itself to look at.
  Serve({{"/update", {{"status", 204}}}});
  ASSERT_TRUE(CheckForUpdate(Context({"/update"}), {}).ok());
  CheckOptions options;
  options.headers = {{"User-Agent", "page-agent/1"}, {"accept", "application/vnd.release+json"}};
  options.timeout = std::chrono::milliseconds(20000);
  ASSERT_TRUE(CheckForUpdate(Context({"/update"}), options).ok());

  const auto requests = server_->Requests();
  ASSERT_TRUE(requests.ok());
  ASSERT_EQ(requests->size(), 2u);
  // Collects every value sent under a name, compared in lower case. Matching against a one-element
  // list then proves that a caller's header replaced the default and was not sent beside it.
  const auto values = [](const json& request, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& header : request.at("headers")) {
      std::string key = header[0];
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == name) found.push_back(header[1]);
    }
    return found;
  };
  EXPECT_EQ((*requests)[0].at("method"), "GET");
  EXPECT_EQ(values((*requests)[0], "accept"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(values((*requests)[0], "user-agent"), std::vector<std::string>{"bridge-plugin-updater/2.10.1"});
  EXPECT_EQ(values((*requests)[1], "accept"), std::vector<std::string>{"application/vnd.release+json"});
  EXPECT_EQ(values((*requests)[1], "user-agent"), std::vector<std::string>{"page-agent/1"});
}

TEST_F(CheckEndpointsTest, FillsTheEndpointTemplate) {
  Serve(json::object());
  CheckOptions options;
  // The "+" of the version is percent-encoded in the path as well as in the query, so "1.3.0+7"
  // becomes "1.3.0%2B7" in both places.
  auto context =
      Context({"/u/{{target}}/{{arch}}/{{current_version}}?v={{current_version}}&k={{bundle_type}}"}, "1.3.0+7");
  ASSERT_FALSE(CheckForUpdate(context, options).ok());  // 404: nothing served there
  // The option changes only {{target}}; the architecture and the bundle type still come from the
  // build facts.
  options.target = "custom";
  ASSERT_FALSE(CheckForUpdate(context, options).ok());
  // Both checks ran after one Serve() call, so their requests stand in one list, with the query as
  // part of the path.
  EXPECT_EQ(AskedPaths(), (std::vector<std::string>{"/u/windows/x86_64/1.3.0%2B7?v=1.3.0%2B7&k=nsis",
                                                    "/u/custom/x86_64/1.3.0%2B7?v=1.3.0%2B7&k=nsis"}));
}

// One row of the endpoint table. An empty `error` together with no `version` means that the check
// succeeded and found no update. `asked` is shorter than `endpoints` when an early answer ended
// the search, and longer when redirect hops were recorded.
struct LoopCase {
  std::string name;
  json routes;
  std::vector<std::string> endpoints;
  std::string error;                   // empty: the check succeeds
  std::optional<std::string> version;  // the pending update's version, or none
  std::vector<std::string> asked;      // the paths the server saw, in order
};

// A usable manifest or a 204 settles the check. An error status, or JSON with bad fields, moves on
// to the next endpoint. A field error is remembered and returned if no later endpoint succeeds,
// and a later 404 or 500 does not replace it: with "missing version then 404" the caller still
// gets the text from "/a". With nothing remembered, the general "Could not fetch" text is
// returned.
TEST_F(CheckEndpointsTest, AsksEndpointsInOrderUntilOneDecides) {
  const json valid = {{"json", Manifest()}};
  // Well-formed JSON that lacks only the version, so the failure lies in the fields and not in the
  // decoding.
  const json no_version = {{"json", {{"notes", "x"}, {"url", kArtefactUrl}, {"signature", "s"}}}};
  // Against the current 1.3.0, "1.3.0+2" counts as newer although semantic versioning ignores
  // build metadata for precedence, and "1.3.0-beta.1" counts as older. In the redirect row, "/a"
  // to "/redirect/9/b" is the first hop and "/redirect/1/b" to "/b" the tenth, which makes eleven
  // requests in the log.
  const std::vector<LoopCase> cases = {
      {"204 ends at once", {{"/a", {{"status", 204}}}, {"/b", valid}}, {"/a", "/b"}, "", std::nullopt, {"/a"}},
      {"404 everywhere",
       {{"/a", {{"status", 404}}}, {"/b", {{"status", 404}}}},
       {"/a", "/b"},
       "Could not fetch a valid release JSON from the remote",
       std::nullopt,
       {"/a", "/b"}},
      {"500 then valid",
       {{"/a", {{"status", 500}, {"body", "oops"}}}, {"/b", valid}},
       {"/a", "/b"},
       "",
       "1.4.0",
       {"/a", "/b"}},
      {"3xx without a target goes on",
       {{"/a", {{"status", 304}}}, {"/b", valid}},
       {"/a", "/b"},
       "",
       "1.4.0",
       {"/a", "/b"}},
      {"missing version then 404",
       {{"/a", no_version}, {"/b", {{"status", 404}}}},
       {"/a", "/b"},
       "missing field `version`",
       std::nullopt,
       {"/a", "/b"}},
      {"missing version then valid", {{"/a", no_version}, {"/b", valid}}, {"/a", "/b"}, "", "1.4.0", {"/a", "/b"}},
      {"wrong type then 500",
       {{"/a", {{"json", {{"version", 140}}}}}, {"/b", {{"status", 500}}}},
       {"/a", "/b"},
       "invalid type: integer `140`, expected a string",
       std::nullopt,
       {"/a", "/b"}},
      {"first valid wins", {{"/a", valid}, {"/b", {{"json", Manifest("2.0.0")}}}}, {"/a", "/b"}, "", "1.4.0", {"/a"}},
      {"other 2xx is read", {{"/a", {{"status", 203}, {"json", Manifest()}}}}, {"/a"}, "", "1.4.0", {"/a"}},
      {"not newer", {{"/a", {{"json", Manifest("1.3.0")}}}}, {"/a"}, "", std::nullopt, {"/a"}},
      {"build metadata breaks the tie", {{"/a", {{"json", Manifest("1.3.0+2")}}}}, {"/a"}, "", "1.3.0+2", {"/a"}},
      {"pre-release is older", {{"/a", {{"json", Manifest("1.3.0-beta.1")}}}}, {"/a"}, "", std::nullopt, {"/a"}},
      {"ten redirects are followed",
       {{"/a", {{"redirect", "/redirect/9/b"}}}, {"/b", valid}},
       {"/a"},
       "",
       "1.4.0",
       {"/a", "/redirect/9/b", "/redirect/8/b", "/redirect/7/b", "/redirect/6/b", "/redirect/5/b", "/redirect/4/b",
        "/redirect/3/b", "/redirect/2/b", "/redirect/1/b", "/b"}},
      {"a redirect to 404 goes on",
       {{"/a", {{"redirect", "/gone"}}}, {"/b", valid}},
       {"/a", "/b"},
       "",
       "1.4.0",
       {"/a", "/gone", "/b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(c.routes);
    const auto result = CheckForUpdate(Context(c.endpoints), {});
    if (!c.error.empty()) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.message(), c.error);
    } else {
      ASSERT_TRUE(result.ok()) << result.message();
      // Stops here when only one side has a version, so the dereference below is reached only with
      // an update present.
      ASSERT_EQ(result->has_value(), c.version.has_value());
      if (c.version) EXPECT_EQ((*result)->version, *c.version);
    }
    EXPECT_EQ(AskedPaths(), c.asked);
  }
}

// Bytes that do not parse as JSON end the check, unlike parsed JSON with missing or mistyped
// fields, which lets the next endpoint try.
TEST_F(CheckEndpointsTest, ABodyThatIsNotJsonEndsTheCheckAtOnce) {
  for (const json& bad : {json{{"body", "<html>maintenance</html>"}}, json{{"body", ""}},
                          json{{"body", "{\"version\":\"1.4.0\""}}, json{{"body_base64", "/w=="}}}) {
    SCOPED_TRACE(bad.dump());
    // "/b" would give a good update, so an error together with a log of just "/a" proves that the
    // search stopped there.
    Serve({{"/a", bad}, {"/b", {{"json", Manifest()}}}});
    const auto result = CheckForUpdate(Context({"/a", "/b"}), {});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), "error decoding response body");
    EXPECT_EQ(AskedPaths(), std::vector<std::string>{"/a"});
  }
}

TEST_F(CheckEndpointsTest, ABodyNestedWithoutBoundDoesNotDecode) {
  json nested_ok = Manifest();
  // The new member starts as null and turns into an object when the loop first indexes it.
  json* leaf = &nested_ok["extra"];
  // Nested exactly kMaxManifestNesting deep: the manifest, "extra", then the "x" chain.
  for (int i = 2; i < kMaxManifestNesting; ++i) leaf = &((*leaf)["x"] = json::object());
  // The brackets are balanced, so the text is valid JSON and only its depth of 100000 arrays can
  // be the reason for the refusal.
  const std::string too_deep =
      "{\"version\":\"1.4.0\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  Serve({{"/a", {{"body", too_deep}}}, {"/b", {{"json", nested_ok}}}});
  auto result = CheckForUpdate(Context({"/a", "/b"}), {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "error decoding response body");

  result = CheckForUpdate(Context({"/b"}), {});
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  // Fields the updater does not use stay in `raw_json`, down to the deepest permitted level.
  EXPECT_EQ((*result)->raw_json, nested_ok);
}

TEST_F(CheckEndpointsTest, ABodyCutMidTransferEndsTheCheckAtOnce) {
  const std::string text = Manifest().dump();
  // Half of the manifest arrives and then the transfer breaks off. The failure comes while the
  // body is read, so it ends the check, whereas a request that gets no answer at all lets the next
  // endpoint be asked.
  Serve({{"/a", {{"body", text}, {"cut_after", text.size() / 2}}}, {"/b", {{"json", Manifest()}}}});
  const auto result = CheckForUpdate(Context({"/a", "/b"}), {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "request or response body error");
  EXPECT_EQ(AskedPaths(), std::vector<std::string>{"/a"});
}

TEST_F(CheckEndpointsTest, AManifestOverTheCapIsRefusedBeforeItIsParsed) {
  struct Case {
    const char* what;
    json route;
    std::string outcome;
  };
  // The limit is inclusive: exactly kMaxManifestBytes passes on to the parser, one byte more does
  // not. Without an announced length, counting the bytes as they arrive is the only way to notice
  // the excess.
  const Case cases[] = {
      {"endless, no length", {{"size", kMaxManifestBytes * 4}, {"length", "none"}}, kManifestTooLargeError},
      {"one byte over, chunked", {{"size", kMaxManifestBytes + 1}, {"length", "chunked"}}, kManifestTooLargeError},
      // Refused from the head alone: the server never gets to send it.
      {"announced far over", {{"size", 16}, {"length", 1u << 30}}, kManifestTooLargeError},
      // At the cap the body is read whole and parsed (it is no JSON).
      {"exactly the cap", {{"size", kMaxManifestBytes}}, "error decoding response body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve({{"/a", c.route}, {"/b", {{"json", Manifest()}}}});
    const auto result = CheckForUpdate(Context({"/a", "/b"}), {});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.outcome);
    // The check ends at once: a later endpoint is not asked.
    EXPECT_EQ(AskedPaths(), std::vector<std::string>{"/a"});
  }
}

TEST_F(CheckEndpointsTest, TheIdleAndTotalBoundsEndSilentAndSlowEndpoints) {
  Serve({{"/silent", {{"delay", 4}, {"json", Manifest()}}},
         {"/slow", {{"delay", 1.2}, {"json", Manifest()}}},
         {"/b", {{"json", Manifest("1.5.0")}}}});
  CheckOptions options;
  // One second without any data is well under the 4 s that the silent endpoint waits.
  options.idle_timeout = std::chrono::milliseconds(1000);
  // A silent endpoint is a transport failure, and the next one is asked.
  auto result = CheckForUpdate(Context({"/silent", "/b"}), options);
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->version, "1.5.0");

  // The total bound covers every endpoint together: two answers of 1.2 s each do
  // not fit in 2 s, so the second (each alone well within it) fails in transport.
  CheckOptions total;
  total.total_timeout = std::chrono::milliseconds(2000);
  // The 500 arrives after about 1.2 s and sends the check on to "/slow", which has about 0.8 s
  // left for an answer that takes 1.2 s. The error names "/slow" because a plain 500 leaves no
  // error of its own behind.
  Serve({{"/slow500", {{"delay", 1.2}, {"status", 500}}}, {"/slow", {{"delay", 1.2}, {"json", Manifest()}}}});
  result = CheckForUpdate(Context({"/slow500", "/slow"}), total);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "error sending request for url (" + Url("/slow") + ")");
}

TEST_F(CheckEndpointsTest, TransportFailuresAreRememberedAndLaterEndpointsAsked) {
  Serve({{"/b", {{"json", Manifest()}}}, {"/x", {{"status", 404}}}});
  // Nothing listens on port 1 of the loopback interface.
  const std::string refused = "https://127.0.0.1:1/update";
  auto result = CheckForUpdate(Context({refused, "/b"}), {});
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());

  // The 404 from "/x" does not overwrite the remembered connection failure, so the caller learns
  // about the first endpoint.
  result = CheckForUpdate(Context({refused, "/x"}), {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "error sending request for url (" + refused + ")");

  // Eleven redirects are one too many: a transport failure, remembered.
  result = CheckForUpdate(Context({"/redirect/11/b", "/x"}), {});
  ASSERT_FALSE(result.ok());
  // Only the start of the text is compared, which leaves open which address of the chain it names.
  EXPECT_EQ(result.message().rfind("error following redirect for url (", 0), 0u) << result.message();

  // A later manifest failure replaces a remembered transport failure.
  Serve({{"/bad", {{"json", {{"version", "one"}}}}}});
  // Both endpoints fail, first in transport and then on the version text "one". The later of the
  // two errors is the one returned.
  result = CheckForUpdate(Context({refused, "/bad"}), {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "unexpected character 'o' while parsing major version number");
}

TEST_F(CheckEndpointsTest, RedirectsStayOnHttpsUnlessInsecureTransportIsAllowed) {
  // A second server without TLS. Its own request log shows whether anything was sent over plain
  // http.
  auto plain = UpdateServer::Start({.plain_http = true, .routes = {{"/update", {{"json", Manifest()}}}}});
  ASSERT_TRUE(plain.ok()) << plain.message();
  Serve({{"/a", {{"redirect", (*plain)->Url("/update")}}}});

  // A redirect to plain http is a transport failure, remembered; nothing is asked there.
  auto result = CheckForUpdate(Context({"/a"}), {});
  ASSERT_FALSE(result.ok());
  // The error names the endpoint that was asked, not the address it redirected to.
  EXPECT_EQ(result.message(), "error following redirect for url (" + Url("/a") + ")");
  auto asked = (*plain)->Requests();
  ASSERT_TRUE(asked.ok()) << asked.message();
  // An empty log shows that the redirect was refused before a request went out, not after the
  // answer came back.
  EXPECT_TRUE(asked->empty());

  // The switch that lets endpoints use plain http lets their redirects go there too.
  CheckContext insecure = Context({"/a"});
  insecure.settings.dangerous_insecure_transport_protocol = true;
  result = CheckForUpdate(insecure, {});
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->version, "1.4.0");
}

TEST_F(CheckEndpointsTest, ARequestOverTheTimeoutIsATransportFailure) {
  Serve({{"/slow", {{"delay", 3}, {"json", Manifest()}}}, {"/b", {{"json", Manifest("1.5.0")}}}});
  CheckOptions options;
  // Well below the slow endpoint's 3 s, well above what a loopback request takes
  // in the sanitized build on a busy machine.
  options.timeout = std::chrono::milliseconds(1000);
  // The two manifests differ in version, so 1.5.0 below can only have come from "/b".
  const auto result = CheckForUpdate(Context({"/slow", "/b"}), options);
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->version, "1.5.0");
}

TEST_F(CheckEndpointsTest, TheProxyOptionCarriesEveryRequestAndStaysWithTheUpdate) {
  // The first endpoint answers 500 so that a single check makes two requests, and both have to
  // pass through the proxy.
  Serve({{"/a", {{"status", 500}}}, {"/b", {{"json", Manifest()}}}});
  auto proxy = testing::ConnectProxy::Start();
  ASSERT_TRUE(proxy.ok()) << proxy.message();
  CheckOptions options;
  options.proxy = (*proxy)->Url();
  const auto result = CheckForUpdate(Context({"/a", "/b"}), options);
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  // The proxy is kept in the pending update, so it is there for whoever handles the update next.
  EXPECT_EQ((*result)->proxy, (*proxy)->Url());
  const std::string tunnel = "CONNECT localhost:" + std::to_string(server_->port());
  // The server speaks HTTPS, so the proxy sees only CONNECT lines. Two of them mean that each
  // endpoint request opened its own tunnel.
  EXPECT_EQ((*proxy)->Log(), (std::vector<std::string>{tunnel, tunnel}));
}

TEST_F(CheckEndpointsTest, TheCertificateSwitchesReachTheClient) {
  // A server whose certificate no trusted authority signed.
  testing::TempDir dir;
  // Makes a self-signed certificate that does name localhost. The missing trusted issuer is then
  // the only thing wrong with it, and the name check cannot cause the failure.
  ASSERT_EQ(
      testing::RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                           "-days", "1", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout",
                           dir.File("key.pem"), "-out", dir.File("cert.pem")},
                          /*quiet=*/true),
      0);
  UpdateServerOptions server_options;
  server_options.cert = dir.File("cert.pem");
  server_options.key = dir.File("key.pem");
  server_options.routes = {{"/a", {{"json", Manifest()}}}};
  auto untrusted = UpdateServer::Start(server_options);
  ASSERT_TRUE(untrusted.ok()) << untrusted.message();
  const std::string endpoint = (*untrusted)->Url("/a");

  auto context = Context({endpoint});
  auto result = CheckForUpdate(context, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "error sending request for url (" + endpoint + ")");

  context.settings.dangerous_accept_invalid_certs = true;
  result = CheckForUpdate(context, {});
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_TRUE(result->has_value());
  // The switch is copied into the update's settings along with the rest.
  EXPECT_EQ((*result)->settings.dangerous_accept_invalid_certs, true);

  // A certificate from the trusted test authority, but for another name.
  const char* ca_dir = std::getenv("ORVANE_TEST_CA_DIR");
  // The directory must hold `ca.pem` and `ca.key` of the test authority, because the next
  // certificate is signed with them.
  ASSERT_NE(ca_dir, nullptr);
  ASSERT_TRUE(testing::WriteFile(dir.File("ext.cnf"), "subjectAltName=DNS:other.orvane.test\n"));
  ASSERT_EQ(
      testing::RunProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
                           "/CN=other.orvane.test", "-keyout", dir.File("other.key"), "-out", dir.File("other.csr")},
                          true),
      0);
  // This certificate has a trusted issuer but names another host, the reverse of the first one, so
  // each switch is tested against the single fault it covers.
  ASSERT_EQ(
      testing::RunProgram({"openssl", "x509", "-req", "-in", dir.File("other.csr"), "-CA",
                           std::string(ca_dir) + "/ca.pem", "-CAkey", std::string(ca_dir) + "/ca.key", "-set_serial",
                           "7", "-days", "1", "-extfile", dir.File("ext.cnf"), "-out", dir.File("other.pem")},
                          true),
      0);
  server_options.cert = dir.File("other.pem");
  server_options.key = dir.File("other.key");
  auto misnamed = UpdateServer::Start(server_options);
  ASSERT_TRUE(misnamed.ok()) << misnamed.message();
  // A fresh context turns the first switch off again. Otherwise the success below could not be
  // credited to the host name switch.
  context = Context({(*misnamed)->Url("/a")});
  result = CheckForUpdate(context, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "error sending request for url (" + (*misnamed)->Url("/a") + ")");
  context.settings.dangerous_accept_invalid_hostnames = true;
  result = CheckForUpdate(context, {});
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_TRUE(result->has_value());
}

TEST_F(CheckEndpointsTest, PlatformSelectionFailsEvenWithoutAnUpdate) {
  // 1.0.0 is older than the running 1.3.0 and would give no update, yet the check fails. The
  // platform entry is thus looked up before the versions decide the outcome.
  json msi_only = Manifest("1.0.0");
  msi_only["platforms"] = {{"windows-x86_64-msi", {{"url", kArtefactUrl}, {"signature", "s"}}}};
  Serve({{"/a", {{"json", msi_only}}}});
  const auto result = CheckForUpdate(Context({"/a"}), {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(),
            "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in the "
            "response `platforms` object");

  CheckOptions custom;
  // An explicit target is looked up under that one name, without the fallback from
  // installer-specific to general key that the default target gets.
  custom.target = "custom";
  Serve({{"/a", {{"json", Manifest()}}}});
  const auto missing = CheckForUpdate(Context({"/a"}), custom);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "the platform `custom` was not found in the response `platforms` object");
}

TEST_F(CheckEndpointsTest, AllowDowngradesTakesAnyOtherVersion) {
  Serve({{"/a", {{"json", Manifest("1.2.0")}}}});
  CheckOptions options;
  // The test for an update changes from "newer" to "different": 1.2.0 is offered to 1.3.0, but not
  // to an installation that is already at 1.2.0.
  options.allow_downgrades = true;
  const auto result = CheckForUpdate(Context({"/a"}), options);
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->version, "1.2.0");
  const auto same = CheckForUpdate(Context({"/a"}, "1.2.0"), options);
  ASSERT_TRUE(same.ok());
  EXPECT_FALSE(same->has_value());
}

TEST_F(CheckEndpointsTest, SinglePlatformManifestServesAnyTarget) {
  // The URL and signature stand at the top level with no `platforms` object, so there is no key to
  // match and the custom target is accepted. Notes and date are optional.
  Serve({{"/a", {{"json", {{"version", "1.4.0"}, {"url", kArtefactUrl}, {"signature", "s"}}}}}});
  CheckOptions options;
  options.target = "custom";
  const auto result = CheckForUpdate(Context({"/a"}), options);
  ASSERT_TRUE(result.ok()) << result.message();
  ASSERT_TRUE(result->has_value());
  EXPECT_EQ((*result)->download_url, kArtefactUrl);
  EXPECT_EQ((*result)->target, "custom");
  EXPECT_FALSE((*result)->date.has_value());
}

TEST_F(CheckEndpointsTest, PreparationFailuresComeFirst) {
  Serve({{"/a", {{"json", Manifest()}}}});
  // An empty endpoint list is reported before anything else is looked at.
  auto context = Context({});
  auto result = CheckForUpdate(context, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "Updater does not have any endpoints set.");

  context = Context({"/a"});
  // A bare file name has no parent directory, so no extract path can be derived from it.
  context.executable_path = [] { return Result<std::string>(std::string("orvane")); };
  result = CheckForUpdate(context, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "Failed to determine updater package extract path.");

  // An error from the callback reaches the caller with its text unchanged.
  context.executable_path = [] { return Result<std::string>(Error("No such file or directory (os error 2)")); };
  result = CheckForUpdate(context, {});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "No such file or directory (os error 2)");
  // Covers all three checks above, since Serve() ran once at the start: none of them sent a
  // request.
  EXPECT_TRUE(AskedPaths().empty());
}

TEST_F(CheckEndpointsTest, AnUnparsableTemplatedUrlEndsTheCheckAtOnce) {
  Serve({{"/b", {{"json", Manifest()}}}});
  auto context = Context({"https://{{target}}.orvane.test/u", "/b"});
  CheckOptions options;
  // The space lands in the host name once the template is filled, and the address no longer
  // parses. Unlike an endpoint that cannot be reached, this ends the check before the valid "/b"
  // is tried.
  options.target = "a b";
  const auto result = CheckForUpdate(context, options);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.message(), "forbidden domain code point");
  EXPECT_TRUE(AskedPaths().empty());
}

}  // namespace
}  // namespace orvane::updater
