#pragma once
// URL patterns (the WHATWG URL Pattern standard): a pattern per URL component,
// written as a constructor string ("https://example.com/:id/*") or as an init
// record of components, compiled into regular expressions run on PCRE2.
//
//   Result<UrlPattern> p = UrlPattern::Create("https://app.example/*");
//   bool ok = p->Test(url);                       // a parsed URL
//   p->Exec(UrlPatternInput("https://app.example/x"));  // groups per component
//
// Errors (the standard's TypeError) carry a short lowercase text.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/pcre2_regex.h"
#include "support/result.h"
#include "support/url/url.h"

namespace orvane::url {

struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;

  bool operator==(const UrlPatternInit&) const = default;
};

struct UrlPatternOptions {
  bool ignore_case = false;
};

// A URL string or an init record.
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternComponentResult {
  std::string input;
  // Group name to value; nullopt for a group that did not take part.
  std::map<std::string, std::optional<std::string>> groups;
};

struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

// The constructor-string parser: splits a pattern string into components
// without canonicalising them.
Result<UrlPatternInit> ParseConstructorString(std::string_view input);

class UrlPattern {
 public:
  enum Component { kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash, kComponentCount };

  // `base_url` is only allowed with a string input.
  static Result<UrlPattern> Create(const UrlPatternInput& input, const std::optional<std::string>& base_url,
                                   UrlPatternOptions options = {});
  static Result<UrlPattern> Create(std::string_view input, UrlPatternOptions options = {}) {
    return Create(UrlPatternInput(std::string(input)), std::nullopt, options);
  }
  static Result<UrlPattern> Create(const UrlPatternInit& init, UrlPatternOptions options = {}) {
    return Create(UrlPatternInput(init), std::nullopt, options);
  }

  // The standard's test() and exec(). They fail only where the standard
  // throws (an init record given together with a base URL); an input that
  // does not parse simply does not match.
  Result<bool> Test(const UrlPatternInput& input, const std::optional<std::string>& base_url = std::nullopt) const;
  Result<std::optional<UrlPatternResult>> Exec(const UrlPatternInput& input,
                                               const std::optional<std::string>& base_url = std::nullopt) const;
  // Tests a parsed URL in every component.
  bool Test(const Url& url) const;

  // The normalised pattern string of each component.
  const std::string& protocol() const { return components_[kProtocol].pattern; }
  const std::string& username() const { return components_[kUsername].pattern; }
  const std::string& password() const { return components_[kPassword].pattern; }
  const std::string& hostname() const { return components_[kHostname].pattern; }
  const std::string& port() const { return components_[kPort].pattern; }
  const std::string& pathname() const { return components_[kPathname].pattern; }
  const std::string& search() const { return components_[kSearch].pattern; }
  const std::string& hash() const { return components_[kHash].pattern; }
  bool has_regexp_groups() const;

  struct CompiledComponent {
    std::string pattern;
    std::string regex_source;  // the generated JavaScript regular expression
    regex::Pcre2Regex regex;
    std::vector<std::string> names;
    std::vector<uint32_t> group_numbers;  // PCRE2 group of each regular-expression group, in order
    bool has_regexp_groups = false;
  };

 private:
  using Values = std::array<std::string, kComponentCount>;
  std::optional<UrlPatternResult> MatchValues(const Values& values, std::vector<UrlPatternInput> inputs) const;

  std::array<CompiledComponent, kComponentCount> components_;
};

}  // namespace orvane::url
