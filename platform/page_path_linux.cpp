/*
 * Rewrites an absolute native path as a Z: path in one pass over its bytes, after refusing the two
 * kinds of input it cannot express.
 */
#include "platform/page_path.h"

namespace orvane::platform {

Result<std::string> PagePath(std::string_view native) {
  if (native.empty() || native.front() != '/') {
    return Error("the path \"" + std::string(native) + "\" is not absolute");
  }
  if (native.find('\\') != std::string_view::npos) {
    return Error("the path \"" + std::string(native) +
                 "\" has a backslash in a name, which a Windows path cannot hold");
  }
  // The first slash follows the colon, so it becomes the root separator: "//a///b/" grows to
  // "Z:\a\b\" and loses only its last backslash below.
  std::string out = "Z:";
  for (char c : native) {
    if (c == '/') {
      if (out.back() != '\\') out += '\\';  // repeated slashes are one separator
    } else {
      out += c;
    }
  }
  if (out.size() > 3 && out.back() == '\\') out.pop_back();  // «/a/» is «Z:\a»; «/» stays «Z:\»
  return out;
}

}  // namespace orvane::platform
