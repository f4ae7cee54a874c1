#pragma once
// The syntax of a media type as HTTP carries it in Content-Type:
//   type "/" subtype *( OWS ";" OWS name "=" ( token / quoted-string ) )

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::media_type {

struct MediaType {
  std::string type;                                             // lower case
  std::string subtype;                                          // lower case
  std::vector<std::pair<std::string, std::string>> parameters;  // names lower case, values unquoted

  // "type/subtype".
  std::string essence() const { return type + "/" + subtype; }
};

// Parses `text`; leading and trailing spaces and tabs are ignored. Returns
// nothing when the text is not a media type.
std::optional<MediaType> ParseMediaType(std::string_view text);

}  // namespace orvane::media_type
