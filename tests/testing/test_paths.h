#pragma once
// Locations the tests read from: the source tree and the build tree.

#include <string>

namespace orvane::testing {

std::string SourcePath(const std::string& relative);
std::string BinaryPath(const std::string& relative);

}  // namespace orvane::testing
