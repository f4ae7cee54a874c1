/*
 * Runs two Python server scripts as child processes and gives tests typed access to them. Start
 * turns its options into an argument list, with larger data handed over as files in the fixture's
 * own temporary directory. Later calls build their URLs from the port the child reported, and the
 * update server is steered through requests to its `/__` paths, while the proxy is observed
 * through its log file.
 */
#include "tests/testing/update_server.h"

#include <sstream>

#include "tests/testing/test_paths.h"

namespace orvane::testing {
namespace {

// The control requests go through the curl command line tool, so the fixture neither
// depends on the client under test nor follows the proxy variables a test may set.
Result<std::string> Control(const std::string& method, const std::string& url, const std::string& data_file,
                            const TempDir& dir) {
  const std::string out = dir.File("control-reply");
  // No shell is involved, so `*` reaches curl literally and turns the proxy off for all hosts.
  // `-f` makes an HTTP error status a non-zero exit, which is what the check on `rc` relies on.
  std::vector<std::string> argv = {"curl", "-sS", "-f", "--noproxy", "*", "-k", "-o", out, "-X", method};
  if (!data_file.empty()) argv.insert(argv.end(), {"--data-binary", "@" + data_file});
  argv.push_back(url);
  const int rc = RunProgram(argv);
  if (rc != 0) return Error(method + " " + url + " failed (curl exit " + std::to_string(rc) + ")");
  return ReadFile(out);
}

}  // namespace

Result<std::unique_ptr<UpdateServer>> UpdateServer::Start(const UpdateServerOptions& options) {
  // The object comes first because its directory must exist before routes.json can be written.
  // `process_` stays null until the child has started, so port() and Url() must not be used before
  // then.
  std::unique_ptr<UpdateServer> server(new UpdateServer(options.plain_http));
  std::vector<std::string> args = {"--port", std::to_string(options.port)};
  if (options.plain_http) args.push_back("--http");
  if (!options.cert.empty()) args.insert(args.end(), {"--cert", options.cert});
  if (!options.key.empty()) args.insert(args.end(), {"--key", options.key});
  if (!options.root.empty()) args.insert(args.end(), {"--root", options.root});
  if (!options.routes.empty()) {
    const std::string routes = server->dir_.File("routes.json");
    if (!WriteFile(routes, options.routes.dump())) return Error("cannot write " + routes);
    args.insert(args.end(), {"--routes", routes});
  }
  ORVANE_ASSIGN_OR_RETURN(server->process_, ServerProcess::Start(SourcePath("tests/servers/update_server.py"), args));
  return server;
}

std::string UpdateServer::Url(std::string_view path, std::string_view host) const {
  std::string url = plain_ ? "http://" : "https://";
  url += host;
  url += ":" + std::to_string(port());
  url += path;
  return url;
}

Status UpdateServer::AddRoutes(const nlohmann::json& routes) const {
  const std::string file = dir_.File("add-routes.json");
  if (!WriteFile(file, routes.dump())) return Error("cannot write " + file);
  ORVANE_ASSIGN_OR_RETURN(std::string reply, Control("POST", Url("/__routes", "127.0.0.1"), file, dir_));
  (void)reply;
  return Ok();
}

Result<nlohmann::json> UpdateServer::Requests() const {
  ORVANE_ASSIGN_OR_RETURN(std::string body, Control("GET", Url("/__requests", "127.0.0.1"), "", dir_));
  // The last argument turns parse exceptions off; a bad body comes back as a discarded value and
  // becomes an Error.
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) return Error("GET /__requests gave no JSON");
  return parsed;
}

Status UpdateServer::ClearRequests() const {
  ORVANE_ASSIGN_OR_RETURN(std::string reply, Control("DELETE", Url("/__requests", "127.0.0.1"), "", dir_));
  (void)reply;
  return Ok();
}

Result<std::unique_ptr<ConnectProxy>> ConnectProxy::Start() {
  std::unique_ptr<ConnectProxy> proxy(new ConnectProxy());
  ORVANE_ASSIGN_OR_RETURN(proxy->process_, ServerProcess::Start(SourcePath("tests/servers/connect_proxy.py"),
                                                                {"--log", proxy->dir_.File("proxy.log")}));
  return proxy;
}

std::string ConnectProxy::Url() const { return "http://127.0.0.1:" + std::to_string(port()); }

// The log is read afresh on each call, and a file that cannot be read gives an empty list.
std::vector<std::string> ConnectProxy::Log() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(dir_.File("proxy.log")));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace orvane::testing
