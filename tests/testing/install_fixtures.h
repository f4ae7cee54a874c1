#pragma once
// Fixtures shared by the installer hand-off tests: scratch folders, environment
// overrides, and a recording program that writes down the arguments it got.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/testing/environment.h"

namespace orvane::testing {

// A fresh folder in the system's temporary folder (not the one a test points
// the program at), removed with everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& label = "orvane-install-test") {
    std::random_device random;
    const std::filesystem::path temp = SystemTempFolder();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate = temp / (label + "." + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate.generic_string();
    }
    if (path_.empty()) std::abort();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets (or, with nullopt, removes) one environment variable for a scope
// (testing/server_process.h has ScopedEnv for several).
class ScopedEnvVariable {
 public:
  ScopedEnvVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Apply(value);
  }
  ~ScopedEnvVariable() { Apply(old_); }
  ScopedEnvVariable(const ScopedEnvVariable&) = delete;
  ScopedEnvVariable& operator=(const ScopedEnvVariable&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) { SetEnvironmentValue(name_, value); }
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& content, int mode = 0644) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  std::error_code ignored;
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode), ignored);
}

// Waits until `path` exists; false when it has not appeared after `limit`
// (a bound against hanging, not a timing assertion).
inline bool WaitForFile(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A shell script that records the arguments it was started with, NUL-separated,
// into `record` (published with a rename, so a reader never sees half of it).
// `extra` runs first (more facts to write down next to the record).
inline std::string RecorderScript(const std::string& record, const std::string& extra = "") {
  return "#!/bin/sh\n" + extra + "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record + ".part' && mv '" +
         record + ".part' '" + record + "'\n";
}

inline std::vector<std::string> ReadRecordedArguments(const std::string& record) {
  std::vector<std::string> args;
  const std::string text = ReadWholeFile(record);
  std::size_t start = 0;
  for (std::size_t nul; (nul = text.find('\0', start)) != std::string::npos; start = nul + 1) {
    args.push_back(text.substr(start, nul - start));
  }
  return args;
}

// Children of this process that have ended but were never collected.
inline std::vector<int> ZombieChildren() {
  std::vector<int> zombies;
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string stat = ReadWholeFile(entry.path().string() + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    std::string ppid;
    fields >> state >> ppid;
    if (state == "Z" && ppid == self) zombies.push_back(std::stoi(entry.path().filename().string()));
  }
  return zombies;
}

// Waits (bounded) until no zombie child is left; returns those still there.
inline std::vector<int> WaitForNoZombies() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<int> zombies = ZombieChildren();
  while (!zombies.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = ZombieChildren();
  }
  return zombies;
}

}  // namespace orvane::testing
