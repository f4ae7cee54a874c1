/*
 * Checks which argument lists the program answers by itself, and with what text. The package
 * information is derived from the built-in configuration and passed in with the home address, so
 * the expected texts can be compared with the same data. An answer comes only when the first
 * argument is exactly --help or --version; otherwise the result is empty.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::program {
namespace {

config::PackageInfo ThisPackage() {
  auto package = config::CheckConfigAndDerivePackage(config::BuiltinConfig());
  EXPECT_TRUE(package.ok());
  return package.value();
}

TEST(CommandLineTest, AnswersHelpAndVersionAsTheFirstArgumentOnly) {
  const config::PackageInfo package = ThisPackage();
  struct Case {
    std::vector<std::string> args;
    bool answered;
  };
  const Case cases[] = {
      {{}, false},
      {{"--version"}, true},
      {{"--help"}, true},
      {{"--help", "ignored"}, true},
      // Not read: kept for a restarted instance and an update installer.
      {{"--verbose"}, false},
      {{"restart-token", "--help"}, false},
      {{"-h"}, false},
      {{"--version=1"}, false},
  };
  for (const Case& c : cases) {
    std::optional<CommandLineAnswer> answer = AnswerCommandLine(c.args, package, "https://app.example/home");
    // front() on an empty list is undefined, so the empty case is named by hand.
    EXPECT_EQ(answer.has_value(), c.answered) << (c.args.empty() ? "(none)" : c.args.front());
    if (answer) EXPECT_EQ(answer->status, 0);
  }
}

TEST(CommandLineTest, TheTextsComeFromThePackageInformation) {
  config::PackageInfo package = ThisPackage();
  auto version = AnswerCommandLine({"--version"}, package, "https://app.example/home");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->text, package.name + " " + package.version + "\n");
  // The literal catches a change of the built-in name or version, which the comparison above would
  // follow.
  EXPECT_EQ(version->text, "Orvane 1.3.0\n");

  package.version = "2.0.0-rc.1";
  auto help = AnswerCommandLine({"--help"}, package, "https://app.example/home");
  ASSERT_TRUE(help);
  // Searching backwards from 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(help->text.rfind("Usage: orvane [--help | --version]\n", 0), 0u) << help->text;
  EXPECT_NE(help->text.find("2.0.0-rc.1"), std::string::npos) << help->text;
  EXPECT_NE(help->text.find("https://app.example/home"), std::string::npos) << help->text;
  EXPECT_NE(help->text.find("--version  show the name and version and exit"), std::string::npos) << help->text;
}

}  // namespace
}  // namespace orvane::program
