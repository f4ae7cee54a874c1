/*
 * Builds the URL API's strings from a stored record and hands parsing to UrlParser::Run. The
 * components are kept in serialized, already encoded form, so the getters just join them with
 * their separators. Host, port, query and fragment are optional, and an absent one is distinct
 * from an empty one: href keeps that difference, while search and hash hide it.
 */
#include "support/url/url.h"

#include "support/url/percent_encode.h"
#include "support/url/url_parser.h"

namespace orvane::url {

bool IsSpecialScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<uint16_t> DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

Result<Url> Url::Parse(std::string_view input, const Url* base) { return Parse(input, base, {}); }

Result<Url> Url::Parse(std::string_view input, const Url* base, std::string_view query_encoding) {
  Url url;
  // Run fills url in place. On failure the local record is dropped, so the caller gets the error
  // and no half-parsed URL.
  Status status = UrlParser::Run(input, base, url, std::nullopt, query_encoding);
  if (!status.ok()) return status.error();
  return url;
}

bool Url::is_special() const { return IsSpecialScheme(scheme_); }

std::string Url::href() const {
  std::string out;
  // The extra 16 covers the separators and a five-digit port, 13 characters at most.
  out.reserve(scheme_.size() + username_.size() + password_.size() + (host_ ? host_->size() : 0) + path_.size() +
              (query_ ? query_->size() : 0) + (fragment_ ? fragment_->size() : 0) + 16);
  out += scheme_;
  out += ':';
  if (host_) {
    out += "//";
    // A password without a username still needs the separators, giving ":secret@".
    if (has_credentials()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += '@';
    }
    out += *host_;
    if (port_) {
      out += ':';
      out += std::to_string(*port_);
    }
  } else if (!opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
    // Keeps a path whose first segment is empty from reading as an authority.
    out += "/.";
  }
  out += path_;
  // Tests presence, not length, so a URL ending in a bare '?' keeps it.
  if (query_) {
    out += '?';
    out += *query_;
  }
  if (fragment_) {
    out += '#';
    out += *fragment_;
  }
  return out;
}

std::string Url::protocol() const { return scheme_ + ":"; }

std::string Url::host() const {
  if (!host_) return std::string();
  if (!port_) return *host_;
  return *host_ + ":" + std::to_string(*port_);
}

std::string Url::hostname() const { return host_ ? *host_ : std::string(); }

std::string Url::port() const { return port_ ? std::to_string(*port_) : std::string(); }

std::string Url::search() const { return (query_ && !query_->empty()) ? "?" + *query_ : std::string(); }

std::string Url::hash() const { return (fragment_ && !fragment_->empty()) ? "#" + *fragment_ : std::string(); }

std::string Url::origin() const {
  // A blob URL takes the origin of the URL held in its path. Accepting just http and https inside
  // also limits the recursion to one level.
  if (scheme_ == "blob") {
    Result<Url> inner = Url::Parse(path_);
    if (inner.ok() && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  // The file scheme is special but is left out here, so its origin is "null".
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" || scheme_ == "ftp") {
    return scheme_ + "://" + host();
  }
  return "null";
}

// The userinfo set lacks '%', so escapes already in the value are kept as they are.
void Url::SetUsername(std::string_view value) { username_ = PercentEncode(value, EncodeSet::kUserinfo); }

void Url::SetPassword(std::string_view value) { password_ = PercentEncode(value, EncodeSet::kUserinfo); }

}  // namespace orvane::url
