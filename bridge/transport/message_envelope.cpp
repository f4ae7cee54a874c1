/*
 * Turns the text of a page message into a MessageEnvelope and stops at the first thing that does
 * not fit. Size and JSON shape are checked on the raw text, before the parser builds a tree from
 * it. Small helpers then read the members one at a time, each returning a value or an error that
 * names the field. Members not read here are ignored.
 */
#include "bridge/transport/message_envelope.h"

#include <limits>

#include "bridge/invoke.h"
#include "bridge/request_limits.h"
#include "support/json_shape.h"

namespace orvane::bridge {
namespace {

// A `cmd` of 5 gives "invalid type: number, expected a string for field `cmd`".
Error FieldError(std::string_view field, std::string_view expected, const nlohmann::json& value) {
  return Error("invalid type: " + std::string(value.type_name()) + ", expected " + std::string(expected) +
               " for field `" + std::string(field) + "`");
}

// The pointer leads into `object` and is valid only while that lives unchanged. A member that is
// null counts as present, so a null payload is accepted.
Result<const nlohmann::json*> Field(const nlohmann::json& object, std::string_view name) {
  auto it = object.find(name);
  if (it == object.end()) return Error("missing field `" + std::string(name) + "`");
  return &*it;
}

Result<std::uint32_t> CallbackId(const nlohmann::json& object, std::string_view name) {
  ORVANE_ASSIGN_OR_RETURN(const nlohmann::json* value, Field(object, name));
  // The parser stores integers without a minus sign as unsigned, so -1 and 1.0 are refused here.
  // The range is checked before the cast, which would turn 4294967296 into 0.
  if (!value->is_number_unsigned() || value->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return FieldError(name, "an unsigned 32-bit integer", *value);
  }
  return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

Result<std::string> Text(const nlohmann::json& object, std::string_view name) {
  ORVANE_ASSIGN_OR_RETURN(const nlohmann::json* value, Field(object, name));
  if (!value->is_string()) return FieldError(name, "a string", *value);
  return value->get<std::string>();
}

Status ReadOptions(const nlohmann::json& options, MessageEnvelope& envelope) {
  // Null is treated like a missing member, here and for both members read below.
  if (options.is_null()) return Ok();
  if (!options.is_object()) return FieldError("options", "an object", options);
  if (auto it = options.find("headers"); it != options.end() && !it->is_null()) {
    if (!it->is_object()) return FieldError("headers", "a map of strings", *it);
    for (const auto& [name, value] : it->items()) {
      if (!value.is_string()) return FieldError("headers", "a map of strings", value);
      envelope.headers.Add(name, value.get<std::string>());
    }
  }
  if (auto it = options.find("customProtocolIpcBlocked"); it != options.end() && !it->is_null()) {
    if (!it->is_boolean()) return FieldError("customProtocolIpcBlocked", "a boolean", *it);
    envelope.custom_protocol_ipc_blocked = it->get<bool>();
  }
  return Ok();
}

}  // namespace

Result<MessageEnvelope> ParseMessageEnvelope(std::string_view text) {
  if (text.size() > kMaxMessageBytes) return Error(MessageTooLargeText());
  nlohmann::json root;
  ORVANE_RETURN_IF_ERROR(json_text::ShapeWithin(text, kPageJsonShape));
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return Error(JsonErrorText(e));
  }
  if (!root.is_object()) return Error("invalid type: " + std::string(root.type_name()) + ", expected an object");

  MessageEnvelope envelope;
  ORVANE_ASSIGN_OR_RETURN(envelope.cmd, Text(root, "cmd"));
  ORVANE_ASSIGN_OR_RETURN(envelope.callback, CallbackId(root, "callback"));
  ORVANE_ASSIGN_OR_RETURN(envelope.error, CallbackId(root, "error"));
  ORVANE_ASSIGN_OR_RETURN(const nlohmann::json* payload, Field(root, "payload"));
  // A copy, because the pointer leads into root, which ends with this function.
  envelope.payload = *payload;
  // The one member that may be missing; the others fail with "missing field".
  if (auto it = root.find("options"); it != root.end()) ORVANE_RETURN_IF_ERROR(ReadOptions(*it, envelope));
  ORVANE_ASSIGN_OR_RETURN(envelope.invoke_key, Text(root, kInvokeKeyMember));
  return envelope;
}

}  // namespace orvane::bridge
