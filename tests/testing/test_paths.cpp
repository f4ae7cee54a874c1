/*
 * Joins a relative path onto the source or build directory named by a compile-time macro.
 */
#include "tests/testing/test_paths.h"

namespace orvane::testing {

std::string SourcePath(const std::string& relative) { return std::string(ORVANE_SOURCE_DIR) + "/" + relative; }
std::string BinaryPath(const std::string& relative) { return std::string(ORVANE_BINARY_DIR) + "/" + relative; }

}  // namespace orvane::testing
