// Cancelling transfers: a request that waits on a silent server (no TLS handshake,
// no response head, a body that stalls) ends as soon as its client's token is
// cancelled, with the text of the phase it was in.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "support/http_client.h"
#include "tests/testing/update_server.h"

namespace orvane::http {
namespace {

using namespace std::chrono_literals;
using testing::UpdateServer;
using testing::UpdateServerOptions;

// A loopback port that takes connections into its backlog and never accepts
// them: the client's TCP connect succeeds, and then nothing ever comes back.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Silent for an hour: long enough that only cancellation ends the wait.
constexpr int kSilentSeconds = 3600;

struct Silence {
  const char* label;
  const char* path;   // on the update server; empty: the silent listener
  bool body_started;  // the response head arrived before the silence
};

class CancelTest : public ::testing::TestWithParam<Silence> {};

TEST_P(CancelTest, ASilentTransferEndsWhenTheTokenIsCancelled) {
  const Silence& c = GetParam();
  Result<std::unique_ptr<UpdateServer>> server = UpdateServer::Start(UpdateServerOptions{
      .routes = {{"/no-head", {{"delay", kSilentSeconds}, {"body", "late"}}},
                 {"/stalled-body", {{"size", 100000}, {"dribble", {{"piece", 1000}, {"interval", kSilentSeconds}}}}},
                 {"/hop", {{"redirect", "/no-head"}}}}});
  ASSERT_TRUE(server.ok()) << server.message();
  SilentListener listener;
  const std::string url =
      *c.path ? (*server)->Url(c.path) : "https://localhost:" + std::to_string(listener.port()) + "/silent";

  cancellation::CancelSource ending;
  Result<Client> client = Client::Create(ClientOptions{.cancel = ending.token()});
  ASSERT_TRUE(client.ok()) << client.message();
  std::atomic<int> heads{0};
  std::atomic<std::size_t> received{0};
  auto sent = std::async(std::launch::async, [&] {
    Request request;
    request.url = url;
    return client->Send(
        request,
        [&](const ResponseHead&) {
          ++heads;
          return BodyDecision::kRead;
        },
        [&](std::string_view piece) {
          received += piece.size();
          return true;
        });
  });

  // The transfer is under way and waiting: the server has the request (or, for the
  // listener, the connection sits in the backlog) and nothing ends it by itself.
  if (*c.path) {
    for (int i = 0; i < 300; ++i) {
      auto seen = (*server)->Requests();
      if (seen.ok() && seen->size() >= (std::string(c.path) == "/hop" ? 2u : 1u)) break;
      std::this_thread::sleep_for(50ms);
    }
  }
  if (c.body_started) {
    for (int i = 0; i < 300 && received == 0; ++i) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(sent.wait_for(500ms), std::future_status::timeout) << "the silent transfer ended on its own";

  ending.Cancel();
  // A bound for a hang, not a speed test: uncancelled, the transfer would wait an hour.
  ASSERT_EQ(sent.wait_for(20s), std::future_status::ready) << "the cancelled transfer is still waiting";
  Result<ResponseHead> result = sent.get();
  ASSERT_FALSE(result.ok());
  if (c.body_started) {
    EXPECT_EQ(result.message(), "request or response body error");
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(received, 1000u);
  } else {
    const std::string final_url = std::string(c.path) == "/hop" ? (*server)->Url("/no-head") : url;
    EXPECT_EQ(result.message(), "error sending request for url (" + final_url + ")");
    EXPECT_EQ(heads, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CancelTest,
                         ::testing::Values(Silence{"no_tls_handshake", "", false},
                                           Silence{"no_response_head", "/no-head", false},
                                           Silence{"redirect_then_no_head", "/hop", false},
                                           Silence{"stalled_body", "/stalled-body", true}),
                         [](const ::testing::TestParamInfo<Silence>& info) { return std::string(info.param.label); });

// A client whose token is already cancelled sends nothing at all: the server
// sees no request, and the caller gets the sending error at once.
TEST(CancelledClientTest, SendsNothing) {
  Result<std::unique_ptr<UpdateServer>> server = UpdateServer::Start();
  ASSERT_TRUE(server.ok()) << server.message();
  cancellation::CancelSource ending;
  Result<Client> client = Client::Create(ClientOptions{.cancel = ending.token()});
  ASSERT_TRUE(client.ok());
  Request request;
  request.url = (*server)->Url("/echo");
  ASSERT_TRUE(client->Send(request, nullptr, nullptr).ok()) << "before the cancellation the client works";

  ending.Cancel();
  ASSERT_TRUE((*server)->ClearRequests().ok());
  Result<ResponseHead> after = client->Send(request, nullptr, nullptr);
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.message(), "error sending request for url (" + request.url + ")");
  Result<nlohmann::json> seen = (*server)->Requests();
  ASSERT_TRUE(seen.ok());
  EXPECT_EQ(seen->size(), 0u);
}

}  // namespace
}  // namespace orvane::http
