#pragma once
// Size limits on what a page sends the host, checked before anything of it is
// parsed, so that no page can make the host hold or parse without bound:
//  - the body of a command request on the `ipc` scheme: the host reads at most
//    one byte more than the limit, and a larger body is refused with 413 and
//    the text of BodyTooLargeText() (the rest is never read);
//  - the text of a page message (the message transport): a longer message is
//    refused before it is parsed, with the text of MessageTooLargeText().
//  - the page messages of one web view that wait for their answer: more are
//    refused, in the web process before they are copied to the host and again
//    in the host, with the text of PendingMessagesText().
//
// The largest thing a page hands the host is an image's pixels (`Image.new`:
// RGBA bytes for window and menu icons). They travel in the JSON arguments as
// an array of numbers, on both transports: up to four bytes of text per pixel
// byte ("255,"), sixteen per pixel. The limit takes a 1024 x 1024 image, the
// largest icon size in use, at that worst case, with 64 KiB to spare for the
// rest of the request: 16 MiB + 64 KiB. Larger images are refused with the
// limit text; nothing else a page sends comes near it.

#include <cstddef>
#include <string>

#include "support/json_shape.h"

namespace orvane::bridge {

inline constexpr std::size_t kLargestImageSide = 1024;
inline constexpr std::size_t kImageTextBytesPerPixel = 16;  // 4 channels, up to "255," each
inline constexpr std::size_t kMaxRequestBodyBytes =
    kLargestImageSide * kLargestImageSide * kImageTextBytesPerPixel + (std::size_t{64} << 10);
inline constexpr std::size_t kMaxMessageBytes = kMaxRequestBodyBytes;

// What the JSON of a command body or a page message may hold besides numbers
// (support/json_shape.h): read into memory, a string costs about sixty bytes
// and an array or object about a hundred, so text of the size limit made of
// them alone would cost the host a gigabyte. Pages send a few of each per
// call (argument names, labels, paths, menu items); 65,536 of either is far
// beyond any call, and costs at most a few MiB.
inline constexpr std::size_t kMaxJsonStrings = std::size_t{1} << 16;
inline constexpr std::size_t kMaxJsonContainers = std::size_t{1} << 16;
// Values of every kind: the pixel bytes of the largest image, each a number,
// and 65,536 more for the rest of the call. Read, they cost about 64 MiB at
// most (sixteen bytes each), where text of the size limit made of `0,` alone
// would hold twice as many.
inline constexpr std::size_t kMaxJsonValues = kLargestImageSide * kLargestImageSide * 4 + (std::size_t{1} << 16);
// All of them, with the nesting limit, as the one-pass guard takes them.
inline constexpr json_text::ShapeLimits kPageJsonShape{kMaxJsonStrings, kMaxJsonContainers, kMaxJsonValues,
                                                       json_text::kMaxNesting};

// Page messages of one web view sent to the host and not answered yet. A page
// posts one message per call and waits for its answer; the count leaves room
// for hundreds of calls under way at once, the bytes for two messages of the
// limit (two large images) and many small ones. What the host holds for them
// (their text until the answer) stays a few tens of MiB whatever a page does.
inline constexpr std::size_t kMaxPendingMessages = 256;
inline constexpr std::size_t kMaxPendingMessageBytes = 2 * kMaxMessageBytes;

inline std::string BodyTooLargeText() {
  return "request body is larger than the limit of " + std::to_string(kMaxRequestBodyBytes) + " bytes";
}

inline std::string MessageTooLargeText() {
  return "message is larger than the limit of " + std::to_string(kMaxMessageBytes) + " bytes";
}

inline std::string PendingMessagesText() {
  return "message refused: too many messages are waiting for an answer (at most " +
         std::to_string(kMaxPendingMessages) + " messages, " + std::to_string(kMaxPendingMessageBytes) + " bytes)";
}

}  // namespace orvane::bridge
