/*
 * Checks that ForFile takes the media type from the content where that is recognisable, and
 * otherwise from the path's extension in either case.
 */
#include "support/media_type.h"

#include <gtest/gtest.h>

namespace orvane::media_type {
namespace {

TEST(MediaTypeTest, SniffsFirstThenFallsBackToTheExtension) {
  struct Case {
    std::string path, content, type;
  };
  // PNG bytes under `/logo.txt` still give image/png. The explicit length of 10 keeps the two
  // trailing NUL bytes, which a plain literal would lose.
  const Case cases[] = {
      {"/index.html", "<!doctype html><html></html>", "text/html"},
      {"/page", "  <HTML><body>", "text/html"},
      {"/app.js", "console.log(1)", "text/javascript"},
      {"/style.css", "body{}", "text/css"},
      {"/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png"},
      {"/logo.txt", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png"},
      {"/data.json", "{\"a\":1}", "application/json"},
      {"/notes", "just text", "text/plain"},
      {"/blob", std::string("\x01\x02\x03", 3), "application/octet-stream"},
      {"/FONT.WOFF2", "wOF2....", "font/woff2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ForFile(c.path, c.content), c.type) << c.path;
}

}  // namespace
}  // namespace orvane::media_type
