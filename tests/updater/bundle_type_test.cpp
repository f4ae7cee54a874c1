/*
 * Checks how the package kind is read from a marker text inside the program, first on texts passed
 * in directly, then on this very binary. The last test patches the three-letter code in a copy of
 * its own executable and runs that copy as a child process. The expected word travels to the child
 * in an environment variable, and the verdict comes back as the exit status. Reading
 * /proc/self/exe ties these tests to Linux.
 */
#include "config/bundle_type.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "updater/build_facts.h"

namespace orvane::updater {
namespace {

const std::string kPrefix(config::kBundleMarkerPrefix);

// A kind needs the whole prefix followed by exactly three upper-case letters it knows: "nss", "NS"
// and "NSSX" each give no kind, and so does a marker of the right length with a changed first
// character.
TEST(BundleTypeTest, ReadsTheKindFromAMarkerText) {
  const std::vector<std::pair<std::string, std::optional<config::BundleType>>> cases = {
      {kPrefix + "DEB", config::BundleType::kDeb},
      {kPrefix + "RPM", config::BundleType::kRpm},
      {kPrefix + "APP", config::BundleType::kAppImage},
      {kPrefix + "MSI", config::BundleType::kMsi},
      {kPrefix + "NSS", config::BundleType::kNsis},
      {kPrefix + "nss", std::nullopt},
      {kPrefix + "EXE", std::nullopt},
      {kPrefix + "NS", std::nullopt},
      {kPrefix + "NSSX", std::nullopt},
      {"X" + kPrefix.substr(1) + "NSS", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [marker, kind] : cases) EXPECT_EQ(config::BundleTypeFromMarker(marker), kind) << marker;
}

TEST(BundleTypeTest, ThisBuildIsAnNsisBuild) {
  EXPECT_EQ(config::BundleMarker(), kPrefix + "NSS");
  EXPECT_EQ(config::CurrentBundleType(), config::BundleType::kNsis);
  EXPECT_EQ(updater::BundleTypeWord(config::CurrentBundleType()), "nsis");
  EXPECT_EQ(updater::BundleTypeWord(std::nullopt), "unknown");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t CountOccurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
  return count;
}

// The rewriting test patches the first match it finds, so the complete marker must occur once.
// Joining prefix and code at run time keeps this test from adding a match itself.
TEST(BundleTypeTest, TheProgramFileHoldsTheMarkerOnce) {
  const std::string program = ReadFile("/proc/self/exe");
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(CountOccurrences(program, kPrefix + "NSS"), 1u);
}

// Run only inside a rewritten copy of this program (see the next test): reports
// the kind the copy reads from its own data.
TEST(BundleTypeProbe, DISABLED_ReportsKind) {
  const char* expected = std::getenv("ORVANE_EXPECTED_BUNDLE_WORD");
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(updater::BundleTypeWord(config::CurrentBundleType()), expected);
}

// Returns 0 when the probe passed, 127 when the copy could not be started, and -1 when a signal
// ended it.
int RunProbe(const std::string& program, const std::string& expected_word) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("ORVANE_EXPECTED_BUNDLE_WORD", expected_word.c_str(), 1);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, STDOUT_FILENO);
    }
    execl(program.c_str(), program.c_str(), "--gtest_filter=BundleTypeProbe.DISABLED_ReportsKind",
          "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BundleTypeTest, ARewrittenProgramFileReportsItsNewKind) {
  std::string program = ReadFile("/proc/self/exe");
  const std::size_t at = program.find(kPrefix + "NSS");
  ASSERT_NE(at, std::string::npos);
  const auto dir = std::filesystem::temp_directory_path() / ("orvane-bundle-probe-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const struct Case {
    std::string code;
    std::string word;
  } cases[] = {{"MSI", "msi"}, {"DEB", "deb"}, {"APP", "appimage"}, {"XYZ", "unknown"}};
  for (const auto& c : cases) {
    // Three bytes replace three bytes, so the file keeps its layout and `at` stays right for the
    // next code.
    program.replace(at + kPrefix.size(), 3, c.code);
    const auto path = dir / ("probe-" + c.code);
    {
      // The inner scope closes the file before it is run; Linux refuses to execute a file still
      // open for writing.
      std::ofstream out(path, std::ios::binary);
      out.write(program.data(), static_cast<std::streamsize>(program.size()));
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    EXPECT_EQ(RunProbe(path.string(), c.word), 0) << c.code;
    // The same copy with a wrong expectation must fail, so the probe really ran.
    EXPECT_NE(RunProbe(path.string(), c.word + "?"), 0) << c.code;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvane::updater
