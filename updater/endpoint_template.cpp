/*
 * Turns an endpoint template into a request URL: the placeholders are filled as plain text first,
 * and only the finished text is parsed as a URL.
 */
#include "updater/endpoint_template.h"

#include <array>
#include <utility>

#include "updater/url_text.h"

namespace orvane::updater {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Continues behind the inserted text, so a value that contains the placeholder itself cannot
    // make the loop run forever.
    at += to.size();
  }
}

}  // namespace

std::string EncodeVersionForUrl(std::string_view version) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : version) {
    const auto c = static_cast<unsigned char>(ch);
    // The plus of build metadata is escaped because query strings are commonly decoded with "+" as
    // a space: 1.2.3+5 becomes 1.2.3%2B5.
    if (c < 0x20 || c == 0x7F || c == '+' || c >= 0x80) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string FillEndpointTemplate(std::string_view endpoint, const TemplateValues& values) {
  const std::string version = EncodeVersionForUrl(values.current_version);
  // Both spellings are listed because URL parsing can escape braces as %7B and %7D. The array
  // holds views, so `version` has to be a named string that outlives it.
  const std::array<std::pair<std::string_view, std::string_view>, 8> replacements = {{
      {"%7B%7Bcurrent_version%7D%7D", version},
      {"%7B%7Btarget%7D%7D", values.target},
      {"%7B%7Barch%7D%7D", values.arch},
      {"%7B%7Bbundle_type%7D%7D", values.bundle_type},
      {"{{current_version}}", version},
      {"{{target}}", values.target},
      {"{{arch}}", values.arch},
      {"{{bundle_type}}", values.bundle_type},
  }};
  std::string url(endpoint);
  for (const auto& [from, to] : replacements) ReplaceAll(url, from, to);
  return url;
}

Result<std::string> FormRequestUrl(std::string_view endpoint, const TemplateValues& values) {
  ORVANE_ASSIGN_OR_RETURN(UrlText url, ParseUrl(FillEndpointTemplate(endpoint, values)));
  return std::move(url.href);
}

}  // namespace orvane::updater
