/*
 * Copies the embedded scripts into owned strings by their recorded sizes, so no terminating zero
 * is needed.
 */
#include "bridge/page_api.h"

#include "bridge/page_api_js.h"

namespace orvane::bridge {

std::vector<std::string> GlobalApiScripts() {
  return {std::string(embedded::kPageApiJs, embedded::kPageApiJs_size),
          std::string(embedded::kPageApiShellJs, embedded::kPageApiShellJs_size),
          std::string(embedded::kPageApiUpdaterJs, embedded::kPageApiUpdaterJs_size)};
}

}  // namespace orvane::bridge
