/*
 * Answers the version and help options with text and exit status 0, leaving the output to the
 * caller. An empty result means that neither was asked for.
 */
#include "program/command_line.h"

namespace orvane::program {

std::optional<CommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args,
                                                   const config::PackageInfo& package, const std::string& home_url) {
  if (args.empty()) return std::nullopt;
  // Only the first argument counts: `--version --help` prints the version, and `--help` after
  // another argument is not answered.
  if (args.front() == "--version") return CommandLineAnswer{package.name + " " + package.version + "\n", 0};
  if (args.front() != "--help") return std::nullopt;
  std::string text = "Usage: orvane [--help | --version]\n\n";
  text += package.description + " " + package.version + ": one window that shows " + home_url + ".\n";
  text +=
      "Started without these options it opens its window; other arguments are not read, they are passed on\n"
      "to a restarted instance and to an update installer.\n\n"
      "  --help     show this text and exit\n"
      "  --version  show the name and version and exit\n";
  return CommandLineAnswer{text, 0};
}

}  // namespace orvane::program
