#pragma once
// The host-side form of a command call and of its answer: the request either
// transport builds, the body, the response, the one-shot responder, and the
// record a command handler receives.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/request_origin.h"
#include "bridge/transport/request_headers.h"

namespace orvane::bridge {

// The grants a request was allowed by (the matched permission entries, through
// which scoped commands read their scope values); defined by the authorization.
class Grants;
// Shared with the command; null when the check refused a request it does not enforce.
using GrantsRef = std::shared_ptr<const Grants>;

struct RawBytes {
  std::string bytes;
  bool operator==(const RawBytes&) const = default;
};

// A JSON value, or raw bytes (`application/octet-stream`).
using InvokeBody = std::variant<nlohmann::json, RawBytes>;

// Serialises `value` as JSON text; invalid UTF-8 in strings becomes U+FFFD.
std::string ToJsonText(const nlohmann::json& value);

// The JSON library's message of `e` without its "[json.exception...] " prefix.
std::string JsonErrorText(const std::exception& e);

class InvokeResponse {
 public:
  enum class Kind { kOkJson, kOkRaw, kErr };

  // Success with a JSON text (serialised by the caller, sent as it is).
  static InvokeResponse OkJson(std::string json_text) { return {Kind::kOkJson, std::move(json_text)}; }
  static InvokeResponse OkRaw(std::string bytes) { return {Kind::kOkRaw, std::move(bytes)}; }
  // Failure with a JSON value; nearly always a string holding the message.
  static InvokeResponse Err(const nlohmann::json& value) { return {Kind::kErr, ToJsonText(value)}; }
  static InvokeResponse ErrText(std::string_view message) { return Err(nlohmann::json(std::string(message))); }

  Kind kind() const { return kind_; }
  bool ok() const { return kind_ != Kind::kErr; }
  // The JSON text (kOkJson), the bytes (kOkRaw) or the error value as JSON text (kErr).
  const std::string& data() const { return data_; }
  // The same, taken out of a response that is done with (no copy of a large body).
  std::string TakeData() && { return std::move(data_); }

 private:
  InvokeResponse(Kind kind, std::string data) : kind_(kind), data_(std::move(data)) {}
  Kind kind_;
  std::string data_;
};

// Receives the response of one request. Copies share one state: only the first
// Respond of all copies has an effect, from any thread. A responder dropped
// without a response sends nothing (the page's promise stays pending).
class InvokeResponder {
 public:
  using Sink = std::function<void(InvokeResponse)>;

  InvokeResponder() = default;
  explicit InvokeResponder(Sink sink);

  void Respond(InvokeResponse response) const;
  // Success with `value` serialised as JSON.
  void Resolve(const nlohmann::json& value) const { Respond(InvokeResponse::OkJson(ToJsonText(value))); }
  // Failure with `message` as a JSON string.
  void Reject(std::string_view message) const { Respond(InvokeResponse::ErrText(message)); }

 private:
  struct State {
    std::atomic<bool> answered{false};
    Sink sink;
  };
  std::shared_ptr<State> state_;
};

// A command request as either transport builds it.
struct InvokeRequest {
  std::string cmd;
  std::uint32_t callback = 0;  // page callback for success
  std::uint32_t error = 0;     // page callback for failure
  // The origin of the document that sent the request, as the engine knows it:
  // the `Origin` header on the custom scheme, the origin the web process read
  // from the sending document on the message transport. Authorization
  // classifies it.
  RequestOrigin origin = RequestOrigin::Opaque();
  InvokeBody body;
  RequestHeaders headers;
  std::string invoke_key;
};

// The web view a request came from.
struct WebviewInfo {
  std::string label;
  std::string window_label;  // the window that holds it
};

// What a command handler receives. The handler answers through `responder`,
// exactly once, possibly later and from another thread.
struct Invoke {
  std::string command;  // the name the handler knows: the part after `|` of a plugin command
  std::string cmd;      // the full command name as the page sent it
  InvokeBody body;
  RequestHeaders headers;
  RequestOrigin origin = RequestOrigin::Opaque();
  WebviewInfo webview;
  GrantsRef grants;
  InvokeResponder responder;
};

}  // namespace orvane::bridge
