/*
 * Drives window and webview creation against a fake engine that notes its calls as lines of text,
 * so order and arguments can be compared without a real engine. The same `FakeEngine` is passed
 * for all three engine interfaces, which puts their calls into one list. `AttributesFor` turns a
 * window entry into webview attributes, `CreateWindowWithWebView` makes the window and its view,
 * and `CreateWebView` does the view's part alone. The context store is passed to each creation,
 * and views made with the same store can share a context.
 */
#include "host/webview_creation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/request_limits.h"
#include "config/config.h"
#include "tests/testing/engine/fake_engine.h"

namespace orvane::host {
namespace {

using orvane::testing::FakeEngine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Returns a copy, so a test can change its entry without affecting the others. `at` throws if the
// built-in configuration has no window.
config::WindowEntry MainEntry() { return config::BuiltinConfig().app.windows.at(0); }

// Adds a custom scheme and two scripts to what the entry gives, so that the expected calls include
// scheme registration and script injection. The `true` beside each script shows up there as `(main
// frame)`.
WebViewAttributes MainAttributes() {
  WebViewAttributes a = AttributesFor(MainEntry(), "test.orvane.desktop", std::string("/data"));
  a.custom_schemes.push_back({"bridge", nullptr});
  a.initialization_scripts = {{"SCRIPT_1", true}, {"SCRIPT_2", true}};
  return a;
}

TEST(WebViewCreationTest, MainWindowFollowsTheFixedOrder) {
  FakeEngine engine;
  WebContextStore store;
  auto created = CreateWindowWithWebView({engine, engine, engine}, store, MainEntry(), engine::WindowIcon{},
                                         MainAttributes(), "es-ES");
  ASSERT_TRUE(created.ok()) << created.message();
  const std::string host = MainEntry().url;
  // The order matters as much as the calls. The context and its scheme come before the view that
  // uses them. Handlers and document-start scripts come before `Navigate`, because a script added
  // later would miss the first page and a handler connected later could miss its events. Showing
  // and focusing come last. The context's folder is the data directory `/data` joined with the
  // identifier `test.orvane.desktop`.
  const std::vector<std::string> expected = {
      "CreateWindow Orvane 1280x800",
      "ClearWindowTheme",
      "CreateContext /data/test.orvane.desktop",
      "RegisterScheme bridge",
      "CreateView main",
      "ApplySetting StatusBar=off",
      "ApplySetting DefaultContextMenus=on",
      "ApplySetting ZoomControl=off",
      "ApplySetting DevTools=off",
      "ApplySetting ScriptEnabled=on",
      "ApplySetting UserAgent=Orvane-Desktop/1.3.0",
      "ApplySetting GeneralAutofill=on",
      "ApplySetting PinchZoom=off",
      "ApplySetting SwipeNavigation=off",
      "ApplySetting NonClientRegionSupport=on",
      "ConnectHandler WindowCloseRequest",
      "ConnectHandler PageLoad",
      "ConnectHandler NavigationStarting",
      "ConnectHandler NewWindowRequest",
      "ConnectHandler CommandMessage",
      "AddDocumentStartScript SCRIPT_1 (main frame)",
      "AddDocumentStartScript SCRIPT_2 (main frame)",
      "Navigate " + host,
      "SetVisible on",
      "Focus",
  };
  EXPECT_EQ(engine.calls, expected);
  ASSERT_EQ(engine.contexts.size(), 1u);
  EXPECT_EQ(engine.contexts[0].language, "es-ES");
  // The web process bounds page messages as the host does.
  const engine::MessageLimits& limits = engine.contexts[0].message_limits;
  EXPECT_EQ(limits.max_message_bytes, bridge::kMaxMessageBytes);
  EXPECT_EQ(limits.max_pending_messages, bridge::kMaxPendingMessages);
  EXPECT_EQ(limits.max_pending_bytes, bridge::kMaxPendingMessageBytes);
  EXPECT_EQ(engine.contexts[0].engine_arguments,
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            "--autoplay-policy=no-user-gesture-required");
}

// `AttributesFor` must leave developer tools off even when the entry asks for them, so a change to
// the configuration alone cannot turn them on.
TEST(WebViewCreationTest, DevToolsStayOffWhateverTheEntrySays) {
  config::WindowEntry entry = MainEntry();
  entry.devtools = true;
  EXPECT_FALSE(AttributesFor(entry, "id", std::nullopt).developer_tools);
}

// Only a theme the entry names is the window's own; without one the window
// keeps following the system, so a later change of the system's theme shows.
TEST(WebViewCreationTest, OnlyTheEntrysThemeSticksAcrossASystemChange) {
  for (std::optional<config::Theme> own : {std::optional<config::Theme>(), std::optional(config::Theme::kLight)}) {
    FakeEngine engine;
    WebContextStore store;
    config::WindowEntry entry = MainEntry();
    entry.theme = own;
    auto created = CreateWindowWithWebView({engine, engine, engine}, store, entry, engine::WindowIcon{},
                                           MainAttributes(), "en-US");
    ASSERT_TRUE(created.ok()) << created.message();
    // `window_facts` holds the state the window ends up with, not the calls that led there. A
    // system theme written to the window as if it were its own would therefore fail the case
    // without a theme.
    EXPECT_EQ(engine.window_facts.at(created->window).theme, own);
  }
}

// The entry's theme has to arrive twice, once for the window itself and once as the colour scheme
// the page prefers. Checking only one of them would let the frame and the content drift apart.
TEST(WebViewCreationTest, ThemeAndBackgroundOfTheEntryReachTheView) {
  FakeEngine engine;
  WebContextStore store;
  config::WindowEntry entry = MainEntry();
  entry.theme = config::Theme::kDark;
  entry.background_color = config::Rgba{1, 2, 3, 255};
  WebViewAttributes a = AttributesFor(entry, "id", std::nullopt);
  ASSERT_TRUE(CreateWindowWithWebView({engine, engine, engine}, store, entry, engine::WindowIcon{}, a, "en-US").ok());
  EXPECT_THAT(engine.calls, ::testing::Contains("SetWindowTheme dark"));
  EXPECT_THAT(engine.calls, ::testing::Contains("SetPreferredColorScheme dark"));
  EXPECT_THAT(engine.calls, ::testing::Contains("SetBackground 1,2,3,255"));

  FakeEngine transparent_engine;
  WebContextStore store2;
  // Transparency wins over the colour that is still set on the entry: the view gets 0,0,0,0, and
  // 1,2,3,255 is not sent at all. The second engine and store keep the calls of the first run out
  // of these checks.
  entry.transparent = true;
  a = AttributesFor(entry, "id", std::nullopt);
  ASSERT_TRUE(CreateWindowWithWebView({transparent_engine, transparent_engine, transparent_engine}, store2, entry,
                                      engine::WindowIcon{}, a, "en-US")
                  .ok());
  EXPECT_THAT(transparent_engine.calls, ::testing::Contains("SetBackground 0,0,0,0"));
  EXPECT_THAT(transparent_engine.calls, ::testing::Not(::testing::Contains("SetBackground 1,2,3,255")));
}

TEST(WebViewCreationTest, EngineArguments) {
  struct Case {
    std::optional<std::string> additional;
    std::optional<engine::ProxyEndpoint> proxy;
    bool autoplay;
    std::string expected;
  };
  const std::string base = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
  const Case cases[] = {
      {std::nullopt, std::nullopt, true, base + " --autoplay-policy=no-user-gesture-required"},
      {std::nullopt, std::nullopt, false, base},
      {"--my-switch", engine::ProxyEndpoint{engine::ProxyKind::kHttp, "p", 1}, true, "--my-switch"},
      {"", std::nullopt, true, ""},
      {std::nullopt, engine::ProxyEndpoint{engine::ProxyKind::kHttp, "proxy.test", 8080}, true,
       base + " --autoplay-policy=no-user-gesture-required --proxy-server=http://proxy.test:8080"},
      {std::nullopt, engine::ProxyEndpoint{engine::ProxyKind::kSocks5, "127.0.0.1", 1080}, false,
       base + " --proxy-server=socks5://127.0.0.1:1080"},
  };
  for (const Case& c : cases) {
    WebViewAttributes a;
    a.additional_engine_arguments = c.additional;
    a.proxy = c.proxy;
    a.autoplay_without_gesture = c.autoplay;
    EXPECT_EQ(EngineArguments(a), c.expected);
  }
}

TEST(WebViewCreationTest, ProxyUrls) {
  auto http = ParseProxyUrl("http://proxy.test:3128");
  ASSERT_TRUE(http.ok());
  EXPECT_EQ(*http, (engine::ProxyEndpoint{engine::ProxyKind::kHttp, "proxy.test", 3128}));
  // A lone trailing slash is accepted and does not become part of the endpoint.
  auto socks = ParseProxyUrl("socks5://127.0.0.1:1080/");
  ASSERT_TRUE(socks.ok());
  EXPECT_EQ(*socks, (engine::ProxyEndpoint{engine::ProxyKind::kSocks5, "127.0.0.1", 1080}));
  // Each address breaks one rule: an unsupported scheme, no port (80 is not assumed for http), no
  // host, port 0, a port above 65535, a path, and a user name.
  for (const char* bad : {"ftp://proxy:21", "http://proxy", "http://:80", "http://proxy:0", "http://proxy:70000",
                          "http://proxy:80/path", "http://u@proxy:80"}) {
    EXPECT_FALSE(ParseProxyUrl(bad).ok()) << bad;
  }
}

TEST(WebViewCreationTest, ProfileFolder) {
  config::WindowEntry entry = MainEntry();
  EXPECT_EQ(ProfileFolder(entry, "a.b.desktop", std::string("/home/u/.local/share")),
            "/home/u/.local/share/a.b.desktop");
  EXPECT_EQ(ProfileFolder(entry, "a.b.desktop", std::nullopt), std::nullopt);
  // A folder named by the entry is used exactly as written, without the identifier appended, and
  // takes precedence over the data directory. Without either, as in the check above, there is no
  // profile folder.
  entry.data_directory = "/elsewhere";
  EXPECT_EQ(ProfileFolder(entry, "a.b.desktop", std::string("/x")), "/elsewhere");
}

// With no engine available, the user sees a dialog and the caller gets an error with a different,
// shorter text. Creation has to stop there, so no `CreateView` call may appear.
TEST(WebViewCreationTest, MissingEngineShowsTheDialogAndFails) {
  FakeEngine engine;
  engine.available = false;
  WebContextStore store;
  auto created = CreateWindowWithWebView({engine, engine, engine}, store, MainEntry(), engine::WindowIcon{},
                                         MainAttributes(), "en-US");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.message(), "Could not find the webview runtime, make sure it is installed");
  ASSERT_EQ(engine.dialogs.size(), 1u);
  EXPECT_EQ(engine.dialogs[0].title, "Error");
  EXPECT_THAT(engine.dialogs[0].content,
              ::testing::StartsWith("Could not find the WebView2 Runtime.\n\nMake sure it is installed or download "
                                    "it from <a href=\""));
  // The start and the end of the text are matched separately, which leaves the link between them
  // unchecked.
  EXPECT_THAT(engine.dialogs[0].content,
              ::testing::EndsWith("\n\nYou may have it installed on another user account, but it is not available "
                                  "for this one.\n"));
  EXPECT_THAT(engine.calls, ::testing::Not(::testing::Contains(::testing::StartsWith("CreateView"))));
}

TEST(WebViewCreationTest, AFailingEngineCallAbortsWithItsText) {
  // `fail_on` makes the fake refuse the named step, and the steps run from the first engine object
  // to the last navigation. Wherever the failure falls, the later `Focus` must not happen, and the
  // engine's own text `engine said no` must follow the fixed prefix.
  for (const char* step : {"CreateContext", "CreateView", "ApplySetting", "ConnectHandler", "Navigate"}) {
    FakeEngine engine;
    engine.fail_on = step;
    WebContextStore store;
    auto created = CreateWindowWithWebView({engine, engine, engine}, store, MainEntry(), engine::WindowIcon{},
                                           MainAttributes(), "en-US");
    ASSERT_FALSE(created.ok()) << step;
    EXPECT_EQ(created.message(), "failed to create webview: engine said no") << step;
    EXPECT_THAT(engine.calls, ::testing::Not(::testing::Contains("Focus"))) << step;
  }
}

// Contexts are shared by profile folder, not by label. `main` and `second` use the same folder and
// get one context, while `third` names `/other` and gets its own, so three views make two
// contexts.
TEST(WebViewCreationTest, WebViewsWithTheSameProfileShareOneContext) {
  FakeEngine engine;
  WebContextStore store;
  WebViewAttributes a = MainAttributes();
  ASSERT_TRUE(CreateWebView({engine, engine, engine}, store, 1, a, "en-US").ok());
  a.label = "second";
  ASSERT_TRUE(CreateWebView({engine, engine, engine}, store, 2, a, "en-US").ok());
  a.label = "third";
  a.profile_folder = "/other";
  ASSERT_TRUE(CreateWebView({engine, engine, engine}, store, 3, a, "en-US").ok());
  EXPECT_EQ(engine.contexts.size(), 2u);
  EXPECT_THAT(store.LabelsFor(std::string("/data/test.orvane.desktop")), ElementsAre("main", "second"));
}

TEST(WebViewCreationTest, CustomSchemeAddressesAreNavigatedInTheEngineForm) {
  FakeEngine engine;
  WebContextStore store;
  WebViewAttributes a = MainAttributes();
  a.url = "bridge://localhost/index.html";
  ASSERT_TRUE(CreateWebView({engine, engine, engine}, store, 1, a, "en-US").ok());
  EXPECT_THAT(engine.calls, ::testing::Contains("Navigate bridge://localhost/index.html"));
}

// Five handlers are connected even when none is supplied, as the main window's list shows. Each
// optional one joins at a fixed place: the title handler before `PageLoad` and the download
// handler before `CommandMessage`.
TEST(WebViewCreationTest, OptionalHandlersAreConnectedOnlyWhenSupplied) {
  FakeEngine engine;
  WebContextStore store;
  WebViewAttributes a = MainAttributes();
  a.handlers.title_changed = [](const std::string&) {};
  a.handlers.download_started = [] {};
  ASSERT_TRUE(CreateWebView({engine, engine, engine}, store, 1, a, "en-US").ok());
  std::vector<std::string> handlers;
  for (const auto& c : engine.calls) {
    // `rfind` with position 0 matches only at the start of the line, and 15 is the length of
    // `ConnectHandler ` with its space, so just the handler's name is kept.
    if (c.rfind("ConnectHandler ", 0) == 0) handlers.push_back(c.substr(15));
  }
  EXPECT_THAT(handlers, ElementsAre("WindowCloseRequest", "DocumentTitleChanged", "PageLoad", "NavigationStarting",
                                    "NewWindowRequest", "DownloadStarting", "CommandMessage"));
}

}  // namespace
}  // namespace orvane::host
