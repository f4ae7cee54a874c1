// The loopback update server is shared by the updater's tests; these cases hold the
// parts of it that the client tests do not reach already.
#include "tests/testing/update_server.h"

#include <gtest/gtest.h>

#include <string>

#include "support/http_client.h"

namespace orvane::testing {
namespace {

struct Reply {
  int status = 0;
  std::string body;
  std::optional<std::uint64_t> length;
};

// Uses a new client for each request. A failed send is recorded as a test failure, yet the caller
// still gets a Reply, with status 0 and no length.
Reply Ask(const std::string& url, const std::string& method = "GET") {
  Result<http::Client> client = http::Client::Create({});
  EXPECT_TRUE(client.ok());
  http::Request request;
  request.method = method;
  request.url = url;
  Reply reply;
  Result<http::ResponseHead> head = client->Send(request, nullptr, [&](std::string_view piece) {
    reply.body.append(piece);
    return true;
  });
  EXPECT_TRUE(head.ok()) << url << ": " << head.message();
  if (head.ok()) {
    reply.status = head->status;
    // Kept apart from the body so that a HEAD test can check the announced length although no
    // bytes arrive.
    reply.length = head->content_length;
  }
  return reply;
}

TEST(UpdateServerTest, SequencesAnswerInTurnAndRepeatTheLast) {
  // The sequence has two steps, a 500 and then the JSON, so the third request below shows the last
  // step being repeated.
  Result<std::unique_ptr<UpdateServer>> server = UpdateServer::Start(
      {.routes = {{"/u", {{"sequence", {{{"status", 500}}, {{"json", {{"version", "1.4.0"}}}}}}}}}});
  ASSERT_TRUE(server.ok()) << server.message();
  const std::string url = (*server)->Url("/u");
  EXPECT_EQ(Ask(url).status, 500);
  EXPECT_EQ(Ask(url).body, R"({"version": "1.4.0"})");
  EXPECT_EQ(Ask(url).body, R"({"version": "1.4.0"})");
  ASSERT_TRUE((*server)->ClearRequests().ok());  // also starts the sequence again
  EXPECT_EQ(Ask(url).status, 500);
  Result<nlohmann::json> requests = (*server)->Requests();
  ASSERT_TRUE(requests.ok()) << requests.message();
  // Four requests went to /u, but the first three were forgotten by ClearRequests. The count of 1
  // also shows that the control requests themselves are not recorded.
  EXPECT_EQ(requests->size(), 1u);
}

TEST(UpdateServerTest, ServesFilesBytesAndHeads) {
  TempDir dir;
  // The length is given explicitly: four signature bytes, a space and seven letters make 12.
  ASSERT_TRUE(WriteFile(dir.File("artefact.zip"), std::string("PK\x03\x04 payload", 12)));
  Result<std::unique_ptr<UpdateServer>> server = UpdateServer::Start(
      {.routes = {{"/raw", {{"body_base64", "AAEC/w=="}}}, {"/named", {{"file", dir.File("artefact.zip")}}}},
       .root = dir.path()});
  ASSERT_TRUE(server.ok()) << server.message();
  const UpdateServer& s = **server;
  // The expected body starts with a zero byte, so without the length 4 the string would be empty.
  EXPECT_EQ(Ask(s.Url("/raw")).body, std::string("\x00\x01\x02\xff", 4));
  EXPECT_EQ(Ask(s.Url("/named")).body, std::string("PK\x03\x04 payload", 12));
  EXPECT_EQ(Ask(s.Url("/files/artefact.zip")).body, std::string("PK\x03\x04 payload", 12));
  EXPECT_EQ(Ask(s.Url("/files/missing.zip")).status, 404);
  const Reply head = Ask(s.Url("/bytes/4096"), "HEAD");
  EXPECT_EQ(head.length, 4096u);
  EXPECT_TRUE(head.body.empty());
}

}  // namespace
}  // namespace orvane::testing
