#include "bridge/transport/scheme_request.h"

#include <optional>

#include "bridge/request_limits.h"
#include "support/json_shape.h"
#include "support/media_type_syntax.h"
#include "support/percent_decode.h"

namespace orvane::bridge {
namespace {

// A header that must be present and text.
Result<std::string_view> TextHeader(const RequestHeaders& headers, std::string_view name, const char* missing,
                                    const char* not_text) {
  // The returned view points into the headers passed in, so they must stay alive and unchanged
  // while it is used.
  std::optional<std::string_view> value = headers.Get(name);
  if (!value) return Error(missing);
  if (!IsHeaderText(*value)) return Error(not_text);
  return *value;
}

Result<std::uint32_t> CallbackHeader(const RequestHeaders& headers, std::string_view name, const char* missing,
                                     const char* not_text, const char* not_number) {
  ORVANE_ASSIGN_OR_RETURN(std::string_view text, TextHeader(headers, name, missing, not_text));
  // "+7" gives 7, while "-1", "7 " and "4294967296" end in not_number.
  std::optional<std::uint32_t> id = ParseU32(text);
  if (!id) return Error(not_number);
  return *id;
}

}  // namespace

Result<SchemeRequestHead> ParseSchemeRequestHead(const engine::SchemeRequest& request) {
  SchemeRequestHead head;
  head.headers = RequestHeaders(request.headers);
  const RequestHeaders& headers = head.headers;

  std::string_view path = request.path;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  head.cmd = url::PercentDecodeToUtf8(path);

  std::string media_text = "application/octet-stream";
  if (auto value = headers.Get("Content-Type"); value && IsHeaderText(*value)) media_text = std::string(*value);
  std::optional<media_type::MediaType> media = media_type::ParseMediaType(media_text);
  if (!media) return Error("unknown content type");

  ORVANE_ASSIGN_OR_RETURN(std::string_view key,
                          TextHeader(headers, "Bridge-Invoke-Key", "missing Bridge-Invoke-Key header",
                                     "Bridge invoke key header value must be a string"));
  head.invoke_key = std::string(key);

  ORVANE_ASSIGN_OR_RETURN(std::string_view origin, TextHeader(headers, "Origin", "missing Origin header",
                                                              "Origin header value must be a string"));
  Result<RequestOrigin> parsed = ParseSerializedOrigin(origin);
  if (!parsed) return Error("Origin header is not a valid URL");
  head.origin = std::move(*parsed);

  ORVANE_ASSIGN_OR_RETURN(head.callback, CallbackHeader(headers, "Bridge-Callback", "missing Bridge-Callback header",
                                                        "Bridge callback header value must be a string",
                                                        "Bridge callback header value must be a numeric string"));
  ORVANE_ASSIGN_OR_RETURN(head.error, CallbackHeader(headers, "Bridge-Error", "missing Bridge-Error header",
                                                     "Bridge error header value must be a string",
                                                     "Bridge error header value must be a numeric string"));

  std::string essence = media->essence();
  if (essence == "application/octet-stream") {
    head.body_kind = BodyKind::kRaw;
  } else if (essence == "application/json") {
    head.body_kind = BodyKind::kJson;
  } else {
    return Error("content type " + media_text + " is not implemented");
  }
  return head;
}

Result<InvokeBody> DecodeSchemeBody(BodyKind kind, std::string bytes) {
  if (kind == BodyKind::kRaw) return InvokeBody(RawBytes{std::move(bytes)});
  if (bytes.empty()) return InvokeBody(nlohmann::json::object());
  ORVANE_RETURN_IF_ERROR(json_text::ShapeWithin(bytes, kPageJsonShape));
  try {
    return InvokeBody(nlohmann::json::parse(bytes));
  } catch (const nlohmann::json::exception& e) {
    return Error(JsonErrorText(e));
  }
}

}  // namespace orvane::bridge
