#pragma once
// The envelope a page posts through `window.ipc.postMessage` when the custom
// scheme is blocked: a JSON object with
//   cmd (string), callback and error (unsigned 32-bit), payload (any JSON),
//   options (optional object: headers, a map of string to string, and
//   customProtocolIpcBlocked, boolean, default false),
//   __BRIDGE_INVOKE_KEY__ (string).

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/transport/request_headers.h"
#include "support/result.h"

namespace orvane::bridge {

// The envelope member that carries the invoke key.
inline constexpr char kInvokeKeyMember[] = "__BRIDGE_INVOKE_KEY__";

struct MessageEnvelope {
  std::string cmd;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  nlohmann::json payload;
  RequestHeaders headers;
  bool custom_protocol_ipc_blocked = false;
  std::string invoke_key;
};

// Parses the envelope; a failure carries the JSON reader's or the field's
// message. Text longer than kMaxMessageBytes (bridge/request_limits.h) is
// refused before it is parsed.
Result<MessageEnvelope> ParseMessageEnvelope(std::string_view text);

}  // namespace orvane::bridge
