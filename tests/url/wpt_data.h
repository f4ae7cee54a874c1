#pragma once
// Reading the web-platform-tests data files and reporting a file's tally.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace orvane::testing {

inline nlohmann::json LoadWptData(const std::string& name) {
  std::ifstream in(SharedPath("testdata/wpt/" + name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

// Counts the cases of one data file; failures are kept for the test's message.
struct WptTally {
  std::string name;
  int passed = 0;
  int failed = 0;
  int skipped = 0;
  std::vector<std::string> failures;

  void Fail(std::string what) {
    ++failed;
    failures.push_back(std::move(what));
  }

  // Prints "NAME: P passed, F failed, S skipped" and the first failures.
  void Report() const {
    std::printf("%s: %d passed, %d failed, %d skipped\n", name.c_str(), passed, failed, skipped);
    for (size_t i = 0; i < failures.size() && i < 40; ++i) std::printf("  FAILED %s\n", failures[i].c_str());
    std::fflush(stdout);
  }
};

}  // namespace orvane::testing
