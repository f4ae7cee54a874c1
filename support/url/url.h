#pragma once
// A WHATWG URL record: parsing (absolute or against a base URL), the
// components as stored, and the getters of the URL API (href, protocol,
// username, password, host, hostname, port, pathname, search, hash, origin).
//
// Input is UTF-8; invalid sequences are read as U+FFFD. Parse failures carry a
// short lowercase text naming the failure ("relative URL without a base",
// "invalid IPv6 address", "invalid port", ...).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url/host.h"

namespace orvane::url {

class UrlParser;

class Url {
 public:
  Url() = default;

  // Parses `input`, relative to `base` when given.
  static Result<Url> Parse(std::string_view input, const Url* base = nullptr);
  // The same, encoding the query in the named legacy encoding (a WHATWG
  // encoding label such as "windows-1252"); only special, non-ws URLs use it.
  static Result<Url> Parse(std::string_view input, const Url* base, std::string_view query_encoding);

  // The URL API getters.
  std::string href() const;
  std::string protocol() const;  // scheme followed by ":"
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  std::string host() const;      // hostname, then ":" and the port when there is one
  std::string hostname() const;  // serialized host, or empty
  std::string port() const;      // decimal port, or empty
  std::string pathname() const { return path_; }
  std::string search() const;  // "?" and the query, or empty when the query is null or empty
  std::string hash() const;    // "#" and the fragment, or empty when null or empty
  std::string origin() const;  // serialized origin; "null" for an opaque origin

  // The record's components.
  const std::string& scheme() const { return scheme_; }
  bool is_special() const;
  bool has_host() const { return host_.has_value(); }
  HostKind host_kind() const { return host_kind_; }
  const std::optional<std::string>& host_text() const { return host_; }
  std::optional<uint16_t> port_number() const { return port_; }
  bool has_opaque_path() const { return opaque_path_; }
  const std::string& path() const { return path_; }  // URL path serialisation
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool has_credentials() const { return !username_.empty() || !password_.empty(); }

  // Sets the username or password, percent-encoding with the userinfo set.
  void SetUsername(std::string_view value);
  void SetPassword(std::string_view value);

  bool operator==(const Url& other) const = default;

 private:
  friend class UrlParser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;  // serialized form; nullopt is the null host
  HostKind host_kind_ = HostKind::kEmpty;
  std::optional<uint16_t> port_;
  // The path in its serialized form: an opaque path as it is, or a list path
  // as "/" followed by each segment ("" for the empty list).
  std::string path_;
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The default port of a special scheme, or nullopt.
std::optional<uint16_t> DefaultPort(std::string_view scheme);
bool IsSpecialScheme(std::string_view scheme);

}  // namespace orvane::url
