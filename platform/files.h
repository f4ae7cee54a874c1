#pragma once
// Creating folders and files that must not exist yet, with the operating
// system's own error codes (their texts and numbers reach the user).

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace orvane::platform {

// Creates the folder `path`, readable and writable by this user only. Fails
// (with the "exists" code) when anything already exists at `path`, so a caller
// that draws names can tell a taken name from other failures.
std::error_code CreateNewDirectory(const std::string& path);

// The "exists" code that CreateNewDirectory reports for a taken name.
bool IsAlreadyExists(const std::error_code& code);

enum class FileKind { kData, kProgram };

// Creates the file `path`, which must not exist, and writes all of `bytes` to it.
// A kProgram file may be run by its owner. When the file cannot be written
// completely it is removed again, so a failure leaves nothing behind.
std::error_code WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, FileKind kind);

}  // namespace orvane::platform
