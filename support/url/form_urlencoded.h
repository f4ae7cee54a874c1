#pragma once
// The application/x-www-form-urlencoded format (URLSearchParams): parsing a
// query into name/value pairs and serialising pairs back.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::url {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Splits on "&", then each piece at its first "="; "+" reads as a space and
// the rest is percent-decoded as UTF-8 (invalid sequences become U+FFFD).
FormPairs ParseFormUrlencoded(std::string_view input);

// Joins the pairs with "&" and "=", encoding with the form set and spaces as "+".
std::string SerializeFormUrlencoded(const FormPairs& pairs);

}  // namespace orvane::url
