#pragma once
// A compiled PCRE2 pattern (8-bit, UTF mode) with RAII ownership. Compiled
// once, it may be matched from several threads at once: each match uses its
// own match data.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

struct pcre2_real_code_8;

namespace orvane::regex {

class Pcre2Regex {
 public:
  // Extra PCRE2 compile options (PCRE2_CASELESS, ...); PCRE2_UTF is always on.
  // Fails with the compiler's message and the offset of the fault.
  static Result<Pcre2Regex> Compile(std::string_view pattern, uint32_t options);

  // Captures of one match: [0] is the whole match; a group that did not
  // take part is nullopt.
  using Captures = std::vector<std::optional<std::string>>;

  // Searches `subject` (UTF-8; invalid sequences never match). Returns
  // nullopt when there is no match or the match gives up on its limits.
  std::optional<Captures> Match(std::string_view subject) const;
  bool Matches(std::string_view subject) const;

  uint32_t capture_count() const { return capture_count_; }
  // The number of the group named `name`, or nullopt.
  std::optional<uint32_t> GroupNumber(const std::string& name) const;

 private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const;
  };
  std::shared_ptr<pcre2_real_code_8> code_;
  uint32_t capture_count_ = 0;
};

}  // namespace orvane::regex
