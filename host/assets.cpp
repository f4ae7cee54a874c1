/*
 * Answers requests for the application's own pages from the embedded brotli assets. A URL is cut
 * down to its path, the path is decoded and turned into a key, and the key is looked up in the
 * table; if that fails, a fixed series of fallback names is tried. The key that matched travels
 * with the content, so the media type follows the asset served and not the address asked for.
 */
#include "host/assets.h"

#include <brotli/decode.h>

#include "support/log.h"
#include "support/media_type.h"
#include "support/percent_decode.h"

namespace orvane::host {
namespace {

// The asset key of a path: its components (split at '/' or '\'), joined with '/', with a leading '/'.
std::string KeyFor(std::string_view path) {
  // Empty components vanish, so "a//b/" becomes "/a/b", and a path with no components gives "/".
  // "." and ".." are kept as ordinary names.
  std::string key;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      if (i > start) {
        key += '/';
        key.append(path.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  return key.empty() ? "/" : key;
}

const AssetEntry* Find(std::string_view key) {
  for (const AssetEntry& e : EmbeddedAssets()) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> GetAsset(std::string_view key) {
  const AssetEntry* e = Find(key);
  if (!e) return std::nullopt;
  // `size` goes into the decoder as the buffer's capacity and comes out as the bytes written, so a
  // result shorter than recorded is caught too.
  std::string out(e->content_size, '\0');
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(e->stored_size, e->stored, &size, reinterpret_cast<std::uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      size != e->content_size) {
    return std::nullopt;  // checked at build time; cannot happen with the generated table
  }
  return out;
}

std::optional<ResolvedAsset> ResolveAsset(std::string_view raw_path) {
  std::string_view trimmed = raw_path;
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string path = url::PercentDecodeToUtf8(trimmed);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  auto attempt = [](const std::string& candidate) -> std::optional<ResolvedAsset> {
    std::string key = KeyFor(candidate);
    if (auto content = GetAsset(key)) return ResolvedAsset{key, std::move(*content)};
    return std::nullopt;
  };
  if (auto found = attempt(path)) return found;
  // For "/docs/" the names tried are "docs", "docs.html", "docs/index.html" and "index.html", so
  // an unknown path gets the index page rather than a failure.
  for (const std::string& fallback : {path + ".html", path + "/index.html", std::string("index.html")}) {
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): built only when debug logging is on
    if (log::DebugEnabled()) log::Debug("Asset `" + path + "` not found; fallback to " + fallback);
    if (auto found = attempt(fallback)) return found;
  }
  return std::nullopt;
}

engine::SchemeResponse ServeLocalRequest(std::string_view url, const std::string& origin) {
  std::string_view text = url;
  // Cut before decoding, so an escaped "%3F" stays part of the name.
  if (auto cut = text.find_first_of("?#"); cut != std::string_view::npos) text = text.substr(0, cut);
  constexpr std::string_view kPrefix = "bridge://localhost";
  if (text.substr(0, kPrefix.size()) == kPrefix) text.remove_prefix(kPrefix.size());

  engine::SchemeResponse response;
  auto asset = ResolveAsset(text);
  if (!asset) {
    response.status = 404;
    response.reason = "Not Found";
    response.headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", origin}};
    response.body = "asset not found";
    return response;
  }
  response.status = 200;
  response.reason = "OK";
  // The media type must be worked out before the body is moved out of `asset`.
  response.headers = {{"Access-Control-Allow-Origin", origin},
                      {"Content-Type", media_type::ForFile(asset->key, asset->content)}};
  response.body = std::move(asset->content);
  return response;
}

}  // namespace orvane::host
