// URL patterns against the web-platform-tests data urlpatterntestdata.json,
// checked the way the web-platform-tests harness checks them: construction
// (or its failure), the normalised pattern string of every component, test()
// and exec() with their inputs and groups. Cases this implementation does not
// pass are listed in kKnownFailures with the reason; any other failure fails
// the test.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/url/url.h"
#include "support/url/url_pattern.h"
#include "tests/testing/wpt_data.h"

namespace orvane::url {
namespace {

using nlohmann::json;
using orvane::testing::LoadWptData;
using orvane::testing::WptTally;

// Cases (by their pattern and inputs, as JSON) that are expected to fail, with the reason.
const std::map<std::string, std::string>& KnownFailures() {
  // Each key must be spelled exactly as UrlPatternTestData builds it: the dumped pattern, a space,
  // then the dumped inputs. The map is static, so iterators and references into it stay valid
  // between calls. While it is empty, every failing case counts as unlisted.
  static const std::map<std::string, std::string> known = {};
  return known;
}

// These names are both JSON keys and the selectors for the lookup functions below. ComponentOf and
// ResultOf treat a name they do not know as "hash", and the table in DefaultExpectedComponent
// throws on one, so a new name needs an entry in each.
const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

// Returns nullopt for a non-object, a missing key or a value that is not a string, which keeps an
// absent member apart from an empty one. The contains() test must come before the lookup, as
// operator[] on a const json needs an existing key.
std::optional<std::string> Member(const json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return std::nullopt;
  return object[key].get<std::string>();
}

// Also used on the expected side, where RunCase compares the outcome with the init that exec()
// reports back.
UrlPatternInit ToInit(const json& object) {
  UrlPatternInit init;
  init.protocol = Member(object, "protocol");
  init.username = Member(object, "username");
  init.password = Member(object, "password");
  init.hostname = Member(object, "hostname");
  init.port = Member(object, "port");
  init.pathname = Member(object, "pathname");
  init.search = Member(object, "search");
  init.hash = Member(object, "hash");
  init.base_url = Member(object, "baseURL");
  return init;
}

// Any value other than a string becomes an init; if it is not an object either, that init has no
// member set.
UrlPatternInput ToInput(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return ToInit(value);
}

std::string ComponentOf(const UrlPattern& pattern, const std::string& name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  return pattern.hash();
}

// The reference points into `result`, which must outlive it.
const UrlPatternComponentResult& ResultOf(const UrlPatternResult& result, const std::string& name) {
  if (name == "protocol") return result.protocol;
  if (name == "username") return result.username;
  if (name == "password") return result.password;
  if (name == "hostname") return result.hostname;
  if (name == "port") return result.port;
  if (name == "pathname") return result.pathname;
  if (name == "search") return result.search;
  return result.hash;
}

// Gives the parts in the form pattern strings use, without delimiters: scheme() lacks the colon of
// protocol(), and query() and fragment() come without "?" and "#". User name and password fall to
// the last return, but the caller does not ask for them.
std::string UrlComponent(const Url& url, const std::string& name) {
  if (name == "protocol") return url.scheme();
  if (name == "hostname") return url.hostname();
  if (name == "port") return url.port();
  if (name == "pathname") return url.pathname();
  if (name == "search") return url.query().value_or("");
  if (name == "hash") return url.fragment().value_or("");
  return "";
}

// The component pattern string the harness expects when the data gives none.
std::string DefaultExpectedComponent(const json& entry, const std::string& component) {
  const json& args = entry["pattern"];
  // For each component, the ones whose presence in the pattern stops it from inheriting from the
  // base URL.
  static const std::map<std::string, std::vector<std::string>> kEarlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  // A baseURL member takes priority over a string second argument. A base that does not parse is
  // left unset, so the components fall back to the wildcard.
  std::optional<Url> base;
  if (!args.empty() && args[0].is_object() && args[0].contains("baseURL")) {
    Result<Url> parsed = Url::Parse(args[0]["baseURL"].get<std::string>());
    if (parsed.ok()) base = std::move(parsed).value();
  } else if (args.size() > 1 && args[1].is_string()) {
    Result<Url> parsed = Url::Parse(args[1].get<std::string>());
    if (parsed.ok()) base = std::move(parsed).value();
  }
  // This list is consulted first and overrides both the given value and the base.
  if (entry.contains("exactly_empty_components")) {
    for (const json& name : entry["exactly_empty_components"]) {
      if (name == component) return "";
    }
  }
  if (!args.empty() && args[0].is_object()) {
    // A non-empty value is expected back word for word. An entry whose normalised form differs has
    // to state it in expected_obj, which RunCase consults before calling this function.
    if (args[0].contains(component) && !args[0][component].get<std::string>().empty()) {
      return args[0][component].get<std::string>();
    }
    // Take a pattern with just pathname "/a" and a base with host "h" and query "q=1". For search,
    // the earlier pathname is present, so "*" is expected; for hostname, protocol is absent, so
    // "h" is taken from the base.
    for (const std::string& earlier : kEarlier.at(component)) {
      if (args[0].contains(earlier)) return "*";
    }
  }
  // User name and password are not inherited from a base and stay wildcards.
  if (base && component != "username" && component != "password") return UrlComponent(*base, component);
  return "*";
}

// Serves the mismatch messages only, so an init is reduced to a marker.
std::string InputsToString(const std::vector<UrlPatternInput>& inputs) {
  json out = json::array();
  for (const UrlPatternInput& input : inputs) {
    if (const std::string* text = std::get_if<std::string>(&input)) {
      out.push_back(*text);
    } else {
      out.push_back("(init)");
    }
  }
  return out.dump();
}

// Runs one case; returns the first mismatch, or "" when it passes.
std::string RunCase(const json& entry) {
  const json& args = entry["pattern"];
  // Overload resolution of the constructor: (input, baseURL, options) when a
  // second argument is a string or there are three, else (input, options).
  UrlPatternInput input = args.empty() ? UrlPatternInput(UrlPatternInit{}) : ToInput(args[0]);
  std::optional<std::string> base_url;
  UrlPatternOptions options;
  bool bad_arguments = false;
  if (args.size() >= 3 || (args.size() == 2 && args[1].is_string())) {
    // With three arguments the second may be an object. JavaScript would convert it to a string,
    // and this is the text that a plain object gives.
    base_url = args[1].is_string() ? args[1].get<std::string>() : std::string("[object Object]");
    if (args.size() >= 3) {
      if (!args[2].is_object())
        bad_arguments = true;
      else
        options.ignore_case = args[2].value("ignoreCase", false);
    }
  } else if (args.size() == 2) {
    options.ignore_case = args[1].value("ignoreCase", false);
  }
  // Options of the wrong type cannot be expressed in the C++ call, so they are turned into an
  // error result here. The check for an expected construction error then treats both kinds alike.
  Result<UrlPattern> pattern =
      bad_arguments ? Result<UrlPattern>(Error("bad arguments")) : UrlPattern::Create(input, base_url, options);
  if (entry.contains("expected_obj") && entry["expected_obj"] == "error") {
    return pattern.ok() ? "expected a construction error" : "";
  }
  if (!pattern.ok()) return "construction failed: " + pattern.message();

  for (const std::string component : kComponents) {
    std::string expected;
    // expected_obj may list just some components; the rest are worked out from the pattern and its
    // base.
    if (entry.contains("expected_obj") && entry["expected_obj"].is_object() &&
        entry["expected_obj"].contains(component)) {
      expected = entry["expected_obj"][component].get<std::string>();
    } else {
      expected = DefaultExpectedComponent(entry, component);
    }
    const std::string got = ComponentOf(*pattern, component);
    if (got != expected) return "component " + component + ": expected <" + expected + "> got <" + got + ">";
  }

  // A case without inputs tests construction alone.
  if (!entry.contains("inputs")) return "";
  const json& inputs = entry["inputs"];
  UrlPatternInput match_input = inputs.empty() ? UrlPatternInput(UrlPatternInit{}) : ToInput(inputs[0]);
  std::optional<std::string> match_base;
  if (inputs.size() > 1 && inputs[1].is_string()) match_base = inputs[1].get<std::string>();

  // Both calls get the same input, so their answers can be held against the same expectation.
  Result<bool> tested = pattern->Test(match_input, match_base);
  Result<std::optional<UrlPatternResult>> executed = pattern->Exec(match_input, match_base);
  const json& expected_match = entry["expected_match"];
  // Both calls must fail; a single success is a mismatch.
  if (expected_match == "error") {
    return (tested.ok() || executed.ok()) ? "expected test()/exec() to fail" : "";
  }
  if (!tested.ok() || !executed.ok()) return "test()/exec() failed: " + tested.message();
  // An object describes a match; any other value here, such as null, means that none is expected.
  if (*tested != expected_match.is_object()) return std::string("test() gave ") + (*tested ? "true" : "false");
  if (!expected_match.is_object()) return executed->has_value() ? "exec() matched" : "";
  if (!executed->has_value()) return "exec() did not match";
  const UrlPatternResult& result = **executed;

  // Unless the data says otherwise, exec() must report the inputs it was given. The sizes are
  // compared first because the loop indexes both lists with the same counter.
  const json expected_inputs = expected_match.contains("inputs") ? expected_match["inputs"] : inputs;
  if (result.inputs.size() != expected_inputs.size()) return "exec() inputs: got " + InputsToString(result.inputs);
  for (size_t i = 0; i < result.inputs.size(); ++i) {
    if (const std::string* text = std::get_if<std::string>(&result.inputs[i])) {
      if (!expected_inputs[i].is_string() || *text != expected_inputs[i].get<std::string>()) {
        return "exec() inputs: got " + InputsToString(result.inputs);
      }
    } else if (!(std::get<UrlPatternInit>(result.inputs[i]) == ToInit(expected_inputs[i]))) {
      return "exec() init input differs";
    }
  }

  std::set<std::string> exactly_empty;
  if (entry.contains("exactly_empty_components")) {
    for (const json& name : entry["exactly_empty_components"]) exactly_empty.insert(name.get<std::string>());
  }
  for (const std::string component : kComponents) {
    std::string expected_input;
    std::map<std::string, std::optional<std::string>> expected_groups;
    if (expected_match.contains(component)) {
      expected_input = expected_match[component]["input"].get<std::string>();
      for (const auto& [name, value] : expected_match[component]["groups"].items()) {
        // Null stands for a group that took no part in the match, which is different from one that
        // captured an empty string.
        expected_groups[name] = value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
      }
    } else if (!exactly_empty.count(component)) {
      // A component the data leaves out is expected to be a wildcard that matched empty input, and
      // such a wildcard captures "" as group "0". One listed as exactly empty has no wildcard and
      // so no groups.
      expected_groups["0"] = std::string();
    }
    const UrlPatternComponentResult& got = ResultOf(result, component);
    if (got.input != expected_input) {
      return "exec() " + component + ".input: expected <" + expected_input + "> got <" + got.input + ">";
    }
    if (got.groups != expected_groups) {
      json groups = json::object();
      // Unset groups are printed as null, the way the data writes them.
      for (const auto& [name, value] : got.groups) groups[name] = value ? json(*value) : json();
      return "exec() " + component + ".groups: got " + groups.dump();
    }
  }
  return "";
}

TEST(UrlPatternConformanceTest, UrlPatternTestData) {
  WptTally tally{"urlpatterntestdata.json"};
  std::vector<std::string> unlisted;
  int total = 0;
  for (const json& entry : LoadWptData("urlpatterntestdata.json")) {
    if (!entry.is_object()) continue;
    ++total;
    // dump() writes object members in sorted order, so the key does not depend on their order in
    // the data file. Without inputs the key ends in a space, which an entry in KnownFailures()
    // must keep.
    const std::string key = entry["pattern"].dump() + " " + (entry.contains("inputs") ? entry["inputs"].dump() : "");
    const auto known = KnownFailures().find(key);
    const std::string mismatch = RunCase(entry);
    if (mismatch.empty()) {
      ++tally.passed;
      // A listed case that passes prints a reminder but does not fail the test.
      if (known != KnownFailures().end()) std::printf("  listed as failing but passes: %s\n", key.c_str());
    } else if (known != KnownFailures().end()) {
      // Known failures still go into the tally and lower the pass rate checked at the end; they
      // are just kept out of `unlisted`.
      tally.Fail(key + ": " + mismatch + " [known: " + known->second + "]");
    } else {
      tally.Fail(key + ": " + mismatch);
      unlisted.push_back(key);
    }
  }
  tally.Report();
  EXPECT_TRUE(unlisted.empty()) << unlisted.size() << " failing cases are not listed in KnownFailures()";
  // Multiplying both sides avoids the rounding of an integer division: of 200 cases, 190 must
  // pass, as 19000 >= 19000. This also limits how many failures can be listed as known.
  EXPECT_GE(tally.passed * 100, total * 95) << "fewer than 95% of the cases pass";
}

}  // namespace
}  // namespace orvane::url
