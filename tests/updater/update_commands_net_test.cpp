#include "updater/update_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/base64.h"
#include "support/semver.h"
#include "tests/testing/bridge/bridge_fixture.h"
#include "tests/testing/minisign_signer.h"
#include "tests/testing/update_server.h"

namespace orvane::updater {
namespace {

using nlohmann::json;
using testing::MinisignKeyPair;
using testing::UpdateServer;

// A list of [name, value] pairs (a braced list alone would make an object).
json Pairs(std::initializer_list<std::vector<json>> pairs) {
  // Filled by push_back, so a header given twice keeps both entries and their order.
  json list = json::array();
  for (const auto& pair : pairs) list.push_back(json(pair));
  return list;
}

std::string Artefact() {
  std::string bytes;
  // The pattern repeats every 251 bytes, an odd length. Losing a block whose size is a power of
  // two shifts the rest, so the signature check would notice.
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i % 251));
  return bytes;
}

// Shared set-up for the command tests. The static server and key are made once, and the
// constructor builds a fresh environment around them for each test. Tests choose a manifest with
// UseEndpoint, send commands through Run or CheckOk, and read the effects from the channel
// messages, the recorded requests, the resource table and the installed_ lists.
class UpdateCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new MinisignKeyPair();
    auto server = UpdateServer::Start();
    ASSERT_TRUE(server.ok()) << server.message();
    // The raw pointer taken over here is deleted in TearDownTestSuite.
    server_ = server->release();
    const std::string artefact = Artefact();
    const std::string good = base64::Encode(key_->Sign(std::string_view(artefact)));
    // A genuine signature by the right key, but over other bytes. /badsig therefore fails only
    // when the downloaded content is compared, not while the signature is read.
    const std::string other = base64::Encode(key_->Sign(std::string_view("something else")));
    auto manifest = [](const std::string& version, const std::string& url, const std::string& signature) {
      return json{{"json",
                   {{"version", version},
                    {"notes", "Notes of " + version},
                    {"pub_date", "2024-05-01T12:30:00.250+02:00"},
                    {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", signature}}}}}}}};
    };
    // /empty keeps the signature of the full artefact while its URL delivers no bytes. The
    // manifest URLs need server_->Url, so the routes can only be added once the server runs.
    ASSERT_TRUE(server_
                    ->AddRoutes({{"/latest", manifest("2.0.0", server_->Url("/artefact"), good)},
                                 {"/older", manifest("1.0.0", server_->Url("/artefact"), good)},
                                 {"/badsig", manifest("2.0.0", server_->Url("/artefact"), other)},
                                 {"/empty", manifest("2.0.0", server_->Url("/empty-artefact"), good)},
                                 {"/none", {{"status", 204}}},
                                 {"/artefact", {{"body_base64", base64::Encode(std::string_view(artefact))}}},
                                 {"/empty-artefact", {{"body", ""}}}})
                    .ok());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete key_;
  }

  UpdateCommandsTest() {
    webviews_->views["main"] = bridge::WebviewInfo{"main", "main"};
    env_.resources = tables_;
    env_.channels = bridge::ChannelRoute{webviews_, std::make_shared<bridge::ChannelDataQueue>()};
    // Runs each task at once on the calling thread, so the reply is already there when
    // HandleUpdateCommand returns. Run depends on this, as its responder refers to a local
    // variable.
    env_.spawn = [](std::function<void()> task) { task(); };
    // Reads install_result_ at the time of the call, so a test can change the outcome between two
    // installs. Calls that are told to fail are recorded too.
    env_.install = [this](std::span<const std::uint8_t> bytes, const PendingUpdate& update) -> Status {
      installed_.push_back(bytes.size());
      installed_versions_.push_back(update.version);
      return install_result_;
    };
    UseEndpoint("/latest");
    // The server outlives a single test, so requests from earlier ones have to be dropped before
    // headers are counted.
    EXPECT_TRUE(server_->ClearRequests().ok());
  }

  void UseEndpoint(const std::string& path) {
    // The path is captured by value because the function runs later, when a check asks for its
    // context.
    env_.check_context = [path]() -> Result<CheckContext> {
      CheckContext context;
      context.settings.endpoints = {server_->Url(path)};
      context.settings.pubkey = key_->PublicKeyBase64();
      // Lies between the served versions: 2.0.0 is an update and 1.0.0 a downgrade.
      context.current_version = *semver::Version::Parse("1.3.0");
      context.app_name = "Orvane";
      // The preferred key for this build is windows-x86_64-nsis, which the served manifests lack,
      // so the checks go through the fallback windows-x86_64.
      context.build = BuildFacts{"windows", "x86_64", config::BundleType::kNsis};
      context.executable_path = [] { return Result<std::string>(std::string("/opt/orvane/orvane")); };
      return context;
    };
  }

  // Runs one command from the web view "main"; returns the reply (ok, text).
  std::pair<bool, std::string> Run(const std::string& command, json args) {
    std::optional<bridge::InvokeResponse> response;
    bridge::Invoke invoke;
    invoke.command = command;
    invoke.cmd = "plugin:updater|" + command;
    invoke.body = std::move(args);
    invoke.webview = bridge::WebviewInfo{"main", "main"};
    invoke.responder = bridge::InvokeResponder([&](bridge::InvokeResponse r) { response = std::move(r); });
    EXPECT_TRUE(HandleUpdateCommand(invoke, env_));
    EXPECT_TRUE(response.has_value());
    // Keeps a missing reply a test failure instead of reading an empty optional.
    if (!response) return {false, ""};
    return {response->ok(), response->data()};
  }

  json CheckOk(json args = json::object()) {
    // For a check that should find an update. A check without one also succeeds but answers null,
    // which has no rid to read.
    auto [ok, text] = Run("check", std::move(args));
    EXPECT_TRUE(ok) << text;
    return json::parse(text);
  }

  // The channel messages sent to callback 7 since the last call, as JSON texts.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> messages;
    for (const std::string& script : webviews_->scripts) {
      // The 7 matches the "__CHANNEL__:7" that the tests pass as onEvent. The message is what
      // stands between this prefix and the last ", index: "; searching from the end keeps a
      // message that contains the same text whole.
      const std::string prefix = "window.__BRIDGE_INTERNALS__.runCallback(7, { message: ";
      if (!script.starts_with(prefix)) continue;
      messages.push_back(script.substr(prefix.size(), script.rfind(", index: ") - prefix.size()));
    }
    // Scripts that did not match are dropped as well, so the next call starts empty.
    webviews_->scripts.clear();
    return messages;
  }

  std::vector<std::string> RequestHeaders(const std::string& name) const {
    std::vector<std::string> values;
    auto requests = server_->Requests();
    EXPECT_TRUE(requests.ok());
    for (const json& request : *requests) {
      for (const json& header : request.at("headers")) {
        std::string n = header[0];
        // Header names do not depend on letter case, so they are compared in lower case and
        // callers must pass a lower-case name.
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Each value carries the request path in front, as in "/latest page/2", which shows
        // whether a check or a download sent it.
        if (n == name) values.push_back(request.at("path").get<std::string>() + " " + header[1].get<std::string>());
      }
    }
    return values;
  }

  static MinisignKeyPair* key_;
  static UpdateServer* server_;
  std::shared_ptr<bridge::testing::FakeWebviews> webviews_ = std::make_shared<bridge::testing::FakeWebviews>();
  std::shared_ptr<host::ResourceTables> tables_ = std::make_shared<host::ResourceTables>();
  UpdateCommandEnv env_;
  std::vector<std::size_t> installed_;
  std::vector<std::string> installed_versions_;
  Status install_result_ = Ok();
};

MinisignKeyPair* UpdateCommandsTest::key_ = nullptr;
UpdateServer* UpdateCommandsTest::server_ = nullptr;

TEST_F(UpdateCommandsTest, CheckAnswersWithOrderedMetadataAndKeepsThePendingUpdate) {
  auto [ok, text] = Run("check", json::object());
  ASSERT_TRUE(ok) << text;
  json metadata = json::parse(text);
  auto rid = metadata.at("rid").get<std::uint32_t>();
  // Compared as text, because parsing into json sorts the members and would hide their order. The
  // fraction .250 of the manifest comes back as .25.
  EXPECT_TRUE(
      text.starts_with("{\"rid\":" + std::to_string(rid) +
                       ",\"currentVersion\":\"1.3.0\",\"version\":\"2.0.0\",\"date\":\"2024-05-01T12:30:00.25+02:00\","
                       "\"body\":\"Notes of 2.0.0\",\"rawJson\":{"))
      << text;
  EXPECT_EQ(metadata["rawJson"]["platforms"]["windows-x86_64"]["url"], server_->Url("/artefact"));
  EXPECT_TRUE(tables_->Webview("main")->Get<PendingUpdateResource>(rid).ok());

  UseEndpoint("/none");
  EXPECT_EQ(Run("check", json::object()), std::pair(true, std::string("null")));
  UseEndpoint("/older");
  EXPECT_EQ(Run("check", json::object()), std::pair(true, std::string("null")));
  EXPECT_EQ(CheckOk({{"allowDowngrades", true}})["version"], "1.0.0");
  // One entry from the first check and one from the permitted downgrade. The two checks that
  // answered null stored nothing.
  EXPECT_EQ(tables_->Webview("main")->size(), 2u);
}

TEST_F(UpdateCommandsTest, CheckHeadersReplaceByNameAndAreValidated) {
  // The first two names differ only in letter case, so the later value replaces the earlier and
  // one header is sent. A tab inside a value is allowed, unlike the newline and the delete
  // character below.
  CheckOk({{"headers", Pairs({{"User-Agent", "first/1"}, {"user-agent", "page/2"}, {"X-Tab", "a\tb"}})}});
  EXPECT_EQ(RequestHeaders("user-agent"), std::vector<std::string>{"/latest page/2"});
  EXPECT_EQ(RequestHeaders("x-tab"), std::vector<std::string>{"/latest a\tb"});

  struct Case {
    json args;
    std::string error;
  };
  const Case cases[] = {
      {{{"headers", Pairs({{"bad name", "x"}})}}, "invalid HTTP header name"},
      {{{"headers", Pairs({{"", "x"}})}}, "invalid HTTP header name"},
      {{{"headers", Pairs({{"X-A", "line\nbreak"}})}}, "failed to parse header value"},
      {{{"headers", Pairs({{"X-A", "del\x7f"}})}}, "failed to parse header value"},
      {{{"headers", Pairs({{"X-A"}})}},
       "invalid args `headers` for command `check`: invalid length 1, expected a tuple of size 2"},
      {{{"headers", Pairs({{"X-A", 5}})}},
       "invalid args `headers` for command `check`: invalid type: integer `5`, expected a string"},
      {{{"timeout", -1}}, "invalid args `timeout` for command `check`: invalid value: integer `-1`, expected u64"},
      {{{"timeout", 1.5}},
       "invalid args `timeout` for command `check`: invalid type: floating point `1.5`, expected u64"},
      {{{"proxy", "not a url"}}, "relative URL without a base"},
      {{{"allowDowngrades", "yes"}},
       "invalid args `allowDowngrades` for command `check`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const Case& c : cases) {
    auto [ok, text] = Run("check", c.args);
    EXPECT_FALSE(ok) << c.args;
    // An error reply is a JSON string with quotes around it, so it is parsed before the
    // comparison.
    EXPECT_EQ(json::parse(text), c.error) << c.args;
  }
  EXPECT_EQ(tables_->Webview("main")->size(), 1u);  // only the first, valid check added one
}

TEST_F(UpdateCommandsTest, DownloadStreamsProgressAndEachDownloadGetsItsOwnBytes) {
  auto rid = CheckOk({{"headers", Pairs({{"X-Check", "1"}})}})["rid"].get<std::uint32_t>();
  webviews_->scripts.clear();
  // Drops the request of the check itself, which carried X-Check too, so the lists below hold just
  // the download's headers.
  ASSERT_TRUE(server_->ClearRequests().ok());

  auto [ok, first] = Run("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_TRUE(ok) << first;
  std::vector<std::string> messages = TakeMessages();
  // At least Started, one Progress and Finished. The number of chunks depends on how the data
  // arrives, so only their sum is compared.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front(), "{\"event\":\"Started\",\"data\":{\"contentLength\":300000}}");
  EXPECT_EQ(messages.back(), "{\"event\":\"Finished\"}");
  std::uint64_t total = 0;
  // Leaves out the first and last message: with five messages i runs from 1 to 3.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    json progress = json::parse(messages[i]);
    ASSERT_EQ(progress["event"], "Progress") << messages[i];
    total += progress["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(total, 300000u);
  // The check's headers travel with the download; Accept is the download's own.
  EXPECT_EQ(RequestHeaders("x-check"), std::vector<std::string>{"/artefact 1"});
  EXPECT_EQ(RequestHeaders("accept"), std::vector<std::string>{"/artefact application/octet-stream"});

  // Headers given to a download replace the check's entirely, repeated names kept.
  ASSERT_TRUE(server_->ClearRequests().ok());
  auto [ok2, second] =
      Run("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}, {"headers", Pairs({{"X-Dl", "a"}, {"X-Dl", "b"}})}});
  ASSERT_TRUE(ok2) << second;
  // The replies are the ids of the stored bytes, so two downloads of one update must not share an
  // id.
  EXPECT_NE(first, second);
  EXPECT_TRUE(RequestHeaders("x-check").empty());
  EXPECT_EQ(RequestHeaders("x-dl"), (std::vector<std::string>{"/artefact a", "/artefact b"}));
  EXPECT_EQ(RequestHeaders("accept"), std::vector<std::string>{"/artefact application/octet-stream"});
  // The stored pending update was not changed by the download's headers.
  auto pending = tables_->Webview("main")->Get<PendingUpdateResource>(rid);
  ASSERT_TRUE(pending.ok());
  ASSERT_EQ((*pending)->update.headers.size(), 1u);
  EXPECT_EQ((*pending)->update.headers[0].name, "X-Check");
  // The pending update and the bytes of two downloads.
  EXPECT_EQ(tables_->Webview("main")->size(), 3u);
}

TEST_F(UpdateCommandsTest, FailedSignatureStillReportsProgressAndCreatesNothing) {
  UseEndpoint("/badsig");
  auto rid = CheckOk()["rid"].get<std::uint32_t>();
  webviews_->scripts.clear();
  auto [ok, text] = Run("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}});
  EXPECT_FALSE(ok);
  EXPECT_FALSE(json::parse(text).get<std::string>().empty());
  std::vector<std::string> messages = TakeMessages();
  // The chunks are reported before the signature is judged, so a page sees Finished even though
  // the command then fails. The reply, not the last event, tells whether the download worked.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_TRUE(messages.front().starts_with("{\"event\":\"Started\""));
  EXPECT_EQ(messages.back(), "{\"event\":\"Finished\"}");
  // Only the pending update is there; bytes with a wrong signature get no resource.
  EXPECT_EQ(tables_->Webview("main")->size(), 1u);

  // An empty body sends only Finished.
  UseEndpoint("/empty");
  rid = CheckOk()["rid"].get<std::uint32_t>();
  webviews_->scripts.clear();
  (void)Run("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}});
  // Started comes with the first data, so a body without any never sends it. The command's reply
  // is ignored here.
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"{\"event\":\"Finished\"}"});
}

TEST_F(UpdateCommandsTest, InstallUsesTheBytesOnceAndKeepsBothOnFailure) {
  auto rid = CheckOk()["rid"].get<std::uint32_t>();
  // A successful download answers with the bare id as text. An error text starts with a quote, and
  // stoul would throw on it.
  auto bytes_rid = std::stoul(Run("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}}).second);

  // The invalid-id text names the id that failed, the update's first.
  EXPECT_EQ(Run("install", {{"updateRid", bytes_rid}, {"bytesRid", rid}}),
            std::pair(false, "\"The resource id " + std::to_string(bytes_rid) + " is invalid.\""));
  // Here the update id is right and the same id is given for the bytes, so the lookup of the bytes
  // is what fails.
  EXPECT_EQ(Run("install", {{"updateRid", rid}, {"bytesRid", rid}}),
            std::pair(false, "\"The resource id " + std::to_string(rid) + " is invalid.\""));
  EXPECT_TRUE(installed_.empty());

  install_result_ = Error("installer failed");
  EXPECT_EQ(Run("install", {{"updateRid", rid}, {"bytesRid", bytes_rid}}),
            std::pair(false, std::string("\"installer failed\"")));
  // Update and bytes both survive the failed install, which lets the page try again without a new
  // download.
  EXPECT_EQ(tables_->Webview("main")->size(), 2u);

  install_result_ = Ok();
  EXPECT_EQ(Run("install", {{"updateRid", rid}, {"bytesRid", bytes_rid}}), std::pair(true, std::string("null")));
  // One entry for the failed attempt and one for the repeat, both with the full 300,000 bytes.
  EXPECT_EQ(installed_, (std::vector<std::size_t>{300000, 300000}));
  EXPECT_EQ(tables_->Webview("main")->size(), 1u);  // the bytes are spent, the update stays

  // Download and install in one: no bytes resource, the version handed over.
  EXPECT_EQ(Run("download_and_install", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}}),
            std::pair(true, std::string("null")));
  EXPECT_EQ(installed_versions_.back(), "2.0.0");
  // Still just the update, since the combined command stores no bytes and does not use the update
  // up.
  EXPECT_EQ(tables_->Webview("main")->size(), 1u);

  // A closed update is gone for downloads too.
  ASSERT_TRUE(tables_->Webview("main")->Close(rid).ok());
  EXPECT_EQ(Run("download", {{"rid", rid}, {"onEvent", "__CHANNEL__:7"}}),
            std::pair(false, "\"The resource id " + std::to_string(rid) + " is invalid.\""));
  // The update is already closed here, yet the reply is about onEvent: arguments are checked
  // before the id is looked up.
  EXPECT_EQ(Run("download", {{"rid", rid}, {"onEvent", "channel"}}).second,
            "\"invalid args `onEvent` for command `download`: invalid channel value `channel`, expected a string "
            "in the `__CHANNEL__:ID` format\"");
}

TEST(UpdateMetadataTest, DateThatCannotBeWrittenFailsTheCheck) {
  PendingUpdate update;
  update.current_version = "1.3.0";
  update.version = "2.0.0";
  // RFC 3339 writes an offset in hours and minutes, so one of 30 seconds has no written form.
  update.date = rfc3339::DateTime{2024, 5, 1, 12, 30, 0, 0, 30};  // an offset with seconds
  auto metadata = UpdateMetadata(1, update);
  ASSERT_FALSE(metadata.ok());
  EXPECT_EQ(metadata.message(), "Failed to format date");
  // A missing date is no error and appears as null, unlike one that cannot be written.
  update.date.reset();
  metadata = UpdateMetadata(1, update);
  ASSERT_TRUE(metadata.ok());
  // The dumped text also fixes the order of the members, and absent values stay in as null instead
  // of being left out.
  EXPECT_EQ(metadata->dump(),
            R"({"rid":1,"currentVersion":"1.3.0","version":"2.0.0","date":null,"body":null,"rawJson":null})");
}

}  // namespace
}  // namespace orvane::updater
