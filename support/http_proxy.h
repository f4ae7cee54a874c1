#pragma once
// Which proxy, if any, a request goes through when the caller named none: the
// conventional proxy variables of the environment.
//
// For a URL with the scheme
//   https: HTTPS_PROXY, then https_proxy, then ALL_PROXY, then all_proxy;
//   http:  HTTP_PROXY, then http_proxy (both skipped while REQUEST_METHOD is set, as
//          it is for CGI programs, whose HTTP_PROXY comes from a request header),
//          then ALL_PROXY, then all_proxy;
//   other: no proxy.
// The first variable that is set, not empty and holds a usable proxy URL wins (a
// value without "scheme://" is read as "http://" + value). Then, when NO_PROXY (or,
// if that is unset or empty, no_proxy) names the URL's host, no proxy is used.
//
// NO_PROXY is a comma-separated list; blanks around entries are ignored, and so is
// case. An entry is
//   "*"                         every host;
//   an IP address               that address (IPv6 with or without brackets);
//   an address block "a/n"      every IP address host inside it (CIDR notation);
//   a domain name               that name and every name below it: "example.com",
//                               ".example.com" and "*.example.com" all match
//                               "example.com" and "a.example.com", never
//                               "badexample.com";
// and a name or bracketed address may end in ":port" to match that port only (the
// URL's explicit port or its scheme's default).

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::http {

// The variables of an environment that are set (a set but empty variable is present
// with an empty value).
using Environment = std::map<std::string, std::string, std::less<>>;

// A copy of this process's environment.
Environment ProcessEnvironment();

// Whether the HTTP client can send requests through `url`: an absolute URL with the
// scheme http, https, socks4, socks4a, socks5 or socks5h and a host.
bool IsUsableProxyUrl(std::string_view url);

// The proxy URL that the environment gives for requests to `url`, or nothing for a
// direct connection (also when `url` cannot be read).
std::optional<std::string> EnvironmentProxyFor(std::string_view url, const Environment& env);

// Whether the NO_PROXY-style `list` exempts `host` (lower case, IPv6 without
// brackets) at `port`.
bool NoProxyMatches(std::string_view list, std::string_view host, int port);

}  // namespace orvane::http
