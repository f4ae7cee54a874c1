#pragma once
// Telling the operating system the calling thread's name, for debuggers, crash
// reports and process listings.

#include <string_view>

namespace orvane::platform {

// Names the calling thread `name` (UTF-8). Linux keeps the first 15 bytes;
// Windows keeps the whole name (SetThreadDescription, looked up at run time, so
// a system without it keeps its threads unnamed).
void NameCurrentThread(std::string_view name);

}  // namespace orvane::platform
