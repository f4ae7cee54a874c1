#include "support/http_rules.h"

#include "support/ascii.h"
#include "support/http_proxy.h"

namespace orvane::http {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool IsFieldValue(std::string_view text) {
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n' || c == '\0' || (c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsAllowedScheme(std::string_view scheme, const ClientOptions& options) {
  return scheme == "https" || (scheme == "http" && !options.https_only);
}

bool UsableOptions(const ClientOptions& options) {
  if (options.proxy && !IsUsableProxyUrl(*options.proxy)) return false;
  if (options.timeout && options.timeout->count() < 0) return false;
  if (options.idle_timeout && options.idle_timeout->count() <= 0) return false;
  if (options.max_redirects < 0) return false;
  return IsFieldValue(options.user_agent);
}

Status CheckRequest(const Request& request, const std::optional<UrlParts>& parts, const ClientOptions& options) {
  if (!parts) return Error(ErrorText(ErrorKind::kBuilder));
  if (!IsAllowedScheme(parts->scheme, options) || parts->host.empty()) {
    return Error(ErrorText(ErrorKind::kBuilder, request.url));
  }
  if (!IsToken(request.method)) return Error(ErrorText(ErrorKind::kBuilder, request.url));
  for (const Header& h : request.headers) {
    if (!IsToken(h.name) || !IsFieldValue(h.value)) return Error(ErrorText(ErrorKind::kBuilder, request.url));
  }
  return Ok();
}

std::string RedirectMethod(int status, const std::string& method) {
  if (status == 303 && method != "HEAD") return "GET";
  if ((status == 301 || status == 302) && method == "POST") return "GET";
  return method;
}

void DropCredentialsOnOriginChange(const UrlParts& from, const UrlParts& to, std::vector<Header>& headers) {
  if (from.scheme == to.scheme && from.host == to.host && from.port == to.port) return;
  std::erase_if(headers, [](const Header& h) {
    return ascii::EqualsIgnoringCase(h.name, "Authorization") || ascii::EqualsIgnoringCase(h.name, "Cookie") ||
           ascii::EqualsIgnoringCase(h.name, "Proxy-Authorization");
  });
}

}  // namespace orvane::http
