#include "updater/check.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/free_memory.h"
#include "support/json_nesting.h"
#include "support/utf8_path.h"
#include "updater/endpoint_template.h"
#include "updater/platform_selection.h"
#include "updater/release_manifest.h"
#include "updater/url_text.h"
#include "updater/version_decision.h"

namespace orvane::updater {
namespace {

// Folds only the ASCII letters A to Z, independent of the locale: "ACCEPT" equals "accept", while
// other bytes must match exactly.
bool SameHeaderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// What one endpoint answered.
// NOLINTNEXTLINE(bugprone-exception-escape): the implicit moves call nlohmann::json's, which are noexcept
struct EndpointAnswer {
  // The kind decides which fields may be read: `manifest` is set only with kManifest and `error`
  // only with kRemember. `raw` can be filled under kRemember too, when the JSON parsed but did not
  // convert.
  enum class Kind { kNoUpdate, kManifest, kSkipped, kRemember } kind = Kind::kSkipped;
  nlohmann::json raw;
  std::optional<ReleaseManifest> manifest;
  std::optional<Error> error;
};

// Asks one endpoint. An error result ends the whole check; an answer of kind
// kRemember carries an error that is only remembered.
Result<EndpointAnswer> AskEndpoint(const std::string& endpoint, const CheckContext& context,
                                   const CheckOptions& options, const std::string& target,
                                   const std::vector<http::Header>& headers,
                                   std::optional<std::chrono::steady_clock::time_point> deadline) {
  const TemplateValues values{context.current_version.ToString(), target, context.build.arch,
                              BundleTypeWord(context.build.bundle_type)};
  ORVANE_ASSIGN_OR_RETURN(std::string url, FormRequestUrl(endpoint, values));

  http::ClientOptions client_options;
  client_options.accept_invalid_certs = context.settings.dangerous_accept_invalid_certs;
  client_options.accept_invalid_hostnames = context.settings.dangerous_accept_invalid_hostnames;
  client_options.timeout = options.timeout;
  if (deadline) {
    // What is left of the whole check's bound; nothing left fails the request at once.
    const auto left =
        std::max(std::chrono::milliseconds(0),
                 std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()));
    if (!client_options.timeout || left < *client_options.timeout) client_options.timeout = left;
  }
  client_options.idle_timeout = options.idle_timeout;
  client_options.proxy = options.proxy;
  client_options.cancel = context.cancel;
  // Endpoints are https unless the settings allow otherwise (checked when they
  // are read); their redirects are held to the same rule, so that the manifest,
  // which names the artefact, never travels over plain http.
  client_options.https_only = !context.settings.dangerous_insecure_transport_protocol;
  ORVANE_ASSIGN_OR_RETURN(http::Client client, http::Client::Create(std::move(client_options)));

  http::Request request;
  request.method = "GET";
  request.url = url;
  request.headers = headers;

  std::optional<http::ResponseHead> head;
  std::string body;
  bool too_large = false;
  const auto on_head = [&](const http::ResponseHead& response) {
    head = response;
    const bool read = response.status >= 200 && response.status <= 299 && response.status != 204;
    if (read && response.content_length && *response.content_length > kMaxManifestBytes) {
      too_large = true;
      return http::BodyDecision::kSkip;
    }
    return read ? http::BodyDecision::kRead : http::BodyDecision::kSkip;
  };
  const auto on_chunk = [&](std::string_view chunk) {
    if (chunk.size() > kMaxManifestBytes - body.size()) {
      too_large = true;
      return false;
    }
    body.append(chunk);
    return true;
  };
  auto sent = client.Send(request, on_head, on_chunk);
  if (too_large) return Error(kManifestTooLargeError);

  EndpointAnswer answer;
  if (!head) {
    // Nothing came back: a transport failure, remembered for later.
    answer.kind = EndpointAnswer::Kind::kRemember;
    answer.error = sent.ok() ? Error(http::ErrorText(http::ErrorKind::kRequest, url)) : sent.error();
    return answer;
  }
  if (head->status == 204) {
    answer.kind = EndpointAnswer::Kind::kNoUpdate;
    return answer;
  }
  if (head->status < 200 || head->status > 299) {
    answer.kind = EndpointAnswer::Kind::kSkipped;
    return answer;
  }
  if (!sent.ok()) return sent.error();  // the body could not be read

  Result<nlohmann::json> parsed = ReadManifestJson(body);
  body = std::string();
  if (!parsed.ok()) {
    platform::ReturnFreedMemory();
    return parsed.error();
  }
  answer.raw = std::move(parsed).value();
  auto manifest = ConvertReleaseManifest(answer.raw);
  if (!manifest.ok()) {
    // The tree of a refused manifest (up to some thirty times its text) goes now,
    // and so does what the allocator would keep of it.
    answer.raw = nlohmann::json();
    platform::ReturnFreedMemory();
    answer.kind = EndpointAnswer::Kind::kRemember;
    answer.error = manifest.error();
    return answer;
  }
  answer.kind = EndpointAnswer::Kind::kManifest;
  answer.manifest = std::move(manifest).value();
  return answer;
}

}  // namespace

Result<nlohmann::json> ReadManifestJson(std::string_view body) {
  if (!json_text::NestingWithin(body, kMaxManifestNesting)) return Error(http::ErrorText(http::ErrorKind::kDecode));
  nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return Error(http::ErrorText(http::ErrorKind::kDecode));
  return value;
}

Result<std::optional<PlatformEntry>> DecideOnRelease(const ReleaseManifest& manifest, const semver::Version& current,
                                                     const std::optional<std::string>& target, bool allow_downgrades,
                                                     const BuildFacts& build) {
  const bool update = IsUpdate(current, manifest.version, allow_downgrades);
  // Selected before `update` is looked at. Returning early for a release that is no update would
  // turn a selection failure into a quiet "no update".
  ORVANE_ASSIGN_OR_RETURN(PlatformEntry entry, SelectPlatformEntry(manifest, target, build));
  if (!update) return std::optional<PlatformEntry>();
  return std::optional<PlatformEntry>(std::move(entry));
}

// A replacement keeps the position of the earlier pair but takes the later pair's spelling and
// value: A: 1, B: 2, a: 3 becomes a: 3, B: 2.
std::vector<http::Header> MergeHeaders(const std::vector<http::Header>& headers) {
  std::vector<http::Header> merged;
  for (const auto& header : headers) {
    bool replaced = false;
    for (auto& existing : merged) {
      if (SameHeaderName(existing.name, header.name)) {
        existing = header;
        replaced = true;
        break;
      }
    }
    if (!replaced) merged.push_back(header);
  }
  return merged;
}

Result<std::optional<PendingUpdate>> CheckForUpdate(const CheckContext& context, const CheckOptions& options) {
  // Preparation.
  if (context.settings.endpoints.empty()) return Error(kNoEndpointsError);
  if (!context.executable_path) return Error(kNoExtractPathError);
  ORVANE_ASSIGN_OR_RETURN(std::string executable, context.executable_path());
  const std::string executable_dir = utf8::FromPath(utf8::ToPath(executable).parent_path());
  if (executable_dir.empty()) return Error(kNoExtractPathError);

  const std::vector<http::Header> extra_headers = MergeHeaders(options.headers);
  std::vector<http::Header> request_headers = extra_headers;
  bool has_accept = false;
  for (const auto& header : request_headers) has_accept = has_accept || SameHeaderName(header.name, "Accept");
  if (!has_accept) request_headers.push_back({"Accept", "application/json"});

  const std::string target = options.target.value_or(context.build.os);

  // Asking the endpoints.
  std::optional<Error> remembered;
  std::optional<ReleaseManifest> manifest;
  nlohmann::json raw_json;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (options.total_timeout) deadline = std::chrono::steady_clock::now() + *options.total_timeout;
  for (const auto& endpoint : context.settings.endpoints) {
    ORVANE_ASSIGN_OR_RETURN(EndpointAnswer answer,
                            AskEndpoint(endpoint, context, options, target, request_headers, deadline));
    if (answer.kind == EndpointAnswer::Kind::kNoUpdate) return std::optional<PendingUpdate>();
    if (answer.kind == EndpointAnswer::Kind::kRemember) {
      remembered = std::move(answer.error);
      continue;
    }
    if (answer.kind == EndpointAnswer::Kind::kManifest) {
      remembered.reset();
      manifest = std::move(answer.manifest);
      raw_json = std::move(answer.raw);
      break;
    }
  }
  if (remembered) return *remembered;
  if (!manifest) return Error(kNoValidReleaseError);

  ORVANE_ASSIGN_OR_RETURN(
      std::optional<PlatformEntry> decided,
      DecideOnRelease(*manifest, context.current_version, options.target, options.allow_downgrades, context.build));
  if (!decided) return std::optional<PendingUpdate>();
  PlatformEntry& entry = *decided;

  PendingUpdate pending;
  pending.current_version = context.current_version.ToString();
  pending.version = manifest->version.ToString();
  pending.date = manifest->pub_date;
  pending.body = manifest->notes;
  pending.raw_json = std::move(raw_json);
  pending.download_url = std::move(entry.url);
  pending.signature = std::move(entry.signature);
  pending.target = target;
  pending.headers = extra_headers;
  pending.proxy = options.proxy;
  pending.timeout = std::nullopt;
  pending.app_name = context.app_name;
  pending.settings = context.settings;
  pending.args = context.args;
  pending.executable_dir = executable_dir;
  return std::optional<PendingUpdate>(std::move(pending));
}

}  // namespace orvane::updater
