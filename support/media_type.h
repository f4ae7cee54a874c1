#pragma once
// Content types from a body's first bytes and from file extensions.

#include <string>
#include <string_view>

namespace orvane::media_type {

// The type the leading bytes show (HTML, XML, PDF, images, fonts, wasm, ...);
// "text/plain" for text with no other sign; empty for binary data it does not know.
std::string Sniff(std::string_view content);

// The type of a file name's extension (case-insensitive), or empty.
std::string ForExtension(std::string_view path);

// Sniffing first; the extension when sniffing gives nothing or only plain text.
std::string ForFile(std::string_view path, std::string_view content);

}  // namespace orvane::media_type
