/*
 * Finds a content type from a body's bytes and, failing that, from a file name. The byte check
 * moves from fixed binary signatures through markup openings to a scan for control bytes, and the
 * first hit decides. The file lookup runs that check first and turns to the extension table when
 * the bytes show nothing better than plain text, so a recognised signature outranks a name that
 * disagrees.
 */
#include "support/media_type.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace orvane::media_type {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// `prefix` must already be lower case, since only the characters of `s` are folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string Sniff(std::string_view c) {
  struct Magic {
    std::string_view bytes;
    const char* type;
  };
  // Signatures that contain NUL bytes carry an explicit length: read as a C string, one that
  // starts with NUL would be empty, and an empty prefix matches every body.
  static constexpr Magic kBinary[] = {
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"%PDF-", "application/pdf"},
      {std::string_view("\0asm", 4), "application/wasm"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {std::string_view("\0\0\1\0", 4), "image/x-icon"},
      {"PK\x03\x04", "application/zip"},
      {"\x1F\x8B\x08", "application/gzip"},
  };
  for (const Magic& m : kBinary) {
    if (StartsWith(c, m.bytes)) return m.type;
  }
  // Bytes 4 to 7 hold the RIFF size and vary, so they are skipped. The length test must come
  // first, because substr(8, 4) throws on a body shorter than 8 bytes.
  if (c.size() >= 12 && StartsWith(c, "RIFF") && c.substr(8, 4) == "WEBP") return "image/webp";

  std::string_view t = c;
  if (StartsWith(t, "\xEF\xBB\xBF")) t.remove_prefix(3);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  static constexpr std::string_view kHtml[] = {
      "<!doctype html", "<html", "<head",  "<body",  "<script", "<iframe", "<h1", "<div", "<font",
      "<table",         "<a",    "<style", "<title", "<b",      "<br",     "<p",  "<!--"};
  for (std::string_view tag : kHtml) {
    // The character after the name keeps a short tag from matching a longer one: "<b>" matches
    // "<b", "<base>" does not.
    if (StartsWithNoCase(t, tag) && t.size() > tag.size() &&
        (t[tag.size()] == ' ' || t[tag.size()] == '>' || tag == "<!--")) {
      return "text/html";
    }
  }
  if (StartsWith(t, "<?xml")) return "text/xml";
  if (StartsWith(t, "<svg")) return "image/svg+xml";

  // Bytes from 0x80 up count as text, so UTF-8 passes. An empty body has no control byte and is
  // plain text.
  bool binary = std::any_of(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(c.size(), 512)),
                            [](char ch) {
                              auto u = static_cast<unsigned char>(ch);
                              return u < 0x20 && u != '\n' && u != '\r' && u != '\t' && u != '\f' && u != 0x1B;
                            });
  return binary ? std::string() : "text/plain";
}

std::string ForExtension(std::string_view path) {
  auto slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Looking only after the last separator ignores dots in directories: "v1.2/readme" has no
  // extension, "a.min.js" gives "js".
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
  static const std::pair<const char*, const char*> kTypes[] = {
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain"},
      {"xml", "text/xml"},
      {"pdf", "application/pdf"},
      {"map", "application/json"},
      {"webmanifest", "application/manifest+json"},
  };
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return type;
  }
  return {};
}

std::string ForFile(std::string_view path, std::string_view content) {
  std::string sniffed = Sniff(content);
  // An empty "site.css" sniffs as plain text and so gets text/css from its name.
  if (!sniffed.empty() && sniffed != "text/plain") return sniffed;
  std::string by_extension = ForExtension(path);
  if (!by_extension.empty()) return by_extension;
  return sniffed.empty() ? "application/octet-stream" : sniffed;
}

}  // namespace orvane::media_type
