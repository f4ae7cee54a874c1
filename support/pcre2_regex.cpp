/*
 * Wraps the PCRE2 C calls so that a pattern is compiled once and can be searched many times.
 * Compiling yields a shared handle on the code and its group count; a search allocates match data,
 * starts at the beginning of the subject and copies the captures out before that data is freed.
 * The yes-or-no search skips the copying and asks for a single offset pair.
 */
#include "support/pcre2_regex.h"

// Must precede the include: pcre2.h uses it to map names such as pcre2_match to their 8-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace orvane::regex {
namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

void Pcre2Regex::CodeDeleter::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

Result<Pcre2Regex> Pcre2Regex::Compile(std::string_view pattern, uint32_t options) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options | PCRE2_UTF,
                                   &error_code, &error_offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    return Error(std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(error_offset));
  }
  // The JIT is an optimisation; without it the interpreter runs the same pattern.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  Pcre2Regex regex;
  // Copies of the object share one compiled pattern, which is freed with the last of them.
  regex.code_ = std::shared_ptr<pcre2_real_code_8>(code, CodeDeleter());
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &regex.capture_count_);
  return regex;
}

std::optional<Pcre2Regex::Captures> Pcre2Regex::Match(std::string_view subject) const {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  if (!data) return std::nullopt;
  const int rc =
      pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(), nullptr);
  if (rc <= 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  Captures captures(capture_count_ + 1);
  for (std::size_t i = 0; i <= capture_count_; ++i) {
    // rc is one more than the highest group that took part. For `(a)|(b)|(c)` on "b" it is 3:
    // group 1 is PCRE2_UNSET, group 2 is "b", and group 3 is left out by the first test.
    if (i >= static_cast<std::size_t>(rc) || ovector[2 * i] == PCRE2_UNSET) continue;
    captures[i] = std::string(subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
  }
  return captures;
}

std::optional<uint32_t> Pcre2Regex::GroupNumber(const std::string& name) const {
  const int number = pcre2_substring_number_from_name(code_.get(), reinterpret_cast<PCRE2_SPTR>(name.c_str()));
  // A negative number covers an unknown name and also one shared by several groups.
  if (number < 0) return std::nullopt;
  return static_cast<uint32_t>(number);
}

bool Pcre2Regex::Matches(std::string_view subject) const {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create(1, nullptr));
  if (!data) return false;
  // Zero means a match whose groups did not fit in the one-pair match data.
  return pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(),
                     nullptr) >= 0;
}

}  // namespace orvane::regex
