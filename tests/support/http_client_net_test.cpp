/*
 * Runs the HTTP client against a local update server, and in the proxy tests through a local
 * proxy, and checks results down to the exact error text. Fetch performs one Send and gathers what
 * the head and chunk callbacks saw into an Exchange; Get is its short form. The count of head
 * calls separates failures before the response head (0) from failures in the body (1). Servers
 * start before URLs are built, because a URL contains the server's port. Environment variables are
 * set before the client is made, so a test does not depend on when the client reads them.
 */
#include "support/http_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/testing/update_server.h"

namespace orvane::http {
namespace {

using testing::ConnectProxy;
using testing::RunProgram;
using testing::ScopedEnv;
using testing::TempDir;
using testing::UpdateServer;
using testing::UpdateServerOptions;

// Byte i of the bodies the update server generates.
std::string Generated(size_t size) {
  std::string out(size, '\0');
  // The pattern repeats every 251 bytes, a prime, so it does not line up with buffers sized in
  // powers of two. Losing a 4096-byte block, for example, shifts the rest by 80 and the comparison
  // fails.
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(i % 251);
  return out;
}

// What one Send() produced.
struct Exchange {
  // Starts as an error, so an exchange that never ran cannot pass for a success.
  Result<ResponseHead> result = Error("not sent");
  int head_calls = 0;
  std::optional<ResponseHead> head_seen;
  // One size per chunk callback, in order of arrival; together they add up to body.size().
  std::vector<size_t> pieces;
  std::string body;
};

// Makes one Send and records both callbacks. By default the body is read to its end; `decision` is
// what the head callback answers, and `refuse_after` is the body size at which the chunk callback
// starts to say no.
Exchange Fetch(const Client& client, const Request& request, BodyDecision decision = BodyDecision::kRead,
               size_t refuse_after = SIZE_MAX) {
  Exchange x;
  x.result = client.Send(
      request,
      [&](const ResponseHead& head) {
        ++x.head_calls;
        x.head_seen = head;
        return decision;
      },
      [&](std::string_view piece) {
        x.pieces.push_back(piece.size());
        x.body.append(piece);
        // Checked after the append, so the piece that reaches the limit is still recorded. With a
        // limit of 1 the first non-empty piece is refused; SIZE_MAX is never reached in practice.
        return x.body.size() < refuse_after;
      });
  return x;
}

// Leaves the method at the default of Request; a test that needs another method fills in a Request
// and calls Fetch.
Exchange Get(const Client& client, const std::string& url, std::vector<Header> headers = {}) {
  Request request;
  request.url = url;
  request.headers = std::move(headers);
  return Fetch(client, request);
}

// For options that are expected to work. Tests of refused options call Client::Create themselves
// to look at the error.
Client MakeClient(ClientOptions options = {}) {
  Result<Client> client = Client::Create(std::move(options));
  EXPECT_TRUE(client.ok()) << client.message();
  return std::move(client).value();
}

// Returns null when the server does not start. ASSERT macros need a void function, so the failure
// is only recorded here and the callers stop with ASSERT_TRUE before they use the pointer.
std::unique_ptr<UpdateServer> StartServer(const UpdateServerOptions& options = {}) {
  Result<std::unique_ptr<UpdateServer>> server = UpdateServer::Start(options);
  EXPECT_TRUE(server.ok()) << server.message();
  return server.ok() ? std::move(server).value() : nullptr;
}

// The values of every header called `name` in an /echo reply.
std::vector<std::string> EchoedHeaders(const std::string& body, const std::string& name) {
  std::vector<std::string> values;
  // With exceptions turned off, parse gives a discarded value for a body that is not JSON.
  const nlohmann::json echo = nlohmann::json::parse(body, nullptr, false);
  // A marker instead of an empty list, so a test that expects a header to be absent does not pass
  // on a broken reply.
  if (echo.is_discarded()) return {"<no JSON>"};
  // The echo lists headers as name and value pairs, so a header sent twice gives two values and
  // fails a comparison with a one-element vector.
  for (const auto& pair : echo["headers"]) {
    std::string key = pair[0];
    std::string wanted = name;
    // tolower is undefined for negative values other than EOF, and a plain char can be negative,
    // hence the cast to unsigned char.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == wanted) values.push_back(pair[1]);
  }
  return values;
}

std::string CaDir() {
  // getenv returns null for an unset variable, and a std::string must not be built from null. The
  // empty result makes CertificateTest::SetUp fail.
  const char* dir = std::getenv("ORVANE_TEST_CA_DIR");
  return dir != nullptr ? dir : "";
}

// --- pure pieces -----------------------------------------------------------------

TEST(ErrorTextTest, NamesTheKindAndTheUrl) {
  // Without a URL the text ends after the kind; there is no empty pair of brackets.
  EXPECT_EQ(ErrorText(ErrorKind::kBuilder), "builder error");
  EXPECT_EQ(ErrorText(ErrorKind::kRequest, "https://h/x"), "error sending request for url (https://h/x)");
  EXPECT_EQ(ErrorText(ErrorKind::kRedirect, "https://h/"), "error following redirect for url (https://h/)");
  EXPECT_EQ(ErrorText(ErrorKind::kBody, "https://h/a?b"), "request or response body error for url (https://h/a?b)");
  EXPECT_EQ(ErrorText(ErrorKind::kDecode, "https://h/u"), "error decoding response body for url (https://h/u)");
}

TEST(ContentLengthTest, ReadsOnlyPlainUnsignedNumbers) {
  struct Case {
    std::string value;
    std::optional<std::uint64_t> expected;
  };
  // Blanks around the number and a single leading plus are accepted, a minus is not.
  // 18446744073709551615 is UINT64_MAX and still fits; one more gives nullopt and does not wrap
  // round to 0.
  const Case cases[] = {
      {"0", 0},
      {"1234", 1234},
      {"+1234", 1234},
      {" 42\t", 42},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {"1 2", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1\x01", std::nullopt},
      {"1\xc3\xa9", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseContentLength(c.value), c.expected) << "\"" << c.value << "\"";
}

TEST(CanonicalReasonTest, GivesTheRegisteredPhrase) {
  EXPECT_EQ(CanonicalReason(200), "OK");
  EXPECT_EQ(CanonicalReason(404), "Not Found");
  EXPECT_EQ(CanonicalReason(500), "Internal Server Error");
  EXPECT_EQ(CanonicalReason(503), "Service Unavailable");
  EXPECT_EQ(CanonicalReason(308), "Permanent Redirect");
  // Codes without a registered phrase give an empty string, whether they lie in a usual class
  // (299) or not (999).
  EXPECT_EQ(CanonicalReason(299), "");
  EXPECT_EQ(CanonicalReason(999), "");
}

TEST(FindHeaderTest, IgnoresCaseAndTakesTheFirst) {
  const std::vector<Header> headers = {{"Accept", "a"}, {"X-Y", "1"}, {"x-y", "2"}};
  EXPECT_EQ(FindHeader(headers, "ACCEPT"), "a");
  EXPECT_EQ(FindHeader(headers, "x-Y"), "1");
  // The whole name has to match: "Accept" is in the list but does not answer for
  // "Accept-Encoding".
  EXPECT_EQ(FindHeader(headers, "Accept-Encoding"), std::nullopt);
}

// --- building ----------------------------------------------------------------------

TEST(ClientBuilderTest, RefusesUnusableProxyUrls) {
  // In turn: no URL at all, an unsupported scheme, no host, and an empty string. The empty string
  // is an error too and does not mean "no proxy".
  for (const char* proxy : {"not a url", "ftp://proxy.example", "http://", ""}) {
    ClientOptions options;
    options.proxy = proxy;
    Result<Client> client = Client::Create(options);
    ASSERT_FALSE(client.ok()) << proxy;
    EXPECT_EQ(client.message(), "builder error") << proxy;
  }
}

TEST(ClientBuilderTest, RefusesUnusableRequests) {
  Client client = MakeClient();
  // Text that does not parse as a URL is left out of the message; the later cases parse, so their
  // message names the URL.
  EXPECT_EQ(Get(client, "not a url").result.message(), "builder error");
  EXPECT_EQ(Get(client, "").result.message(), "builder error");
  EXPECT_EQ(Get(client, "ftp://localhost/x").result.message(), "builder error for url (ftp://localhost/x)");
  // A line break in a value would start a second header line. The request is refused while it is
  // being built: an attempt to connect would have given "error sending request" instead.
  EXPECT_EQ(Get(client, "https://localhost:1/", {{"X-Bad", "a\r\nInjected: 1"}}).result.message(),
            "builder error for url (https://localhost:1/)");
  EXPECT_EQ(Get(client, "https://localhost:1/", {{"Bad Name", "x"}}).result.message(),
            "builder error for url (https://localhost:1/)");
}

// --- requests ----------------------------------------------------------------------

TEST(ClientTest, SendsTheUpdaterUserAgentByDefault) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  Exchange x = Get(client, server->Url("/echo"));
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(x.result->status, 200);
  // Comparing with a one-element list also checks that the header is sent exactly once.
  EXPECT_EQ(EchoedHeaders(x.body, "User-Agent"), std::vector<std::string>{"bridge-plugin-updater/2.10.1"});
}

TEST(ClientTest, RequestHeadersReplaceTheClientsOwn) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  // The lower-case name still replaces the client's own User-Agent, since header names ignore
  // case. If it were added instead, the echo would show two values.
  Exchange x = Get(client, server->Url("/echo"),
                   {{"user-agent", "page-agent/9"}, {"Accept", "application/json"}, {"X-Empty", ""}});
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(EchoedHeaders(x.body, "User-Agent"), std::vector<std::string>{"page-agent/9"});
  EXPECT_EQ(EchoedHeaders(x.body, "Accept"), std::vector<std::string>{"application/json"});
  // A header with an empty value is sent as such: one empty string, where a missing header would
  // give an empty list.
  EXPECT_EQ(EchoedHeaders(x.body, "X-Empty"), std::vector<std::string>{""});
}

TEST(ClientTest, ReportsStatusReasonHeadersAndLength) {
  auto server = StartServer(
      {.routes = {
           {"/teapot",
            {{"status", 418}, {"reason", "Short And Stout"}, {"headers", {{"X-Kind", "pot"}}}, {"body", "tea"}}}}});
  ASSERT_TRUE(server);
  Client client = MakeClient();

  // An HTTP error status is a normal answer: Send succeeds and the caller reads the status.
  Exchange missing = Get(client, server->Url("/status/404"));
  ASSERT_TRUE(missing.result.ok()) << missing.result.message();
  EXPECT_EQ(missing.result->status, 404);
  EXPECT_EQ(missing.result->reason, "Not Found");

  Exchange pot = Get(client, server->Url("/teapot"));
  ASSERT_TRUE(pot.result.ok()) << pot.result.message();
  EXPECT_EQ(pot.head_calls, 1);
  EXPECT_EQ(pot.result->status, 418);
  // The phrase from the status line is passed on as the server sent it.
  EXPECT_EQ(pot.result->reason, "Short And Stout");
  EXPECT_EQ(FindHeader(pot.result->headers, "x-kind"), "pot");
  EXPECT_EQ(pot.result->content_length, 3u);
  EXPECT_EQ(pot.result->url, server->Url("/teapot"));
  EXPECT_EQ(pot.body, "tea");
}

TEST(ClientTest, StreamsLargeBodiesPieceByPiece) {
  // 24 MiB and 17 bytes, so the size is not a multiple of any power-of-two buffer and the last
  // piece has to be handled as a partial one.
  const size_t size = 24 * 1024 * 1024 + 17;
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  Exchange x = Get(client, server->Url("/bytes/" + std::to_string(size)));
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(x.result->content_length, size);
  EXPECT_GT(x.pieces.size(), 1u);
  // EXPECT_TRUE on the comparison keeps a failure from printing both 24 MiB strings, as EXPECT_EQ
  // would.
  EXPECT_TRUE(x.body == Generated(size));
}

TEST(ClientTest, ReadsBodiesWithoutContentLength) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  // Neither reply tells its length, so content_length stays empty and the client has to find the
  // end of the body by other means. A short read shows in the byte count of the message.
  for (const char* path : {"/nolength/70001", "/chunked/70001"}) {
    Exchange x = Get(client, server->Url(path));
    ASSERT_TRUE(x.result.ok()) << path << ": " << x.result.message();
    EXPECT_EQ(x.result->content_length, std::nullopt) << path;
    EXPECT_TRUE(x.body == Generated(70001)) << path << " gave " << x.body.size() << " bytes";
  }
}

TEST(ClientTest, EmptyBodiesGiveNoPieces) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  Exchange empty = Get(client, server->Url("/empty"));
  ASSERT_TRUE(empty.result.ok()) << empty.result.message();
  // A declared length of zero is reported as 0, which differs from nullopt for an unknown length.
  EXPECT_EQ(empty.result->content_length, 0u);
  EXPECT_TRUE(empty.pieces.empty());
  Exchange none = Get(client, server->Url("/status/204"));
  ASSERT_TRUE(none.result.ok()) << none.result.message();
  EXPECT_EQ(none.result->status, 204);
  // A 204 has no body, yet its head is still delivered once. The chunk callback does not run, not
  // even with an empty piece.
  EXPECT_EQ(none.head_calls, 1);
  EXPECT_TRUE(none.pieces.empty());
}

TEST(ClientTest, SkippedBodiesAreNotRead) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  Request request;
  request.url = server->Url("/bytes/50000000");
  // Skipping the body is a success, not an error, and the length from the head is still reported
  // although no byte reaches the chunk callback.
  Exchange x = Fetch(client, request, BodyDecision::kSkip);
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(x.result->content_length, 50000000u);
  EXPECT_TRUE(x.pieces.empty());
}

TEST(ClientTest, ABodyCutShortIsABodyError) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  // The reply announces 100000 bytes and breaks off after 5000.
  const std::string url = server->Url("/cut/100000/5000");
  Exchange x = Get(client, url);
  ASSERT_FALSE(x.result.ok());
  // Body errors from Send come without the URL, even though ErrorText could add one.
  EXPECT_EQ(x.result.message(), "request or response body error");
  // Has to be an ASSERT, because the next line dereferences `head_seen`, which is empty if no head
  // arrived.
  ASSERT_EQ(x.head_calls, 1);
  EXPECT_EQ(x.head_seen->content_length, 100000u);
  // An upper bound only: how much of the 5000 bytes is delivered before the break is noticed may
  // vary.
  EXPECT_LE(x.body.size(), 5000u);
}

TEST(ClientTest, ARefusingChunkCallbackEndsWithABodyError) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  Request request;
  request.url = server->Url("/bytes/10000000");
  // With a limit of 1, the first piece already makes Fetch's chunk callback return false. Exactly
  // one recorded piece then proves that none is delivered after the refusal.
  Exchange x = Fetch(client, request, BodyDecision::kRead, 1);
  ASSERT_FALSE(x.result.ok());
  EXPECT_EQ(x.result.message(), "request or response body error");
  EXPECT_EQ(x.pieces.size(), 1u);
}

TEST(ClientTest, TimeoutDuringTheBodyIsABodyError) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  // The limit of 2 s is ample for the head but far below the 100 s of the body, so the time runs
  // out while the body is being read.
  Client client = MakeClient({.timeout = std::chrono::milliseconds(2000)});
  const std::string url = server->Url("/slow/1000/100");  // 100 s of body
  Exchange x = Get(client, url);
  ASSERT_FALSE(x.result.ok());
  EXPECT_EQ(x.result.message(), "request or response body error");
  EXPECT_EQ(x.head_calls, 1);
  EXPECT_LT(x.body.size(), 1000u);
}

TEST(ClientTest, TimeoutBeforeTheHeadIsASendingError) {
  // The delay of 30 s holds back the head itself, so the 2 s limit strikes before any head. The
  // error is then a sending error and names the URL.
  auto server = StartServer({.routes = {{"/late", {{"delay", 30}, {"body", "late"}}}}});
  ASSERT_TRUE(server);
  Client client = MakeClient({.timeout = std::chrono::milliseconds(2000)});
  const std::string url = server->Url("/late");
  Exchange x = Get(client, url);
  ASSERT_FALSE(x.result.ok());
  EXPECT_EQ(x.result.message(), "error sending request for url (" + url + ")");
  EXPECT_EQ(x.head_calls, 0);
}

TEST(ClientTest, NoListenerIsASendingError) {
  int port = 0;
  {
    // Leaving the block destroys the server, which frees the port before the client tries it.
    auto server = StartServer();  // learn a free port, then let it go
    ASSERT_TRUE(server);
    port = server->port();
  }
  Client client = MakeClient();
  const std::string url = "https://localhost:" + std::to_string(port) + "/x";
  EXPECT_EQ(Get(client, url).result.message(), "error sending request for url (" + url + ")");
}

// --- redirects ---------------------------------------------------------------------

TEST(ClientRedirectTest, FollowsTenRedirects) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  // The number counts the redirects still to come, from /redirect/10 down to /redirect/1, which
  // leads to /echo. The query string has to survive the whole chain.
  Exchange x = Get(client, server->Url("/redirect/10/echo?q=1"));
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(x.result->status, 200);
  EXPECT_EQ(x.result->url, server->Url("/echo?q=1"));
  // The heads of the ten redirect answers are followed internally; the callback sees only the
  // final one.
  EXPECT_EQ(x.head_calls, 1);
  Result<nlohmann::json> requests = server->Requests();
  ASSERT_TRUE(requests.ok()) << requests.message();
  // Ten redirect answers plus the target make 11 requests.
  EXPECT_EQ(requests->size(), 11u);
}

TEST(ClientRedirectTest, RefusesTheEleventh) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  Exchange x = Get(client, server->Url("/redirect/11/echo"));
  ASSERT_FALSE(x.result.ok());
  // Going from /redirect/11 down to /redirect/1 uses up the ten allowed redirects. The answer of
  // /redirect/1 is the eleventh, so the error names that URL, the one that sent the redirect, and
  // not its target.
  EXPECT_EQ(x.result.message(), "error following redirect for url (" + server->Url("/redirect/1/echo") + ")");
  EXPECT_EQ(x.head_calls, 0);
  Result<nlohmann::json> requests = server->Requests();
  ASSERT_TRUE(requests.ok()) << requests.message();
  ASSERT_EQ(requests->size(), 11u);  // the target itself is never asked
  EXPECT_EQ(requests->back()["path"], "/redirect/1/echo");
}

TEST(ClientRedirectTest, RefusesRedirectsToOtherSchemes) {
  auto server = StartServer({.routes = {{"/to-file", {{"redirect", "file:///etc/passwd"}}}}});
  ASSERT_TRUE(server);
  Client client = MakeClient();
  const std::string url = server->Url("/to-file");
  // The message names the page that redirected, not the file URL it pointed to.
  EXPECT_EQ(Get(client, url).result.message(), "error following redirect for url (" + url + ")");
}

TEST(ClientRedirectTest, HttpsOnlyRefusesEveryPlainHop) {
  // Started first, because the routes of the TLS server below contain its address.
  auto plain = StartServer({.plain_http = true});
  ASSERT_TRUE(plain);
  auto server = StartServer(
      {.routes = {{"/to-plain", {{"redirect", plain->Url("/echo")}}}, {"/to-secure", {{"redirect", "/echo"}}}}});
  ASSERT_TRUE(server);
  struct Case {
    bool https_only;
    std::string url;
    std::string failure;  // empty: answered by /echo
  };
  // A plain URL asked for directly fails while the request is built; one reached by redirect fails
  // as a redirect error that names the secure page. The first two cases show that both routes work
  // without https_only.
  const Case cases[] = {
      {false, server->Url("/to-plain"), ""},
      {false, plain->Url("/echo"), ""},
      {true, server->Url("/to-secure"), ""},
      {true, server->Url("/to-plain"), "error following redirect for url (" + server->Url("/to-plain") + ")"},
      {true, plain->Url("/echo"), "builder error for url (" + plain->Url("/echo") + ")"},
  };
  for (const Case& c : cases) {
    // The server keeps its request list across cases, so it is emptied before each one; otherwise
    // the requests of the first two cases would break the later emptiness check.
    ASSERT_TRUE(plain->ClearRequests().ok());
    Exchange x = Get(MakeClient({.https_only = c.https_only}), c.url);
    Result<nlohmann::json> asked = plain->Requests();
    ASSERT_TRUE(asked.ok()) << asked.message();
    if (c.failure.empty()) {
      ASSERT_TRUE(x.result.ok()) << c.url << ": " << x.result.message();
      EXPECT_EQ(x.result->status, 200) << c.url;
    } else {
      // message() is read only from a failed result; an unexpected success shows up as "answered".
      EXPECT_EQ(x.result.ok() ? "answered" : x.result.message(), c.failure);
      EXPECT_TRUE(asked->empty()) << c.url << ": nothing goes out over plain http";
    }
  }
}

TEST(ClientRedirectTest, SeeOtherContinuesWithGet) {
  auto server = StartServer({.routes = {{"/submit", {{"status", 303}, {"redirect", "/echo"}}}}});
  ASSERT_TRUE(server);
  Client client = MakeClient();
  Request request;
  // A POST answered with 303 must go on as a GET; /echo reports the method of that second request.
  request.method = "POST";
  request.url = server->Url("/submit");
  Exchange x = Fetch(client, request);
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  const nlohmann::json echo = nlohmann::json::parse(x.body, nullptr, false);
  EXPECT_EQ(echo.value("method", ""), "GET");
}

TEST(ClientRedirectTest, CredentialsStayWithTheirOrigin) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  const std::string same = "/echo";
  // The same server and port under another host name, which makes it a different origin.
  const std::string other = server->Url("/echo", "127.0.0.1");
  // Added after the start, since the second target contains the server's port.
  ASSERT_TRUE(server->AddRoutes({{"/same", {{"redirect", same}}}, {"/other", {{"redirect", other}}}}).ok());
  Client client = MakeClient();
  const std::vector<Header> secret = {{"Authorization", "Bearer s3cret"}, {"X-Keep", "1"}};

  Exchange kept = Get(client, server->Url("/same"), secret);
  ASSERT_TRUE(kept.result.ok()) << kept.result.message();
  EXPECT_EQ(EchoedHeaders(kept.body, "Authorization"), std::vector<std::string>{"Bearer s3cret"});

  Exchange dropped = Get(client, server->Url("/other"), secret);
  ASSERT_TRUE(dropped.result.ok()) << dropped.result.message();
  EXPECT_EQ(dropped.result->url, other);
  // Only the credentials are dropped on the way to the other origin; X-Keep below still arrives,
  // so the other request headers are not lost with them.
  EXPECT_TRUE(EchoedHeaders(dropped.body, "Authorization").empty());
  EXPECT_EQ(EchoedHeaders(dropped.body, "X-Keep"), std::vector<std::string>{"1"});
}

TEST(ClientRedirectTest, TimeoutCoversTheWholeChain) {
  // Each hop answers after 200 ms; ten hops cannot finish within 1 s.
  nlohmann::json routes = nlohmann::json::object();
  // The ten delays of 0.2 s add up to 2 s, yet each one alone is well below the limit. A timer
  // that restarted at each hop would let the chain finish.
  for (int i = 0; i < 10; ++i) {
    routes["/hop" + std::to_string(i)] = {{"delay", 0.2}, {"redirect", "/hop" + std::to_string(i + 1)}};
  }
  routes["/hop10"] = {{"body", "end"}};
  auto server = StartServer({.routes = routes});
  ASSERT_TRUE(server);
  Client client = MakeClient({.timeout = std::chrono::milliseconds(1000)});
  Exchange x = Get(client, server->Url("/hop0"));
  ASSERT_FALSE(x.result.ok());
  // Which hop is under way when the time runs out depends on the machine, so only the start of the
  // URL is compared.
  EXPECT_TRUE(x.result.message().starts_with("error sending request for url (" + server->Url("/hop")))
      << x.result.message();
}

// --- certificates ------------------------------------------------------------------

class CertificateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so MakeForOtherName does not look
    // for the CA files under an empty path.
    ASSERT_FALSE(CaDir().empty()) << "runs only inside the isolated test world";
    ASSERT_FALSE(dir_.path().empty());
  }

  // A self-signed certificate for localhost that nobody trusts.
  void MakeSelfSigned() {
    ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                          "-days", "1", "-subj", "/CN=localhost", "-addext",
                          "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", Key(), "-out", Cert()},
                         true),
              0);
  }

  // A certificate from the trusted test CA that names only other.invalid.
  void MakeForOtherName() {
    const std::string csr = dir_.File("server.csr");
    const std::string ext = dir_.File("ext.cnf");
    ASSERT_TRUE(testing::WriteFile(ext, "subjectAltName=DNS:other.invalid\nextendedKeyUsage=serverAuth\n"));
    // First a key and a signing request, then the CA's signature over that request. The request
    // carries only a subject; the alternative name comes from the extension file when it is
    // signed.
    ASSERT_EQ(RunProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
                          "/CN=other.invalid", "-keyout", Key(), "-out", csr},
                         true),
              0);
    ASSERT_EQ(RunProgram({"openssl", "x509", "-req", "-in", csr, "-CA", CaDir() + "/ca.pem", "-CAkey",
                          CaDir() + "/ca.key", "-set_serial", "4242", "-days", "1", "-extfile", ext, "-out", Cert()},
                         true),
              0);
  }

  // Both helpers above write to these two paths, so a second call replaces the first certificate.
  std::string Cert() const { return dir_.File("server.pem"); }
  std::string Key() const { return dir_.File("server.key"); }

  TempDir dir_;
};

TEST_F(CertificateTest, TrustsTheSystemStore) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  Client client = MakeClient();
  for (const char* host : {"localhost", "127.0.0.1"}) {
    Exchange x = Get(client, server->Url("/bytes/100", host));
    ASSERT_TRUE(x.result.ok()) << host << ": " << x.result.message();
    EXPECT_EQ(x.body, Generated(100));
  }
}

TEST_F(CertificateTest, RefusesAnUntrustedCertificateUnlessToldToAcceptAny) {
  MakeSelfSigned();
  auto server = StartServer({.cert = Cert(), .key = Key()});
  ASSERT_TRUE(server);
  const std::string url = server->Url("/echo");

  EXPECT_EQ(Get(MakeClient(), url).result.message(), "error sending request for url (" + url + ")");
  // Accepting other host names does not lift the trust check, so this client fails like the
  // default one.
  EXPECT_EQ(Get(MakeClient({.accept_invalid_hostnames = true}), url).result.message(),
            "error sending request for url (" + url + ")");
  Exchange accepted = Get(MakeClient({.accept_invalid_certs = true}), url);
  ASSERT_TRUE(accepted.result.ok()) << accepted.result.message();
  EXPECT_EQ(accepted.result->status, 200);
}

TEST_F(CertificateTest, RefusesAnotherHostsCertificateUnlessToldToAcceptNames) {
  MakeForOtherName();
  auto server = StartServer({.cert = Cert(), .key = Key()});
  ASSERT_TRUE(server);
  const std::string url = server->Url("/echo");

  EXPECT_EQ(Get(MakeClient(), url).result.message(), "error sending request for url (" + url + ")");
  // Either flag is enough here: the chain is trusted and only the name is wrong, and accepting any
  // certificate includes accepting its name.
  for (ClientOptions options :
       {ClientOptions{.accept_invalid_hostnames = true}, ClientOptions{.accept_invalid_certs = true}}) {
    Exchange accepted = Get(MakeClient(options), url);
    ASSERT_TRUE(accepted.result.ok()) << accepted.result.message();
    EXPECT_EQ(accepted.result->status, 200);
  }
}

TEST_F(CertificateTest, SslCertFileNamesTheTrustStore) {
  MakeSelfSigned();
  auto own = StartServer({.cert = Cert(), .key = Key()});
  auto usual = StartServer();
  ASSERT_TRUE(own && usual);
  ScopedEnv env;
  env.Set("SSL_CERT_FILE", Cert());  // trust this one certificate, and not the test CA
  Client client = MakeClient();
  Exchange accepted = Get(client, own->Url("/echo"));
  ASSERT_TRUE(accepted.result.ok()) << accepted.result.message();
  const std::string url = usual->Url("/echo");
  // The usual server is accepted without the variable, as TrustsTheSystemStore shows. Its refusal
  // here means that the file replaces the default trust store and is not added to it.
  EXPECT_EQ(Get(client, url).result.message(), "error sending request for url (" + url + ")");
}

// --- proxies -----------------------------------------------------------------------

class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the proxy settings of the machine in both spellings, so each test starts from a
    // direct connection. REQUEST_METHOD is on the list because it switches HTTP_PROXY off.
    for (const char* name : {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy",
                             "NO_PROXY", "no_proxy", "REQUEST_METHOD"}) {
      env_.Unset(name);
    }
    Result<std::unique_ptr<ConnectProxy>> proxy = ConnectProxy::Start();
    ASSERT_TRUE(proxy.ok()) << proxy.message();
    proxy_ = std::move(proxy).value();
  }

  ScopedEnv env_;
  std::unique_ptr<ConnectProxy> proxy_;
};

TEST_F(ProxyTest, HttpsGoesThroughTheEnvironmentsProxy) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  env_.Set("HTTPS_PROXY", proxy_->Url());
  Exchange x = Get(MakeClient(), server->Url("/echo"));
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(x.result->status, 200);
  // The proxy's own answer to CONNECT is not the response head.
  EXPECT_EQ(x.head_calls, 1);
  // The content type belongs to the server's JSON reply, so the headers are not taken from the
  // proxy's answer either.
  EXPECT_EQ(FindHeader(x.result->headers, "Content-Type"), "application/json");
  // The proxy logs just the CONNECT; the request itself runs inside the TLS tunnel.
  EXPECT_EQ(proxy_->Log(), std::vector<std::string>{"CONNECT localhost:" + std::to_string(server->port())});
}

TEST_F(ProxyTest, NoProxyHostsGoDirect) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  env_.Set("HTTPS_PROXY", proxy_->Url());
  // The matching entry comes second, after a comma and a space, and names a port: the list has to
  // be split, trimmed and compared with the port.
  env_.Set("NO_PROXY", "example.org, localhost:" + std::to_string(server->port()));
  Exchange x = Get(MakeClient(), server->Url("/echo"));
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_TRUE(proxy_->Log().empty());
}

TEST_F(ProxyTest, TheProxyOptionWinsOverTheEnvironment) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  // Each of the two variables would show if it were used: this proxy would make the request fail,
  // and the "*" below would send it direct and leave the log empty.
  env_.Set("HTTPS_PROXY", "http://127.0.0.1:1");  // nothing listens there
  env_.Set("NO_PROXY", "*");
  ClientOptions options;
  options.proxy = proxy_->Url();
  Exchange x = Get(MakeClient(options), server->Url("/echo"));
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(proxy_->Log().size(), 1u);
}

TEST_F(ProxyTest, AnUnreachableProxyIsASendingError) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  // The lower-case name counts as well. The server is running and could be reached directly, so
  // the error also shows that the client does not fall back to a direct connection.
  env_.Set("https_proxy", "http://127.0.0.1:1");
  const std::string url = server->Url("/echo");
  EXPECT_EQ(Get(MakeClient(), url).result.message(), "error sending request for url (" + url + ")");
}

TEST_F(ProxyTest, PlainHttpUsesHttpProxyUnlessRequestMethodIsSet) {
  auto server = StartServer({.plain_http = true});
  ASSERT_TRUE(server);
  const std::string url = server->Url("/echo");
  env_.Set("HTTP_PROXY", proxy_->Url());
  Exchange proxied = Get(MakeClient(), url);
  ASSERT_TRUE(proxied.result.ok()) << proxied.result.message();
  // Plain HTTP needs no tunnel: the proxy gets the request itself, with the full URL in the
  // request line.
  EXPECT_EQ(proxy_->Log(), std::vector<std::string>{"GET " + url});

  // REQUEST_METHOD marks a CGI environment, where a request header called Proxy also arrives as
  // HTTP_PROXY, so the client leaves that variable alone.
  env_.Set("REQUEST_METHOD", "GET");
  Exchange direct = Get(MakeClient(), url);
  ASSERT_TRUE(direct.result.ok()) << direct.result.message();
  // The log still holds only the first request, so the second one went direct.
  EXPECT_EQ(proxy_->Log().size(), 1u);
}

TEST_F(ProxyTest, RedirectTargetsAreDecidedAgain) {
  // localhost is exempt, 127.0.0.1 is not: the redirect from one to the other changes
  // the route.
  auto server = StartServer();
  ASSERT_TRUE(server);
  ASSERT_TRUE(server->AddRoutes({{"/away", {{"redirect", server->Url("/echo", "127.0.0.1")}}}}).ok());
  env_.Set("HTTPS_PROXY", proxy_->Url());
  env_.Set("NO_PROXY", "localhost");
  Exchange x = Get(MakeClient(), server->Url("/away"));
  ASSERT_TRUE(x.result.ok()) << x.result.message();
  EXPECT_EQ(proxy_->Log(), std::vector<std::string>{"CONNECT 127.0.0.1:" + std::to_string(server->port())});
}

// --- threads -----------------------------------------------------------------------

TEST(ClientThreadTest, OneClientServesSeveralThreadsAtOnce) {
  auto server = StartServer();
  ASSERT_TRUE(server);
  // Shared by all threads without a lock; being const, it allows only const calls such as Send.
  const Client client = MakeClient();
  constexpr int kThreads = 8;
  // Sized before the threads start, so each thread writes to its own element and the vectors never
  // reallocate under them.
  std::vector<std::string> bodies(kThreads);
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // `i` is captured by value because the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      // Sizes run from 100000 to 100007, so a body handed to the wrong thread has the wrong
      // length.
      const size_t size = 100000 + static_cast<size_t>(i);
      Exchange x = Get(client, server->Url("/chunked/" + std::to_string(size)));
      if (!x.result.ok()) errors[i] = x.result.message();
      bodies[i] = std::move(x.body);
    });
  }
  // The results may be read only after every thread has been joined.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(errors[i], "") << i;
    EXPECT_TRUE(bodies[i] == Generated(100000 + static_cast<size_t>(i))) << i;
  }
}

}  // namespace
}  // namespace orvane::http
