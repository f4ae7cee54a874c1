#include "bridge/transport/scheme_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/request_limits.h"
#include "tests/testing/bridge/bridge_fixture.h"

namespace orvane::bridge {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using namespace orvane::bridge::testing;

class SchemeHandlerTest : public ::testing::Test {
 protected:
  // Sends one request; returns the reply, or nullopt when none was made.
  std::optional<engine::SchemeResponse> Send(const engine::SchemeRequest& request, const std::string& body = "{}") {
    // The reply function writes to this local by reference, so a handler in these tests must
    // answer before the call returns.
    std::optional<engine::SchemeResponse> reply;
    Dispatcher dispatcher = bridge.MakeDispatcher();
    HandleSchemeRequest(
        request,
        [&](std::size_t limit) {
          ++body_reads;
          read_limit = limit;
          // Hands over one byte more than the limit when the body has it. That extra byte tells
          // the handler that the body is too long, without the rest being read.
          return body.substr(0, limit + 1);
        },
        [&](engine::SchemeResponse r) { reply = std::move(r); }, bridge.webviews, dispatcher);
    return reply;
  }

  // The default path decodes to the command `plugin:test|echo`.
  std::optional<engine::SchemeResponse> Post(const HeaderList& headers, const std::string& body = "{}",
                                             const std::string& path = "/plugin%3Atest%7Cecho") {
    return Send(SchemeRequestFor(path, headers), body);
  }

  BridgeFixture bridge;
  int body_reads = 0;
  std::size_t read_limit = 0;
};

TEST_F(SchemeHandlerTest, ParseFailuresAnswer500WithTheFirstFailingStepsText) {
  struct Case {
    const char* what;
    HeaderList headers;
    std::string text;
  };
  const HeaderList ok = SenderHeaders();
  const Case cases[] = {
      {"no bridge headers at all", {}, "missing Bridge-Invoke-Key header"},
      {"content type checked before the key", {{"Content-Type", "json"}}, "unknown content type"},
      {"content type with a bad parameter", With(ok, "Content-Type", "application/json; charset"),
       "unknown content type"},
      {"missing key", With(ok, "Bridge-Invoke-Key", std::nullopt), "missing Bridge-Invoke-Key header"},
      {"key with a control byte", With(ok, "Bridge-Invoke-Key", std::string("abc\x01", 4)),
       "Bridge invoke key header value must be a string"},
      {"key checked before Origin", With(With(ok, "Origin", std::nullopt), "Bridge-Invoke-Key", std::nullopt),
       "missing Bridge-Invoke-Key header"},
      {"missing Origin", With(ok, "Origin", std::nullopt), "missing Origin header"},
      {"Origin not text", With(ok, "Origin", "https://\xC3\xA9.test"), "Origin header value must be a string"},
      {"Origin not a URL", With(ok, "Origin", "app.orvane.test"), "Origin header is not a valid URL"},
      {"Origin checked before the callback", With(With(ok, "Origin", "nil"), "Bridge-Callback", std::nullopt),
       "Origin header is not a valid URL"},
      {"missing callback", With(ok, "Bridge-Callback", std::nullopt), "missing Bridge-Callback header"},
      {"callback not text", With(ok, "Bridge-Callback", "1\x7F"), "Bridge callback header value must be a string"},
      {"callback minus one", With(ok, "Bridge-Callback", "-1"),
       "Bridge callback header value must be a numeric string"},
      {"callback 2^32", With(ok, "Bridge-Callback", "4294967296"),
       "Bridge callback header value must be a numeric string"},
      {"callback empty", With(ok, "Bridge-Callback", ""), "Bridge callback header value must be a numeric string"},
      {"callback with a space", With(ok, "Bridge-Callback", "1 "),
       "Bridge callback header value must be a numeric string"},
      {"callback checked before the error", With(With(ok, "Bridge-Callback", "x"), "Bridge-Error", std::nullopt),
       "Bridge callback header value must be a numeric string"},
      {"missing error", With(ok, "Bridge-Error", std::nullopt), "missing Bridge-Error header"},
      {"error not text", With(ok, "Bridge-Error", "\t\xFF"), "Bridge error header value must be a string"},
      {"error not a number", With(ok, "Bridge-Error", "0x10"), "Bridge error header value must be a numeric string"},
      {"text/plain", With(ok, "Content-Type", "text/plain"), "content type text/plain is not implemented"},
      {"type as sent", With(ok, "Content-Type", "Text/HTML;charset=utf-8"),
       "content type Text/HTML;charset=utf-8 is not implemented"},
  };
  for (const Case& c : cases) {
    auto reply = Post(c.headers);
    ASSERT_TRUE(reply) << c.what;
    EXPECT_EQ(reply->status, 500) << c.what;
    EXPECT_EQ(reply->body, c.text) << c.what;
    EXPECT_THAT(reply->headers,
                ElementsAre(Pair("Content-Type", "text/plain"), Pair("Access-Control-Allow-Origin", "*"),
                            Pair("Access-Control-Expose-Headers", "Bridge-Response")))
        << c.what;
  }
  EXPECT_EQ(body_reads, 0) << "no failing head reads the body";
  EXPECT_TRUE(bridge.handled.empty());
}

TEST_F(SchemeHandlerTest, MalformedJsonBodyAnswers500WithTheParserMessage) {
  auto reply = Post(SenderHeaders(), "{\"a\": ");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 500);
  EXPECT_THAT(reply->body, ::testing::HasSubstr("parse error"));
  // The JSON library's own message starts with a `[json.exception...]` tag; the page gets the text
  // without it.
  EXPECT_THAT(reply->body, ::testing::Not(::testing::HasSubstr("[json.exception")));
  EXPECT_TRUE(bridge.handled.empty());
}

TEST_F(SchemeHandlerTest, WrongKeyIsRefusedWithoutAReplyAndItsBodyIsNeverRead) {
  // An empty key is a header that is present, so it counts as wrong rather than missing and gets
  // no error text.
  for (std::string key : {"abcdefghij012345678X", "abcdefghij0123456789 ", ""}) {
    // The body is not JSON, so parsing it would show up as a 500 with a parser message.
    auto reply = Post(With(SenderHeaders(), "Bridge-Invoke-Key", key), "not even json");
    ASSERT_TRUE(reply) << key << ": the engine is told to let the request go";
    EXPECT_TRUE(reply->refused) << key;
    EXPECT_EQ(reply->body, "") << key;
    EXPECT_TRUE(reply->headers.empty()) << key;
  }
  EXPECT_EQ(body_reads, 0);
  EXPECT_TRUE(bridge.handled.empty());
  EXPECT_TRUE(bridge.queries.empty()) << "no authorization for a request with a wrong key";
}

TEST_F(SchemeHandlerTest, OptionsAndOtherMethodsWhateverTheHeaders) {
  // Browsers send OPTIONS as a CORS preflight, which does not carry the values of the bridge
  // headers, so it has to pass without them.
  auto options = Send(SchemeRequestFor("/anything/at/all", {}, "OPTIONS"));
  ASSERT_TRUE(options);
  EXPECT_EQ(options->status, 200);
  EXPECT_EQ(options->body, "");
  EXPECT_THAT(options->headers,
              ElementsAre(Pair("Access-Control-Allow-Headers", "*"), Pair("Access-Control-Allow-Origin", "*"),
                          Pair("Access-Control-Expose-Headers", "Bridge-Response")));
  // `post` is in the list because methods are compared with case.
  for (const char* method : {"GET", "PUT", "DELETE", "post"}) {
    auto reply = Send(SchemeRequestFor("/plugin%3Atest%7Cecho", SenderHeaders(), method));
    ASSERT_TRUE(reply) << method;
    EXPECT_EQ(reply->status, 405) << method;
    EXPECT_EQ(reply->body, "only POST and OPTIONS are allowed");
    EXPECT_EQ(HeaderOf(*reply, "Content-Type"), "text/plain");
    EXPECT_EQ(HeaderOf(*reply, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(HeaderOf(*reply, "Access-Control-Expose-Headers"), "Bridge-Response");
  }
  EXPECT_EQ(body_reads, 0);
}

TEST_F(SchemeHandlerTest, VanishedWebviewAnswers500) {
  // A posted message from a vanished web view gets nothing, but a request is still answered.
  bridge.webviews.views.clear();
  auto reply = Post(SenderHeaders());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 500);
  EXPECT_EQ(reply->body, "failed to acquire webview reference");
}

TEST_F(SchemeHandlerTest, BodyFollowsTheMediaType) {
  std::vector<std::string> bodies;
  // The body is either raw bytes or JSON; the prefix records which of the two the command saw.
  bridge.plugin_handler = [&](Invoke& invoke) {
    if (auto* raw = std::get_if<RawBytes>(&invoke.body)) {
      bodies.push_back("raw:" + raw->bytes);
    } else {
      bodies.push_back("json:" + std::get<nlohmann::json>(invoke.body).dump());
    }
    invoke.responder.Resolve(nullptr);
    return true;
  };
  struct Case {
    std::optional<std::string> type;
    std::string body, seen;
  };
  // An empty JSON body counts as `{}`. Case and parameters of the media type are ignored, so
  // `APPLICATION/JSON` and a charset still give JSON, while a request without a type stays raw.
  // Lengths are spelled out where a string holds a zero byte: `raw:` and two bytes make 6.
  const Case cases[] = {
      {"application/json", "", "json:{}"},
      {"application/json", "[1,\"x\"]", "json:[1,\"x\"]"},
      {"APPLICATION/JSON", "{\"a\":1}", "json:{\"a\":1}"},
      {"application/json; charset=utf-8", "7", "json:7"},
      {std::nullopt, std::string("\x00\xFF", 2), std::string("raw:\x00\xFF", 6)},
      {"application/octet-stream", "", "raw:"},
      {std::string("application/json\x01", 17), "{}", "raw:{}"},  // not text: counts as octet-stream
  };
  for (const Case& c : cases) {
    auto reply = Post(With(SenderHeaders(), "Content-Type", c.type), c.body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(HeaderOf(*reply, "Bridge-Response"), "ok") << c.seen << " " << reply->body;
  }
  // Each case must have reached the handler once, or the comparison by index below would pair the
  // wrong entries.
  ASSERT_EQ(bodies.size(), std::size(cases));
  for (std::size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i], cases[i].seen);
}

TEST_F(SchemeHandlerTest, BodiesOverTheLimitAreRefusedWithoutReadingTheRest) {
  std::vector<std::size_t> sizes;
  bridge.plugin_handler = [&](Invoke& invoke) {
    sizes.push_back(std::get<RawBytes>(invoke.body).bytes.size());
    invoke.responder.Resolve(nullptr);
    return true;
  };
  const HeaderList raw = With(SenderHeaders(), "Content-Type", "application/octet-stream");
  const HeaderList json = SenderHeaders();
  struct Case {
    const HeaderList* headers;
    std::size_t size;
    int status;
  };
  const Case cases[] = {
      {&raw, kMaxRequestBodyBytes, 200},
      {&raw, kMaxRequestBodyBytes + 1, 413},
      {&json, kMaxRequestBodyBytes + 1, 413},  // refused before the JSON parser sees it
  };
  for (const Case& c : cases) {
    auto reply = Post(*c.headers, std::string(c.size, '1'));
    ASSERT_TRUE(reply) << c.size;
    EXPECT_EQ(read_limit, kMaxRequestBodyBytes);
    EXPECT_EQ(reply->status, c.status) << c.size;
    if (c.status == 413) {
      EXPECT_EQ(reply->body, "request body is larger than the limit of 16842752 bytes");
      EXPECT_EQ(HeaderOf(*reply, "Content-Type"), "text/plain");
      EXPECT_EQ(HeaderOf(*reply, "Access-Control-Allow-Origin"), "*");
    }
  }
  EXPECT_EQ(sizes, std::vector<std::size_t>{kMaxRequestBodyBytes});
}

TEST_F(SchemeHandlerTest, CallbackIdsAcceptAPlusAndTheWholeRange) {
  // 4294967295 is 2^32 - 1; the next number is among the parse failures above.
  for (const char* id : {"+7", "0", "4294967295", "007"}) {
    auto reply = Post(With(SenderHeaders(), "Bridge-Callback", id));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << id << ": " << reply->body;
  }
}

TEST_F(SchemeHandlerTest, RepliesCarryTheResponseKindAndCorsHeadersLast) {
  bridge.plugin_handler = [](Invoke& invoke) {
    // The path names `plugin:test|json`, while the handler sees only the part after the bar as the
    // command.
    if (invoke.command == "json") invoke.responder.Respond(InvokeResponse::OkJson("{\"a\":[1,2]}"));
    if (invoke.command == "raw") invoke.responder.Respond(InvokeResponse::OkRaw(std::string("\x01\x02", 2)));
    if (invoke.command == "fail") invoke.responder.Reject("it \"broke\"");
    return true;
  };
  struct Case {
    const char* path;
    std::string type, body, kind;
  };
  // A rejected command still answers with status 200; the page tells the failure from
  // `Bridge-Response: error`. The reason is sent as a JSON string, so its quotes arrive escaped.
  const Case cases[] = {
      {"/plugin%3Atest%7Cjson", "application/json", "{\"a\":[1,2]}", "ok"},
      {"/plugin%3Atest%7Craw", "application/octet-stream", std::string("\x01\x02", 2), "ok"},
      {"/plugin%3Atest%7Cfail", "application/json", "\"it \\\"broke\\\"\"", "error"},
  };
  for (const Case& c : cases) {
    auto reply = Post(SenderHeaders(), "{}", c.path);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, c.body);
    EXPECT_THAT(reply->headers, ElementsAre(Pair("Content-Type", c.type), Pair("Bridge-Response", c.kind),
                                            Pair("Access-Control-Allow-Origin", "*"),
                                            Pair("Access-Control-Expose-Headers", "Bridge-Response")))
        << c.path;
  }
}

// A large reply reaches the engine in the storage the command filled: moved
// all the way, never copied.
TEST_F(SchemeHandlerTest, ALargeReplyKeepsTheCommandsStorage) {
  const char* filled = nullptr;
  bridge.plugin_handler = [&filled](Invoke& invoke) {
    std::string bytes(std::size_t{4} << 20, '\x5a');
    // Noted before the move, which leaves `bytes` without its block. A string of 4 MiB lives on
    // the heap, so an equal address at the end means that the block itself was passed along.
    filled = bytes.data();
    invoke.responder.Respond(InvokeResponse::OkRaw(std::move(bytes)));
    return true;
  };
  auto reply = Post(SenderHeaders());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body.size(), std::size_t{4} << 20);
  EXPECT_EQ(reply->body.data(), filled);
}

TEST_F(SchemeHandlerTest, TheCommandNameIsThePercentDecodedPath) {
  bridge.answer = std::nullopt;  // refusals name the decoded command
  struct Case {
    const char* path;
    const char* cmd;
  };
  // `%FF` is not valid UTF-8 and `%E2%82` is a three-byte character cut short; each becomes one
  // U+FFFD, the bytes EF BF BD. An escape with a single digit, `%2`, is kept as it stands, and a
  // colon or bar sent unescaped gives the same command.
  const Case cases[] = {
      {"/plugin%3Awindow%7Cstart_dragging", "plugin:window|start_dragging"},
      {"/plugin:window|start_dragging", "plugin:window|start_dragging"},
      {"/plugin%3Ax%7C%FF%E2%82", "plugin:x|\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/plugin%3Ax%7Cy%2", "plugin:x|y%2"},
  };
  for (const Case& c : cases) {
    auto reply = Post(SenderHeaders(), "{}", c.path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "\"Command " + std::string(c.cmd) + " not allowed by ACL\"") << c.path;
  }
}

TEST_F(SchemeHandlerTest, AuthorizationIsAskedWithTheWindowWebviewAndOrigin) {
  ASSERT_TRUE(Post(With(SenderHeaders(), "Origin", "https://app.orvane.test:8443")));
  // "null", an opaque origin, goes on to the check (and is refused there), as on the message channel.
  bridge.answer = std::nullopt;
  auto opaque = Post(With(SenderHeaders(), "Origin", "null"));
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->status, 200);
  EXPECT_EQ(opaque->body, "\"Command plugin:test|echo not allowed by ACL\"");
  EXPECT_THAT(bridge.queries, ElementsAre("plugin:test|echo|main-window|main|https://app.orvane.test:8443",
                                          "plugin:test|echo|main-window|main|null"));
}

}  // namespace
}  // namespace orvane::bridge
