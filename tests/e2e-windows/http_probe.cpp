// One request through the platform's HTTP client (support/http_client.h), for
// the client's tests under wine: the Python driver starts the servers on the
// Linux side and runs this program once per case; the program only connects.
//
//   http_probe URL [--method M] [--header NAME:VALUE]... [--timeout MS] [--idle MS]
//              [--max-redirects N] [--proxy URL] [--https-only]
//              [--accept-invalid-certs] [--accept-invalid-hostnames]
//              [--stop-after BYTES] [--skip-body]
//
// Prints one JSON object: {"ok", "error"} and, for a reply, "status", "reason",
// "url" (after redirects), "content_length" (null when absent), "headers",
// "pieces" (the number of body pieces) and "body_bytes"; "body" holds the body
// when it is at most 64 KiB of UTF-8. Exit status 0, or 2 for unusable arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/http_client.h"

namespace {

using namespace orvane;

constexpr std::size_t kEchoedBody = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: http_probe URL [options]\n");
    return 2;
  }
  http::ClientOptions options;
  http::Request request;
  request.url = argv[1];
  std::size_t stop_after = SIZE_MAX;
  bool skip_body = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    auto value = [&]() -> std::string { return argv[++i]; };
    if (arg == "--method" && has_value) {
      request.method = value();
    } else if (arg == "--header" && has_value) {
      const std::string header = value();
      const std::size_t colon = header.find(':');
      request.headers.push_back({header.substr(0, colon), colon == std::string::npos ? "" : header.substr(colon + 1)});
    } else if (arg == "--timeout" && has_value) {
      options.timeout = std::chrono::milliseconds(std::atoll(value().c_str()));
    } else if (arg == "--idle" && has_value) {
      options.idle_timeout = std::chrono::milliseconds(std::atoll(value().c_str()));
    } else if (arg == "--max-redirects" && has_value) {
      options.max_redirects = std::atoi(value().c_str());
    } else if (arg == "--proxy" && has_value) {
      options.proxy = value();
    } else if (arg == "--https-only") {
      options.https_only = true;
    } else if (arg == "--accept-invalid-certs") {
      options.accept_invalid_certs = true;
    } else if (arg == "--accept-invalid-hostnames") {
      options.accept_invalid_hostnames = true;
    } else if (arg == "--stop-after" && has_value) {
      stop_after = static_cast<std::size_t>(std::atoll(value().c_str()));
    } else if (arg == "--skip-body") {
      skip_body = true;
    } else {
      std::fprintf(stderr, "http_probe: unknown argument %s\n", argv[i]);
      return 2;
    }
  }

  nlohmann::json out;
  Result<http::Client> client = http::Client::Create(options);
  if (!client) {
    out = {{"ok", false}, {"error", client.message()}};
    std::printf("%s\n", out.dump().c_str());
    return 0;
  }
  std::string body;
  std::size_t pieces = 0;
  std::size_t bytes = 0;
  Result<http::ResponseHead> head = client->Send(
      request, [&](const http::ResponseHead&) { return skip_body ? http::BodyDecision::kSkip : http::BodyDecision::kRead; },
      [&](std::string_view piece) {
        ++pieces;
        bytes += piece.size();
        if (body.size() < kEchoedBody) body.append(piece.substr(0, kEchoedBody - body.size()));
        return bytes < stop_after;
      });
  out["pieces"] = pieces;
  out["body_bytes"] = bytes;
  if (!head) {
    out["ok"] = false;
    out["error"] = head.message();
  } else {
    out["ok"] = true;
    out["status"] = head->status;
    out["reason"] = head->reason;
    out["url"] = head->url;
    out["content_length"] = head->content_length ? nlohmann::json(*head->content_length) : nlohmann::json();
    nlohmann::json headers = nlohmann::json::array();
    for (const http::Header& h : head->headers) headers.push_back({h.name, h.value});
    out["headers"] = headers;
    if (bytes <= kEchoedBody) out["body"] = body;
  }
  std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return 0;
}
