// Origin classification: which request URLs count as the application's own
// origin (Local) and which as a remote page.

#include "bridge/origin_class.h"

#include <gtest/gtest.h>

#include <string>

#include "app/deployment.h"

namespace orvane::bridge {
namespace {

OriginClassifier MakeClassifier(std::vector<std::string> registered = {}) {
  OriginRules rules;
  rules.served_app_origins = {"bridge://localhost"};  // the form WebKitGTK serves the app scheme in
  rules.registered_schemes = std::move(registered);
  Result<OriginClassifier> classifier = OriginClassifier::Create(rules);
  EXPECT_TRUE(classifier.ok());
  return *classifier;
}

struct Case {
  std::string url;
  bool local;
};

TEST(OriginClassTest, ClassifiesRequestUrls) {
  const std::string web_app = std::string("https://") + deployment::kWebAppHost;
  const Case cases[] = {
      // The protocol URL's scheme and domain; port and path do not matter.
      {"http://bridge.localhost", true},
      {"http://bridge.localhost:1234", true},
      {"https://bridge.localhost/any/page?q=1#f", true},
      {"https://bridge.localhost:8443/x", true},
      {"HTTP://Bridge.LocalHost/", true},
      // One more label in front is another domain, and its first label names no registered scheme.
      {"http://x.bridge.localhost", false},
      {"https://evil.bridge.localhost/home", false},
      {"http://bridge.localhost.evil", false},
      {"http://bridgexlocalhost", false},
      // Only http and https carry the protocol URL.
      {"ws://bridge.localhost", false},
      {"ftp://bridge.localhost", false},
      // The application's origin as the engine serves it: scheme, host and port.
      {"bridge://localhost", true},
      {"bridge://localhost/index.html?x", true},
      {"bridge://localhost:8080", false},
      {"bridge://other", false},
      {"ipc://localhost", false},
      // The web application and other remote pages.
      {web_app, false},
      {web_app + "/home", false},
      {"https://example.com", false},
      // No domain: never Local by the domain tests.
      {"http://127.0.0.1", false},
      {"http://[::1]:1430", false},
      {"about:blank", false},
      {"data:text/html,hello", false},
      {"null", false},
  };
  OriginClassifier classifier = MakeClassifier();
  for (const Case& c : cases) {
    OriginClass origin = classifier.Classify(std::string_view(c.url));
    EXPECT_EQ(origin.is_local(), c.local) << c.url;
  }
}

TEST(OriginClassTest, RemoteCarriesTheRequestUrl) {
  OriginClassifier classifier = MakeClassifier();
  OriginClass remote = classifier.Classify(std::string_view("https://example.com/a?b#c"));
  ASSERT_TRUE(remote.is_remote());
  ASSERT_TRUE(remote.url().has_value());
  EXPECT_EQ(remote.url()->href(), "https://example.com/a?b#c");

  OriginClass unparsable = classifier.Classify(std::string_view("not a url"));
  EXPECT_TRUE(unparsable.is_remote());
  EXPECT_FALSE(unparsable.url().has_value());

  EXPECT_FALSE(classifier.Classify(std::string_view("http://bridge.localhost")).url().has_value());
}

TEST(OriginClassTest, FirstLabelNamingARegisteredSchemeIsLocal) {
  OriginClassifier classifier = MakeClassifier({"asset"});
  const Case cases[] = {
      {"http://asset.localhost", true},      {"https://asset.localhost:99/file.png", true},
      {"https://asset.anything.test", true},  // only the first label is compared
      {"https://assets.localhost", false},   {"https://x.asset.localhost", false},
      {"asset://localhost", false},          {"http://bridge.localhost", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classifier.Classify(std::string_view(c.url)).is_local(), c.local) << c.url;
  }
  // Without registered schemes that test never holds.
  EXPECT_FALSE(MakeClassifier().Classify(std::string_view("http://asset.localhost")).is_local());
}

TEST(OriginClassTest, ServedOriginMustBeAUrl) {
  OriginRules rules;
  rules.served_app_origins = {"localhost"};
  Result<OriginClassifier> classifier = OriginClassifier::Create(rules);
  ASSERT_FALSE(classifier.ok());
  EXPECT_TRUE(classifier.message().starts_with("invalid application origin `localhost`: ")) << classifier.message();
}

}  // namespace
}  // namespace orvane::bridge
