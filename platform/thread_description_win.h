#pragma once
// Naming the calling thread for debuggers and crash reports (SetThreadDescription,
// Windows 10 1607 and later; looked up at run time, so an older system simply
// keeps its threads unnamed).

#include <string_view>

namespace orvane::platform {

// Gives the calling thread the name `name` (UTF-8, whole: Windows keeps long names).
void DescribeCurrentThread(std::string_view name);

}  // namespace orvane::platform
