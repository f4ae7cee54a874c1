#pragma once
// Event names: any length, every character a Unicode letter or digit
// (alphabetic or numeric in Unicode's sense, not only ASCII) or one of
// `-`, `/`, `:`, `_`. The empty name is valid. Built-in names start with
// `bridge://`.

#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::bridge {

// The reason the event commands give, inside the "invalid args" text, for the
// argument `event` when the name fails the check.
inline constexpr char kEventNameReason[] =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// True when `name` is well-formed UTF-8 and passes the check above.
bool IsValidEventName(std::string_view name);

// The check as host code meets it: "only alphanumeric, '-', '/', ':', '_'
// permitted for event names: " followed by the name.
Status CheckEventName(std::string_view name);

}  // namespace orvane::bridge
