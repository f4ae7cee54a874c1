#pragma once
// The two questions the program answers on its command line without starting:
// `--help` and `--version`. Any other arguments are not read; they are kept for
// a restarted instance and an update installer, as before.

#include <optional>
#include <string>
#include <vector>

#include "config/config.h"

namespace orvane::program {

struct CommandLineAnswer {
  std::string text;  // for standard output
  int status = 0;
};

// The answer when the first argument is `--help` or `--version`; nothing otherwise.
// The name and version are the package information's.
std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args,
                                                   const config::PackageInfo& package, const std::string& home_url);

}  // namespace orvane::program
