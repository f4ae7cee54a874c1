#pragma once
// A path environment of a Windows user "ana", without the machine's own
// folders: Music and Roaming AppData are known, every other known folder is
// not, and the program, temp and current folders are fixed. The path tests
// and the families fuzz target both resolve against it.

#include <optional>
#include <string>

#include "families/path/path_family.h"

namespace orvane::testing {

// `executable_dir` is where the program runs from; the fuzz target passes a
// verbatim ("\\?\") form so that its prefix handling is reached too.
inline families::PathEnvironment FakePathEnvironment(std::string executable_dir = "C:\\Program Files\\Orvane") {
  families::PathEnvironment env;
  env.identifier = "test.orvane.desktop";
  env.folders.known_folder = [](platform::KnownFolder folder) -> std::optional<std::string> {
    if (folder == platform::KnownFolder::kMusic) return "C:\\Users\\ana\\Music";
    if (folder == platform::KnownFolder::kRoamingAppData) return "C:\\Users\\ana\\AppData\\Roaming";
    return std::nullopt;
  };
  env.folders.executable_dir = [dir = std::move(executable_dir)] { return std::optional<std::string>(dir); };
  env.folders.temp_dir = [] { return std::optional<std::string>("C:\\Temp\\"); };
  env.current_dir = [] { return Result<std::string>("D:\\work"); };
  return env;
}

}  // namespace orvane::testing
