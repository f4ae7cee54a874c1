#pragma once
// The basic URL parser state machine, with the state overrides that the URL
// setters and URL pattern canonicalisation use. Most callers want Url::Parse.

#include <optional>
#include <string_view>

#include "support/result.h"
#include "support/url/url.h"

namespace orvane::url {

enum class ParseState {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kHostname,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

class UrlParser {
 public:
  // Runs the parser over `input` into `url`. Without `state_override`, `url`
  // must be a fresh record and leading/trailing C0 controls and spaces are
  // trimmed. With it, `url` is modified in place as the setters do; a
  // "return" of the algorithm that leaves the URL unchanged is success.
  // `encoding` names the query encoding; empty means UTF-8.
  static Status Run(std::string_view input, const Url* base, Url& url, std::optional<ParseState> state_override,
                    std::string_view encoding = {});
};

}  // namespace orvane::url
