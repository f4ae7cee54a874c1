// Origin classification: which request origins count as the application's own
// origin (Local), which as a remote page, and which as opaque.

#include "bridge/authorization/origin_class.h"

#include <gtest/gtest.h>

#include <string>

#include "config/deployment.h"

namespace orvane::bridge {
namespace {

OriginClassifier MakeClassifier(std::vector<std::string> served = {"bridge://localhost"}) {
  OriginRules rules;
  rules.served_app_origins = std::move(served);  // by default the form WebKitGTK serves the app scheme in
  Result<OriginClassifier> classifier = OriginClassifier::Create(rules);
  EXPECT_TRUE(classifier.ok());
  return *classifier;
}

struct Case {
  std::string url;
  bool local;
};

TEST(OriginClassTest, OnlyTheServedFormsOfTheOwnOriginAreLocal) {
  const std::string web_app = std::string("https://") + config::deployment::kWebAppHost;
  const Case cases[] = {
      // The application's origin as the engine serves it: scheme, host and port; any path.
      {"bridge://localhost", true},
      {"bridge://localhost/index.html?x#y", true},
      {"BRIDGE://localhost/", true},
      {"bridge://LocalHost/", false},  // the host of a non-special scheme keeps its case
      {"bridge://localhost:8080", false},
      {"bridge://other", false},
      {"ipc://localhost", false},
      // Network addresses, whatever their name or port: any local program can serve them.
      {"http://bridge.localhost", false},
      {"http://bridge.localhost:1234", false},
      {"https://bridge.localhost/any/page?q=1#f", false},
      {"https://bridge.localhost:8443/x", false},
      {"http://ipc.localhost:8080", false},
      {"http://asset.localhost", false},
      {"http://localhost", false},
      // The web application and other remote pages.
      {web_app, false},
      {web_app + "/home", false},
      {"https://example.com", false},
      // No domain, or no origin at all.
      {"http://127.0.0.1", false},
      {"http://[::1]:1430", false},
      {"about:blank", false},
      {"data:text/html,hello", false},
      {"null", false},
      {"blob:bridge://localhost/0c1d", false},
  };
  OriginClassifier classifier = MakeClassifier();
  for (const Case& c : cases) {
    OriginClass origin = classifier.Classify(std::string_view(c.url));
    EXPECT_EQ(origin.is_local(), c.local) << c.url;
  }
}

TEST(OriginClassTest, TheEngineDecidesWhichFormsAreServed) {
  // An engine that served the app scheme over http would name that form, port included.
  OriginClassifier classifier = MakeClassifier({"http://bridge.localhost", "https://bridge.localhost"});
  const Case cases[] = {
      {"http://bridge.localhost/x", true},     {"https://bridge.localhost", true},
      {"http://bridge.localhost:1234", false}, {"https://bridge.localhost:443", true},
      {"bridge://localhost", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classifier.Classify(std::string_view(c.url)).is_local(), c.local) << c.url;
  }
  EXPECT_FALSE(MakeClassifier({}).Classify(std::string_view("bridge://localhost")).is_local())
      << "no served form, no own origin";
}

TEST(OriginClassTest, RemoteCarriesTheOriginAndOpaqueNothing) {
  OriginClassifier classifier = MakeClassifier();
  OriginClass remote = classifier.Classify(std::string_view("https://example.com:8443"));
  ASSERT_TRUE(remote.is_remote());
  ASSERT_TRUE(remote.url().has_value());
  EXPECT_EQ(remote.url()->href(), "https://example.com:8443/");

  for (std::string_view opaque : {"null", "not a url", "about:blank", "data:text/html,x", ""}) {
    OriginClass origin = classifier.Classify(opaque);
    EXPECT_TRUE(origin.is_opaque()) << opaque;
    EXPECT_FALSE(origin.is_remote()) << opaque;
    EXPECT_FALSE(origin.is_local()) << opaque;
    EXPECT_FALSE(origin.url().has_value()) << opaque;
  }
  EXPECT_FALSE(classifier.Classify(std::string_view("bridge://localhost")).url().has_value());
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
