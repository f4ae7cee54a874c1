/*
 * Builds URL patterns from a string or an init record, and matches URLs against them component by
 * component. Creation merges in the base URL, fills the gaps with wildcards and compiles a regular
 * expression for each of the eight components. Matching turns its input into eight strings in the
 * same order and requires every expression to match. Both paths send init records through one
 * routine, which keeps pattern text when creating and canonicalises values when matching. Input
 * that cannot be parsed while matching counts as no match, whereas a base URL passed beside an
 * init record is an error.
 */
#include "support/url/url_pattern.h"

#include "support/url/pattern_string.h"
#include "support/url/url_pattern_canonicalize.h"
#include "support/url/url_pattern_compile.h"

namespace orvane::url {
namespace {

// Says who is processing the record: Create uses kPattern, so values stay pattern source, and Exec
// uses kUrl, so they become concrete URL parts.
enum class InitType { kPattern, kUrl };

// Text from a base URL is literal. In a pattern it has to be escaped, or characters such as '*'
// and '+' in it would act as pattern syntax.
std::string ProcessBaseUrlString(std::string_view input, InitType type) {
  if (type != InitType::kPattern) return std::string(input);
  return pattern::EscapePatternString(input);
}

bool IsAbsolutePathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::kUrl) return false;
  if (input.size() < 2) return false;
  // In a pattern the leading slash may be escaped or open a group, so "\/x" and "{/x}" are
  // absolute as well.
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// Processes an init record. For the "pattern" type, components stay pattern
// strings; for the "url" type they are canonicalised as URL components.
Result<UrlPatternInit> ProcessInit(const UrlPatternInit& init, InitType type) {
  UrlPatternInit result;
  if (type == InitType::kUrl) {
    // With kUrl, a part that nobody supplies is empty, and Exec relies on all eight being set when
    // it dereferences them. With kPattern they stay unset, and Create turns them into "*".
    result.protocol = result.username = result.password = result.hostname = result.port = result.pathname =
        result.search = result.hash = std::string();
  }
  std::optional<Url> base_url;
  if (init.base_url) {
    Result<Url> parsed = Url::Parse(*init.base_url);
    if (!parsed.ok()) return Error("invalid base URL");
    base_url = std::move(parsed).value();
    const Url& base = *base_url;
    const bool has_protocol = init.protocol.has_value();
    const bool has_hostname = init.hostname.has_value();
    const bool has_port = init.port.has_value();
    const bool has_username = init.username.has_value();
    const bool has_password = init.password.has_value();
    const bool has_pathname = init.pathname.has_value();
    const bool has_search = init.search.has_value();
    const bool has_hash = init.hash.has_value();
    if (!has_protocol) result.protocol = ProcessBaseUrlString(base.scheme(), type);
    // A pattern does not inherit credentials. They stay unset and later become "*", so the pattern
    // is not tied to the user name in its base URL.
    if (type != InitType::kPattern && !has_protocol && !has_hostname && !has_port && !has_username) {
      result.username = ProcessBaseUrlString(base.username(), type);
    }
    if (type != InitType::kPattern && !has_protocol && !has_hostname && !has_port && !has_username && !has_password) {
      result.password = ProcessBaseUrlString(base.password(), type);
    }
    if (!has_protocol && !has_hostname) result.hostname = ProcessBaseUrlString(base.hostname(), type);
    if (!has_protocol && !has_hostname && !has_port) result.port = base.port();
    if (!has_protocol && !has_hostname && !has_port && !has_pathname) {
      result.pathname = ProcessBaseUrlString(base.path(), type);
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search) {
      result.search = ProcessBaseUrlString(base.query().value_or(""), type);
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search && !has_hash) {
      result.hash = ProcessBaseUrlString(base.fragment().value_or(""), type);
    }
  }
  if (init.protocol) {
    std::string stripped = *init.protocol;
    if (!stripped.empty() && stripped.back() == ':') stripped.pop_back();
    if (type == InitType::kPattern) {
      result.protocol = stripped;
    } else {
      ORVANE_ASSIGN_OR_RETURN(result.protocol, pattern::CanonicalizeProtocol(stripped));
    }
  }
  if (init.username) {
    if (type == InitType::kPattern) {
      result.username = *init.username;
    } else {
      ORVANE_ASSIGN_OR_RETURN(result.username, pattern::CanonicalizeUsername(*init.username));
    }
  }
  if (init.password) {
    if (type == InitType::kPattern) {
      result.password = *init.password;
    } else {
      ORVANE_ASSIGN_OR_RETURN(result.password, pattern::CanonicalizePassword(*init.password));
    }
  }
  if (init.hostname) {
    if (type == InitType::kPattern) {
      result.hostname = *init.hostname;
    } else {
      ORVANE_ASSIGN_OR_RETURN(result.hostname, pattern::CanonicalizeHostname(*init.hostname));
    }
  }
  if (init.port) {
    if (type == InitType::kPattern) {
      result.port = *init.port;
    } else {
      std::optional<std::string_view> protocol;
      // The protocol must be settled before the port, since canonicalising the port takes it into
      // account. It may come from the record or from the base.
      if (result.protocol) protocol = *result.protocol;
      ORVANE_ASSIGN_OR_RETURN(result.port, pattern::CanonicalizePort(*init.port, protocol));
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    if (base_url && !base_url->has_opaque_path() && !IsAbsolutePathname(pathname, type)) {
      const std::string base_path = ProcessBaseUrlString(base_url->path(), type);
      // Replaces what follows the last slash of the base path: "c" against "/a/b" becomes "/a/c".
      // Without a slash in the base path, the pathname is left as given.
      const size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (type == InitType::kPattern) {
      result.pathname = pathname;
    } else {
      const std::string protocol = result.protocol.value_or("");
      // An empty protocol is handled like a special one, so a record without a protocol gets the
      // ordinary path rules and not the opaque ones.
      if (IsSpecialScheme(protocol) || protocol.empty()) {
        ORVANE_ASSIGN_OR_RETURN(result.pathname, pattern::CanonicalizePathname(pathname));
      } else {
        ORVANE_ASSIGN_OR_RETURN(result.pathname, pattern::CanonicalizeOpaquePathname(pathname));
      }
    }
  }
  if (init.search) {
    std::string stripped = *init.search;
    if (!stripped.empty() && stripped.front() == '?') stripped.erase(0, 1);
    if (type == InitType::kPattern) {
      result.search = stripped;
    } else {
      ORVANE_ASSIGN_OR_RETURN(result.search, pattern::CanonicalizeSearch(stripped));
    }
  }
  if (init.hash) {
    std::string stripped = *init.hash;
    if (!stripped.empty() && stripped.front() == '#') stripped.erase(0, 1);
    if (type == InitType::kPattern) {
      result.hash = stripped;
    } else {
      ORVANE_ASSIGN_OR_RETURN(result.hash, pattern::CanonicalizeHash(stripped));
    }
  }
  return result;
}

// Tells whether the pattern opens with a bracket, either plain, as in "[::1]", inside a group as
// in "{[", or escaped as in "\[". Create then picks the IPv6 canonicaliser.
bool HostnamePatternIsIPv6(std::string_view input) {
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  if (input[0] == '{' && input[1] == '[') return true;
  if (input[0] == '\\' && input[1] == '[') return true;
  return false;
}

}  // namespace

// Brings both input forms to one init record, processes it, then compiles each component with its
// own canonicaliser. A string without a protocol needs a base URL. A record carries its base
// inside, so a separate one is refused.
Result<UrlPattern> UrlPattern::Create(const UrlPatternInput& input, const std::optional<std::string>& base_url,
                                      UrlPatternOptions options) {
  UrlPatternInit init;
  if (const std::string* text = std::get_if<std::string>(&input)) {
    ORVANE_ASSIGN_OR_RETURN(init, ParseConstructorString(*text));
    if (!base_url && !init.protocol) return Error("relative URL pattern without a base URL");
    if (base_url) init.base_url = *base_url;
  } else {
    if (base_url) return Error("base URL given with an init record");
    init = std::get<UrlPatternInit>(input);
  }
  ORVANE_ASSIGN_OR_RETURN(UrlPatternInit processed, ProcessInit(init, InitType::kPattern));
  for (std::optional<std::string>* field :
       {&processed.protocol, &processed.username, &processed.password, &processed.hostname, &processed.port,
        &processed.pathname, &processed.search, &processed.hash}) {
    if (!*field) *field = "*";
  }
  if (IsSpecialScheme(*processed.protocol)) {
    const std::optional<uint16_t> default_port = DefaultPort(*processed.protocol);
    // The URL parser stores a default port as no port. A pattern with "https" and "443" must
    // therefore expect an empty port, or it would match no such URL.
    if (default_port && *processed.port == std::to_string(*default_port)) processed.port = std::string();
  }

  const pattern::Options default_options;
  pattern::Options hostname_options;
  hostname_options.delimiter = ".";
  UrlPattern result;
  auto& c = result.components_;
  ORVANE_ASSIGN_OR_RETURN(
      c[kProtocol], pattern::CompileComponent(*processed.protocol, pattern::CanonicalizeProtocol, default_options));
  ORVANE_ASSIGN_OR_RETURN(
      c[kUsername], pattern::CompileComponent(*processed.username, pattern::CanonicalizeUsername, default_options));
  ORVANE_ASSIGN_OR_RETURN(
      c[kPassword], pattern::CompileComponent(*processed.password, pattern::CanonicalizePassword, default_options));
  if (HostnamePatternIsIPv6(*processed.hostname)) {
    ORVANE_ASSIGN_OR_RETURN(
        c[kHostname],
        pattern::CompileComponent(*processed.hostname, pattern::CanonicalizeIPv6Hostname, hostname_options));
  } else {
    ORVANE_ASSIGN_OR_RETURN(
        c[kHostname], pattern::CompileComponent(*processed.hostname, pattern::CanonicalizeHostname, hostname_options));
  }
  // The protocol is itself a pattern and may stand for several schemes, so no single one is passed
  // on. The literal default port was already dealt with above.
  const pattern::EncodingCallback port_callback = [](std::string_view value) {
    return pattern::CanonicalizePort(value, std::nullopt);
  };
  ORVANE_ASSIGN_OR_RETURN(c[kPort], pattern::CompileComponent(*processed.port, port_callback, default_options));
  pattern::Options compile_options;
  compile_options.ignore_case = options.ignore_case;
  // Needs the compiled protocol, so that component has to come first. If it can match a special
  // scheme, the pathname is split at slashes and a group can take the slash before it as its
  // prefix; otherwise the path is treated as opaque text.
  if (pattern::MatchesSpecialScheme(c[kProtocol])) {
    pattern::Options path_options;
    path_options.delimiter = "/";
    path_options.prefix = "/";
    path_options.ignore_case = options.ignore_case;
    ORVANE_ASSIGN_OR_RETURN(
        c[kPathname], pattern::CompileComponent(*processed.pathname, pattern::CanonicalizePathname, path_options));
  } else {
    ORVANE_ASSIGN_OR_RETURN(
        c[kPathname],
        pattern::CompileComponent(*processed.pathname, pattern::CanonicalizeOpaquePathname, compile_options));
  }
  ORVANE_ASSIGN_OR_RETURN(c[kSearch],
                          pattern::CompileComponent(*processed.search, pattern::CanonicalizeSearch, compile_options));
  ORVANE_ASSIGN_OR_RETURN(c[kHash],
                          pattern::CompileComponent(*processed.hash, pattern::CanonicalizeHash, compile_options));
  return result;
}

bool UrlPattern::has_regexp_groups() const {
  for (const CompiledComponent& component : components_) {
    if (component.has_regexp_groups) return true;
  }
  return false;
}

// Works in two passes: the first matches every component and gives up at the first failure, the
// second builds the result. Nothing is therefore filled in for a URL that matches only in part.
std::optional<UrlPatternResult> UrlPattern::MatchValues(const Values& values,
                                                        std::vector<UrlPatternInput> inputs) const {
  std::array<regex::Pcre2Regex::Captures, kComponentCount> captures;
  for (int i = 0; i < kComponentCount; ++i) {
    std::optional<regex::Pcre2Regex::Captures> match = components_[i].regex.Match(values[i]);
    if (!match) return std::nullopt;
    captures[i] = std::move(*match);
  }
  UrlPatternResult result;
  result.inputs = std::move(inputs);
  // This order must agree with the component indexes used in Create and with the value lists built
  // in Exec and Test, or groups would land under the wrong component.
  UrlPatternComponentResult* targets[kComponentCount] = {&result.protocol, &result.username, &result.password,
                                                         &result.hostname, &result.port,     &result.pathname,
                                                         &result.search,   &result.hash};
  for (int i = 0; i < kComponentCount; ++i) {
    UrlPatternComponentResult& target = *targets[i];
    target.input = values[i];
    const std::vector<std::string>& names = components_[i].names;
    const std::vector<uint32_t>& numbers = components_[i].group_numbers;
    // Entry i of `names` belongs to entry i of `numbers`, which holds the capture's number in the
    // regular expression. That number need not be i + 1.
    for (size_t index = 0; index < numbers.size() && index < names.size(); ++index) {
      target.groups[names[index]] = captures[i][numbers[index]];
    }
  }
  return result;
}

// The outer Result reports misuse, and the inner optional reports whether there was a match. A
// record that cannot be canonicalised, or a URL or base that cannot be parsed, yields an empty
// optional. A base URL that was given is also listed in the result's inputs.
Result<std::optional<UrlPatternResult>> UrlPattern::Exec(const UrlPatternInput& input,
                                                         const std::optional<std::string>& base_url) const {
  Values values;
  std::vector<UrlPatternInput> inputs{input};
  if (const UrlPatternInit* init = std::get_if<UrlPatternInit>(&input)) {
    if (base_url) return Error("base URL given with an init record");
    Result<UrlPatternInit> applied = ProcessInit(*init, InitType::kUrl);
    if (!applied.ok()) return std::optional<UrlPatternResult>();
    values = {*applied->protocol, *applied->username, *applied->password, *applied->hostname,
              *applied->port,     *applied->pathname, *applied->search,   *applied->hash};
  } else {
    std::optional<Url> base;
    if (base_url) {
      Result<Url> parsed_base = Url::Parse(*base_url);
      if (!parsed_base.ok()) return std::optional<UrlPatternResult>();
      base = std::move(parsed_base).value();
      inputs.emplace_back(*base_url);
    }
    Result<Url> url = Url::Parse(std::get<std::string>(input), base ? &*base : nullptr);
    if (!url.ok()) return std::optional<UrlPatternResult>();
    values = {url->scheme(), url->username(), url->password(),           url->hostname(),
              url->port(),   url->path(),     url->query().value_or(""), url->fragment().value_or("")};
  }
  return MatchValues(values, std::move(inputs));
}

Result<bool> UrlPattern::Test(const UrlPatternInput& input, const std::optional<std::string>& base_url) const {
  ORVANE_ASSIGN_OR_RETURN(std::optional<UrlPatternResult> result, Exec(input, base_url));
  return result.has_value();
}

// Takes a URL that is already parsed and needs just a yes or no, so it collects no captures and
// stops at the first component that fails.
bool UrlPattern::Test(const Url& url) const {
  const Values values = {url.scheme(), url.username(), url.password(),           url.hostname(),
                         url.port(),   url.path(),     url.query().value_or(""), url.fragment().value_or("")};
  for (int i = 0; i < kComponentCount; ++i) {
    if (!components_[i].regex.Matches(values[i])) return false;
  }
  return true;
}

}  // namespace orvane::url
