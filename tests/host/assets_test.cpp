/*
 * Checks the page compiled into the program and the ways of reaching it. `GetAsset` looks a page
 * up by key and has no value for an unknown one, `ResolveAsset` first brings a request path into
 * key form, and `ServeLocalRequest` answers a whole address with status, headers and body. The
 * first test pins the embedded page, and the later ones compare against its text or its key.
 */
#include "host/assets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/deployment.h"

namespace orvane::host {
namespace {

using ::testing::HasSubstr;

TEST(AssetsTest, TheLocalPageIsEmbeddedAndSendsThePageOnToTheWebApp) {
  ASSERT_EQ(host::EmbeddedAssets().size(), 1u);
  EXPECT_EQ(host::EmbeddedAssets()[0].key, "/index.html");
  auto page = host::GetAsset("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->size(), host::EmbeddedAssets()[0].content_size);
  // The stored form is smaller than the page, so `GetAsset` must hand back the expanded text and
  // not the stored bytes.
  EXPECT_LT(host::EmbeddedAssets()[0].stored_size, page->size());
  EXPECT_THAT(*page, HasSubstr("<title>Orvane</title>"));
  EXPECT_THAT(*page, HasSubstr("Cargando Orvane..."));
  EXPECT_THAT(*page, HasSubstr(std::string("window.location.replace(\"https://") + config::deployment::kWebAppHost + "\")"));
  EXPECT_FALSE(host::GetAsset("/missing.html").has_value());
}

TEST(AssetsTest, EveryRequestPathResolvesToTheLocalPage) {
  const std::string page = *host::GetAsset("/index.html");
  // `%ZZ%` is no valid escape, and `%FF%FE` decodes to bytes that are not UTF-8. Both must still
  // give the page with status 200, as must a path that names no asset.
  const char* urls[] = {
      "bridge://localhost",
      "bridge://localhost/",
      "bridge://localhost/index.html",
      "bridge://localhost/some/other/path",
      "bridge://localhost/index.html?query=1#fragment",
      "bridge://localhost/index%2Ehtml",
      "bridge://localhost\\index.html",
      "bridge://localhost/../../etc/passwd",
      "bridge://localhost/%ZZ%",
      "bridge://localhost/%FF%FE",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    auto r = host::ServeLocalRequest(url, "bridge://localhost");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, page);
    EXPECT_THAT(r.headers, ::testing::Contains(std::pair<std::string, std::string>("Content-Type", "text/html")));
    EXPECT_THAT(r.headers, ::testing::Contains(std::pair<std::string, std::string>("Access-Control-Allow-Origin",
                                                                                   "bridge://localhost")));
  }
  std::string long_path = "bridge://localhost/" + std::string(100000, 'a');
  EXPECT_EQ(host::ServeLocalRequest(long_path, "bridge://localhost").status, 200);
}

TEST(AssetsTest, DirectHitsNeedNoFallback) {
  struct Case {
    const char* path;
    const char* key;
  };
  // `%2E` has to be decoded to a dot, a backslash taken as a slash and a missing `.html` made up
  // for, since the resolved key is compared exactly.
  for (const Case& c : {Case{"/index.html", "/index.html"}, Case{"/index%2Ehtml", "/index.html"},
                        Case{"\\index.html", "/index.html"}, Case{"", "/index.html"}, Case{"/index", "/index.html"}}) {
    auto resolved = host::ResolveAsset(c.path);
    ASSERT_TRUE(resolved.has_value()) << c.path;
    EXPECT_EQ(resolved->key, c.key) << c.path;
  }
}

}  // namespace
}  // namespace orvane::host
