#pragma once
// Diagnostics on standard error (there is no log file). Debug lines are written
// only when the environment variable ORVANE_LOG is "debug".

#include <string_view>

namespace orvane::log {

bool DebugEnabled();
void Debug(std::string_view text);
void Warn(std::string_view text);
void Error(std::string_view text);

}  // namespace orvane::log
