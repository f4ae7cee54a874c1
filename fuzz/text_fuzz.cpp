// libFuzzer target for the small text formats the updater and the HTTP client
// read from outside: semantic versions, RFC 3339 dates, the proxy variables of
// the environment, media types and content sniffing. The first input byte
// picks the entry point:
//   '0' semantic version    '1' RFC 3339 date-time
//   '2' proxy: the first line is the request URL, each further line NAME=VALUE
//       of the environment
//   '3' NO_PROXY list: the first line is "host port", the rest is the list
//   '4' media type text     '5' file name, a newline, then the content to sniff
//
// Besides crashes, it checks the round trips the formats promise: a version
// prints as text that parses to the same version and compares equal to itself
// only; a parsed date-time writes as text that parses back to the same value;
// a proxy the environment gives is a usable proxy URL.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/http_proxy.h"
#include "support/media_type.h"
#include "support/media_type_syntax.h"
#include "support/rfc3339.h"
#include "support/semver.h"

namespace {

using namespace orvane;

std::string_view NextLine(std::string_view& text) {
  const std::size_t end = std::min(text.find('\n'), text.size());
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return line;
}

void Version(std::string_view text) {
  Result<semver::Version> version = semver::Version::Parse(text);
  if (!version.ok()) return;
  if (version->ToString() != text) std::abort();  // parsing is strict: only the normal form reads
  Result<semver::Version> again = semver::Version::Parse(version->ToString());
  if (!again.ok() || *again != *version || (*again <=> *version) != 0) std::abort();
  (void)semver::ComparePrecedence(*version, *again);
}

void Date(std::string_view text) {
  Result<rfc3339::DateTime> date = rfc3339::Parse(text);
  if (!date.ok()) return;
  Result<std::string> written = rfc3339::Format(*date);
  if (!written.ok()) std::abort();
  Result<rfc3339::DateTime> again = rfc3339::Parse(*written);
  if (!again.ok() || !(*again == *date)) std::abort();
}

void Proxy(std::string_view text) {
  const std::string url(NextLine(text));
  http::Environment env;
  while (!text.empty()) {
    const std::string_view line = NextLine(text);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    env[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
  std::optional<std::string> proxy = http::EnvironmentProxyFor(url, env);
  if (proxy && !http::IsUsableProxyUrl(*proxy)) std::abort();
}

void NoProxy(std::string_view text) {
  const std::string_view first = NextLine(text);
  const std::size_t space = first.rfind(' ');
  const std::string_view host = first.substr(0, std::min(space, first.size()));
  int port = 0;
  if (space != std::string_view::npos) {
    for (char c : first.substr(space + 1)) {
      if (c < '0' || c > '9' || port > 100000) break;
      port = port * 10 + (c - '0');
    }
  }
  (void)http::NoProxyMatches(text, host, port);
}

void Sniff(std::string_view text) {
  const std::string_view name = NextLine(text);
  (void)media_type::Sniff(text);
  (void)media_type::ForExtension(name);
  (void)media_type::ForFile(name, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (static_cast<std::uint8_t>(data[0] - '0') % 6) {
    case 0:
      Version(text);
      break;
    case 1:
      Date(text);
      break;
    case 2:
      Proxy(text);
      break;
    case 3:
      NoProxy(text);
      break;
    case 4:
      (void)media_type::ParseMediaType(text);
      break;
    case 5:
      Sniff(text);
      break;
  }
  return 0;
}
