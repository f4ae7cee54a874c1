#pragma once
// The embedded assets (the local page of the application's own origin) and the
// window icon, both generated at build time, and the routine that serves a request
// to the application's own origin from them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/scheme_serving.h"

namespace orvane::host {

struct AssetEntry {
  std::string_view key;         // "/index.html"
  const unsigned char* stored;  // brotli stream
  std::size_t stored_size;
  std::size_t content_size;
};

inline constexpr int kWindowIconSize = 32;

std::span<const AssetEntry> EmbeddedAssets();
// 32 x 32 RGBA pixels, rows top to bottom.
const std::uint8_t* WindowIconPixels();

// Looks the key up and returns the decompressed content.
std::optional<std::string> GetAsset(std::string_view key);

struct ResolvedAsset {
  std::string key;
  std::string content;
};

// Resolves a request path (undecoded) to an asset: decoding, the index page for
// the root, then the ".html", "/index.html" and "index.html" fallbacks.
std::optional<ResolvedAsset> ResolveAsset(std::string_view path);

// Serves a request URL of the application's own origin (`bridge://localhost/...`).
// `origin` is the origin pages see for it (the Access-Control-Allow-Origin value).
engine::SchemeResponse ServeLocalRequest(std::string_view url, const std::string& origin);

}  // namespace orvane::host
