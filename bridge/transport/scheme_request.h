#pragma once
// Parsing of a command request on the `ipc` custom scheme (a POST to
// `ipc://localhost/<percent-encoded cmd>`). The steps run in a fixed order and
// the first failure decides the message (sent back as 500, text/plain):
//   1. command name: the path without its leading "/", percent-decoded, invalid
//      UTF-8 replaced by U+FFFD;
//   2. Content-Type: "unknown content type" when it does not parse; absent or
//      not text counts as application/octet-stream;
//   3. Bridge-Invoke-Key: "missing Bridge-Invoke-Key header",
//      "Bridge invoke key header value must be a string";
//   4. Origin: "missing Origin header", "Origin header value must be a string",
//      "Origin header is not a valid URL" (the value "null", the engine's
//      word for an opaque origin, is no failure: the request goes on, as from
//      an opaque origin, and is refused by the permission check);
//   5. Bridge-Callback and 6. Bridge-Error: "missing ... header", "... header
//      value must be a string", "... header value must be a numeric string";
//   7. the media type decides the body: octet-stream gives raw bytes, JSON a
//      parsed value (an empty body is `{}`), anything else
//      "content type <type> is not implemented".
// The body itself is read and decoded separately, only after the invoke key has
// matched: the engine can crash reading some bodies (a Blob) that any frame may
// send, and a frame without the key must not get that far.

#include <cstdint>
#include <string>

#include "bridge/invoke.h"
#include "engine/scheme_serving.h"
#include "support/result.h"

namespace orvane::bridge {

enum class BodyKind { kRaw, kJson };

// Everything of a request but its body.
struct SchemeRequestHead {
  std::string cmd;
  BodyKind body_kind = BodyKind::kRaw;
  std::string invoke_key;
  RequestOrigin origin = RequestOrigin::Opaque();
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  RequestHeaders headers;
};

// Steps 1 to 7 above, without reading the body.
Result<SchemeRequestHead> ParseSchemeRequestHead(const engine::SchemeRequest& request);

// The body of a request: raw bytes, or JSON (empty is `{}`; a parse failure
// gives the JSON parser's message).
Result<InvokeBody> DecodeSchemeBody(BodyKind kind, std::string bytes);

}  // namespace orvane::bridge
