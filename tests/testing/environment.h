#pragma once
// The test process's own environment, for fixtures that set a variable for a
// scope: one operation, a file per platform.

#include <optional>
#include <string>

namespace orvane::testing {

// Sets `name` to `value`, or removes it when `value` is nullopt.
void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value);

// The system's temporary folder as it was when first asked, whatever a test
// points TMPDIR or TMP at later: /tmp on Linux, GetTempPathW's folder on Windows.
const std::string& SystemTempFolder();

}  // namespace orvane::testing
