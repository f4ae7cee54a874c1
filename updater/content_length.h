#pragma once
// The announced length of a response body, as the download reports it.

#include <cstdint>
#include <optional>
#include <vector>

#include "support/http_client.h"

namespace orvane::updater {

// The first `Content-Length` header (name matched without regard to case) read
// as an unsigned decimal integer; a leading `+` is accepted. Absent when there
// is no such header, when its value holds anything but visible ASCII, blanks
// and tabs, or when it is not a number that fits in 64 bits.
std::optional<std::uint64_t> ContentLengthOf(const std::vector<http::Header>& headers);

}  // namespace orvane::updater
