#pragma once
// The rules of support/http_client.h that do not depend on the transport, shared
// by every platform's client so that each refuses and follows the same things.

#include <string_view>
#include <vector>

#include "support/http_client.h"
#include "support/http_url.h"

namespace orvane::http {

// `text` without blanks and tabs in front, nor blanks, tabs and line ends behind.
std::string_view TrimBlanks(std::string_view text);

// RFC 9110 token characters: what a header name or a method may consist of.
bool IsToken(std::string_view text);

// A header value: no line break, NUL or other control character but tab.
bool IsFieldValue(std::string_view text);

// 301, 302, 303, 307 and 308: the statuses whose Location is followed.
bool IsRedirectStatus(int status);

// The schemes a hop of a request may use: http and https, or https alone.
bool IsAllowedScheme(std::string_view scheme, const ClientOptions& options);

// Whether the options can be used ("builder error" otherwise).
bool UsableOptions(const ClientOptions& options);

// Whether `url` can be sent at all (scheme, host, method, headers); the error of
// Send() when it cannot: "builder error", with the URL when it could be read.
Status CheckRequest(const Request& request, const std::optional<UrlParts>& parts, const ClientOptions& options);

// The method a redirect with `status` continues with: 303 (but for HEAD), and 301 or
// 302 after a POST, continue with GET.
std::string RedirectMethod(int status, const std::string& method);

// Drops the credentials of a request (Authorization, Cookie, Proxy-Authorization)
// when a redirect leaves the scheme, host and port of `from`.
void DropCredentialsOnOriginChange(const UrlParts& from, const UrlParts& to, std::vector<Header>& headers);

}  // namespace orvane::http
