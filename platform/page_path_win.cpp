#include "platform/page_path.h"

namespace orvane::platform {
namespace {

bool IsDriveAbsolute(std::string_view p) {
  return p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
         (p[2] == '\\' || p[2] == '/');
}

bool IsUncAbsolute(std::string_view p) {
  return p.size() >= 3 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/') && p[2] != '\\' &&
         p[2] != '/';
}

}  // namespace

// A Windows path is its own page form, with its separators written as
// backslashes (Windows takes either; pages compute with backslashes).
Result<std::string> PagePath(std::string_view native) {
  if (!IsDriveAbsolute(native) && !IsUncAbsolute(native)) {
    return Error("the path \"" + std::string(native) + "\" is not absolute");
  }
  std::string out(native);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace orvane::platform
