#pragma once
// Reading the web-platform-tests data files and reporting a file's tally.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testing/test_paths.h"

namespace orvane::testing {

// Replaces "\uXXXX" escapes of lone surrogates with "\uFFFD": the data
// holds a few, which JavaScript turns into U+FFFD when it converts them to
// the scalar value strings the URL APIs take, and which a JSON reader refuses.
inline std::string ReplaceLoneSurrogateEscapes(const std::string& text) {
  const auto surrogate_at = [&](size_t i, unsigned low, unsigned high) -> bool {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
    const unsigned value = static_cast<unsigned>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
    return value >= low && value <= high;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (surrogate_at(i, 0xD800, 0xDBFF) && surrogate_at(i + 6, 0xDC00, 0xDFFF)) {
      out += text.substr(i, 12);
      i += 11;
    } else if (surrogate_at(i, 0xD800, 0xDFFF)) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out += text.substr(i, 2);  // any other escape, including an escaped backslash
      ++i;
    }
  }
  return out;
}

inline nlohmann::json LoadWptData(const std::string& name) {
  std::ifstream in(SourcePath("tests/data/wpt/" + name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(ReplaceLoneSurrogateEscapes(text.str()));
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
