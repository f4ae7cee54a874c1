#include "support/curl_url.h"

#include <string>

#include "support/ascii.h"

namespace orvane::http {
namespace {

struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

std::optional<std::string> GetPart(CURLU* url, CURLUPart part, unsigned int flags) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
  CurlString owned(raw);
  return std::string(owned.get());
}

std::optional<UrlParts> PartsOf(CURLU* url) {
  UrlParts parts;
  std::optional<std::string> scheme = GetPart(url, CURLUPART_SCHEME, 0);
  std::optional<std::string> text = GetPart(url, CURLUPART_URL, 0);
  if (!scheme || !text) return std::nullopt;
  parts.scheme = ascii::Lower(*scheme);
  parts.text = *text;
  if (std::optional<std::string> host = GetPart(url, CURLUPART_HOST, 0)) {
    std::string h = ascii::Lower(*host);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    parts.host = h;
  }
  if (std::optional<std::string> port = GetPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
    try {
      parts.port = std::stoi(*port);
    } catch (...) {
      parts.port = 0;
    }
  }
  return parts;
}

}  // namespace

std::optional<UrlParts> ParseUrl(std::string_view url, CurlUrlHandle* handle) {
  CurlUrlHandle owned(curl_url());
  if (!owned) return std::nullopt;
  const std::string text(url);
  // Strict reading (no guessing, no re-encoding) so that the URL is sent exactly as
  // given; any scheme is read so that the caller can refuse it with its own text.
  if (text.find('\0') != std::string::npos ||
      curl_url_set(owned.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  std::optional<UrlParts> parts = PartsOf(owned.get());
  if (parts && handle != nullptr) *handle = std::move(owned);
  return parts;
}

std::optional<UrlParts> ResolveUrl(std::string_view base, std::string_view reference) {
  if (reference.empty() || reference.find('\0') != std::string_view::npos) return std::nullopt;
  CurlUrlHandle url(curl_url());
  if (!url) return std::nullopt;
  const std::string base_text(base);
  const std::string ref_text(reference);
  if (curl_url_set(url.get(), CURLUPART_URL, base_text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  // Servers put raw blanks or non-ASCII bytes into Location now and then; a second
  // reading percent-encodes them instead of refusing the redirect.
  if (curl_url_set(url.get(), CURLUPART_URL, ref_text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK &&
      curl_url_set(url.get(), CURLUPART_URL, ref_text.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) !=
          CURLUE_OK) {
    return std::nullopt;
  }
  return PartsOf(url.get());
}

}  // namespace orvane::http
