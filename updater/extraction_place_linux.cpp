#include "updater/extraction_place.h"

#include "platform/thread_directory.h"
#include "support/os_error.h"

namespace orvane::updater {

Status ExtractInto(const std::string& folder, const std::function<Status(const std::string& prefix)>& extract) {
  Status result;
  std::error_code error = platform::RunInDirectory(folder, [&] { result = extract(""); });
  if (error) return Error(os_error::Text(error));
  return result;
}

}  // namespace orvane::updater
