// The portable helpers of server_process.h: scratch folders, whole files and
// scoped environment variables (the server process itself is Linux's).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/testing/environment.h"
#include "tests/testing/server_process.h"

namespace orvane::testing {

TempDir::TempDir() {
  // temp_directory_path() is $TMPDIR (or /tmp) on Linux, GetTempPathW's folder on Windows.
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate = base / ("orvane-test." + std::to_string(random()));
    if (std::filesystem::create_directory(candidate, ec)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);
      path_ = candidate.generic_string();
    }
  }
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ScopedEnv::~ScopedEnv() {
  // Restored in reverse order, so a variable set twice gets its first old value back.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    SetEnvironmentValue(it->first, it->second);
  }
}

void ScopedEnv::Set(const std::string& name, const std::string& value) {
  Remember(name);
  SetEnvironmentValue(name, value);
}

void ScopedEnv::Unset(const std::string& name) {
  Remember(name);
  SetEnvironmentValue(name, std::nullopt);
}

void ScopedEnv::Remember(const std::string& name) {
  const char* old = std::getenv(name.c_str());
  saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
}

}  // namespace orvane::testing
