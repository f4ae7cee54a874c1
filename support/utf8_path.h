#pragma once
// Paths held as UTF-8 text, turned into std::filesystem paths and back. A path
// built from a plain std::string is read in the system's narrow code page on
// Windows (not UTF-8), so every conversion goes through std::u8string instead;
// on Linux both ways are the same bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::utf8 {

inline std::filesystem::path ToPath(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace orvane::utf8
