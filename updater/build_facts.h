#pragma once
// Facts about the running build that enter the update protocol: the
// operating-system word, the architecture word and the package kind.

#include <optional>
#include <string>

#include "config/bundle_type.h"
#include "support/result.h"

namespace orvane::updater {

struct BuildFacts {
  std::string os;                                 // "windows"
  std::string arch;                               // "x86", "x86_64", "arm" or "aarch64"
  std::optional<config::BundleType> bundle_type;  // absent: unknown
};

// The facts of this program. The operating-system word is the build's own
// (config/deployment.h: `windows`, on the Linux stand-in too, which updates as
// the Windows build does). The architecture word follows the processor the
// program was built for; the package kind is read from the program's marker.
Result<BuildFacts> CurrentBuildFacts();

// The `{{bundle_type}}` value: the kind's name, or "unknown".
std::string BundleTypeWord(const std::optional<config::BundleType>& type);

}  // namespace orvane::updater
