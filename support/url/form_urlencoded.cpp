/*
 * Converts between form-encoded text and an ordered list of name and value pairs. Repeated names
 * and their order are kept in both directions.
 */
#include "support/url/form_urlencoded.h"

#include "support/percent_decode.h"
#include "support/url/percent_encode.h"

namespace orvane::url {
namespace {

std::string DecodeComponent(std::string_view text) {
  std::string plus_as_space(text);
  // Must come before percent-decoding, so that a plus sign written as %2B survives as '+'.
  for (char& c : plus_as_space) {
    if (c == '+') c = ' ';
  }
  return PercentDecodeToUtf8(plus_as_space);
}

void AppendEncodedComponent(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == ' ') {
      out += '+';
    } else {
      AppendPercentEncoded(out, std::string_view(&c, 1), EncodeSet::kFormUrlencoded);
    }
  }
}

}  // namespace

FormPairs ParseFormUrlencoded(std::string_view input) {
  FormPairs pairs;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('&', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view piece = input.substr(start, end - start);
    // Empty pieces are skipped: "a=1&&b" gives a with "1" and b with an empty value.
    if (!piece.empty()) {
      // Only the first '=' separates, so "a=b=c" has the value "b=c".
      const size_t eq = piece.find('=');
      const std::string_view name = piece.substr(0, eq);
      const std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
      pairs.emplace_back(DecodeComponent(name), DecodeComponent(value));
    }
    start = end + 1;
  }
  return pairs;
}

std::string SerializeFormUrlencoded(const FormPairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Each pair writes at least '=', so `out` is empty only before the first.
    if (!out.empty()) out += '&';
    AppendEncodedComponent(out, name);
    out += '=';
    AppendEncodedComponent(out, value);
  }
  return out;
}

}  // namespace orvane::url
