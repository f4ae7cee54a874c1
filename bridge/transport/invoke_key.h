#pragma once
// The invoke key: a secret token made once per process that every command
// request must carry. It is written into the page-side sender script of the top
// frame only, so a frame without our scripts (an iframe, another origin) cannot
// call commands even though the engine lets any frame reach the `ipc` scheme.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::bridge {

inline constexpr std::size_t kInvokeKeyBytes = 16;
inline constexpr std::size_t kInvokeKeyLength = 20;  // Z85 text of the 16 bytes

// A new key: 16 bytes from the platform random source, Z85-encoded.
std::string MakeInvokeKey();

// The key of this process, made on first use and never changed afterwards.
// Thread-safe.
const std::string& ProcessInvokeKey();

// Whether `sent` is the expected key, byte for byte. Takes the same time for
// every `sent` of the key's length, so timing tells nothing about the key.
bool InvokeKeyMatches(std::string_view sent, std::string_view expected);

}  // namespace orvane::bridge
