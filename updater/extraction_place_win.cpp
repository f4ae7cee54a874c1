#include "updater/extraction_place.h"

#include <filesystem>
#include <system_error>

#include "support/os_error.h"
#include "support/utf8_path.h"

namespace orvane::updater {

Status ExtractInto(const std::string& folder, const std::function<Status(const std::string& prefix)>& extract) {
  // The folder as a whole absolute path without "." or "..", so that the
  // extractor's refusal of ".." in a name can only ever strike the entry's part.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::weakly_canonical(utf8::ToPath(folder), error);
  if (error) return Error(os_error::Text(error));
  const std::u8string text = absolute.generic_u8string();
  std::string prefix(text.begin(), text.end());
  if (!prefix.ends_with('/')) prefix += '/';
  return extract(prefix);
}

}  // namespace orvane::updater
