#pragma once
// Size limits on what a page sends the host, checked before anything of it is
// parsed, so that no page can make the host hold or parse without bound:
//  - the body of a command request on the `ipc` scheme: the host reads at most
//    one byte more than the limit, and a larger body is refused with 413 and
//    the text of BodyTooLargeText() (the rest is never read);
//  - the text of a page message (the message transport): a longer message is
//    refused before it is parsed, with the text of MessageTooLargeText().
// 32 MiB is far above what any command of this application takes (the largest
// are images and resources pages hand over), and low enough that a page cannot
// make one request cost the host much; binary payloads on the message transport
// travel as JSON arrays of numbers, up to four bytes each, so a message of the
// limit carries about 8 MiB of them.

#include <cstddef>
#include <string>

namespace orvane::engine {

inline constexpr std::size_t kMaxRequestBodyBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMaxMessageBytes = std::size_t{32} << 20;

inline std::string BodyTooLargeText() {
  return "request body is larger than the limit of " + std::to_string(kMaxRequestBodyBytes) + " bytes";
}

inline std::string MessageTooLargeText() {
  return "message is larger than the limit of " + std::to_string(kMaxMessageBytes) + " bytes";
}

}  // namespace orvane::engine
