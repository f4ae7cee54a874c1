#pragma once
// The loopback update server of tests/servers/update_server.py (read its top comment
// for the route table and the fault-injection paths), and the loopback HTTP proxy of
// tests/servers/connect_proxy.py, as test fixtures. Both need the isolated test world
// (a tests/<area>/NEEDS_NETWORK file): the default certificate is the one that world
// makes for localhost, 127.0.0.1 and the web-app host, signed by a CA the system
// trusts there.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"
#include "tests/testing/server_process.h"

namespace orvane::testing {

struct UpdateServerOptions {
  int port = 0;                                      // 0: any free port
  std::string cert;                                  // empty: $ORVANE_TEST_CA_DIR/server.pem
  std::string key;                                   // empty: $ORVANE_TEST_CA_DIR/server.key
  bool plain_http = false;                           // serve http instead of https
  nlohmann::json routes = nlohmann::json::object();  // the route table at start
  std::string root;                                  // folder served under /files/ (empty: none)
};

class UpdateServer {
 public:
  static Result<std::unique_ptr<UpdateServer>> Start(const UpdateServerOptions& options = {});

  int port() const { return process_->port(); }
  // "https://<host>:<port><path>" ("http://..." for a plain server).
  std::string Url(std::string_view path, std::string_view host = "localhost") const;

  // Merges `routes` into the running server's route table.
  Status AddRoutes(const nlohmann::json& routes) const;
  // The requests received so far: [{"method", "path", "headers": [[name, value]...]}...].
  Result<nlohmann::json> Requests() const;
  // Forgets the recorded requests and the sequence counters.
  Status ClearRequests() const;

 private:
  explicit UpdateServer(bool plain) : plain_(plain) {}
  std::unique_ptr<ServerProcess> process_;
  bool plain_;
  TempDir dir_;
};

class ConnectProxy {
 public:
  static Result<std::unique_ptr<ConnectProxy>> Start();

  int port() const { return process_->port(); }
  // "http://127.0.0.1:<port>"
  std::string Url() const;
  // What went through the proxy, one entry per request ("CONNECT localhost:4431", ...).
  std::vector<std::string> Log() const;

 private:
  ConnectProxy() = default;
  std::unique_ptr<ServerProcess> process_;
  TempDir dir_;
};

}  // namespace orvane::testing
