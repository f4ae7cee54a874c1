/*
 * Turns a request URL into a response from the assets embedded in the program. ServeLocalRequest
 * cuts the URL down to a path, ResolveAsset decodes it and tries a series of candidates, and
 * GetAsset finds and decompresses the entry for a key. Nothing is cached here, so a repeated
 * request decompresses again. Because `index.html` is the last candidate, an unknown path gets
 * that page, and a 404 is left for when it cannot be loaded either.
 */
#include "app/assets.h"

#include <brotli/decode.h>

#include "support/log.h"
#include "support/media_type.h"

namespace orvane::app {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes to bytes; a '%' not followed by two hex digits stays as it is.
std::string PercentDecodeBytes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Decoding is a single pass, so `%2541` gives `%41` and not `A`. Both digits must lie inside
    // the string: in `ab%4` the `%` at 2 fails the test 4 < 4 and is copied.
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string SanitizeUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks a stray continuation byte or a lead of 0xF8
    // and above. For E2 82 AC the length is 3 and cp goes 0x2, 0x82, 0x20AC.
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok && len > 1) {
      // Rejects overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below the
      // two-byte minimum of 0x80.
      static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so a valid character right after a broken lead byte is kept; C0 80
      // gives two replacements.
      ++i;
    }
  }
  return out;
}

// The asset key of a path: its components (split at '/' or '\'), joined with '/', with a leading '/'.
std::string KeyFor(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // Runs one step past the end so that the last component is added too. Empty components vanish:
  // `a//b\c` gives `/a/b/c`.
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
  std::string out(e->content_size, '\0');
  std::size_t size = out.size();
  // `size` goes in as the buffer's capacity and comes back as the bytes written, so a short result
  // is caught below.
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
  std::string path = SanitizeUtf8(PercentDecodeBytes(trimmed));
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
  // For `/docs/` the path is `docs`, and the keys tried are `/docs`, `/docs.html`,
  // `/docs/index.html` and `/index.html`.
  for (const std::string& fallback : {path + ".html", path + "/index.html", std::string("index.html")}) {
    if (log::DebugEnabled()) log::Debug("Asset `" + path + "` not found; fallback to " + fallback);
    if (auto found = attempt(fallback)) return found;
  }
  return std::nullopt;
}

host::SchemeResponse ServeLocalRequest(std::string_view url, const std::string& origin) {
  std::string_view text = url;
  if (auto cut = text.find_first_of("?#"); cut != std::string_view::npos) text = text.substr(0, cut);
  constexpr std::string_view kPrefix = "bridge://localhost";
  if (text.substr(0, kPrefix.size()) == kPrefix) text.remove_prefix(kPrefix.size());

  host::SchemeResponse response;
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
  // The type comes from the key that was found, not from the requested path, and must be worked
  // out before the content is moved into the body.
  response.headers = {{"Access-Control-Allow-Origin", origin},
                      {"Content-Type", MediaTypeFor(asset->key, asset->content)}};
  response.body = std::move(asset->content);
  return response;
}

}  // namespace orvane::app
