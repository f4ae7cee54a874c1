// The built-in events of the window and its web view, with the recording
// engine: what each engine event raises, for whom, the close-request rule,
// and what is forgotten when a window, a web view or a document goes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/application.h"
#include "families/image/image.h"
#include "host/window_host.h"
#include "program/program.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::program {
namespace {

using ::testing::ElementsAre;
using Kind = engine::WindowEvent::Kind;
using nlohmann::json;

// Builds the exact script expected for a delivery. `payload` is JSON text put in unquoted, and
// `ids` is an array such as "[3,5]" naming the listeners, so a comparison also fixes their order.
std::string Delivery(const std::string& event, const std::string& payload, const std::string& ids) {
  return "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: '" + event +
         "', payload: " + payload + "}, " + ids + ") })()";
}

// Runs the configured windows against a recording engine. A test raises engine events by hand and
// then reads `engine.evaluated`, since an event reaches a page as a script evaluated in its view.
class WindowEventsTest : public ::testing::Test, public orvane::testing::AppWindows {
 protected:
  void SetUp() override {
    // Host listeners see what pages cannot: events raised before any page listens.
    for (const char* name : {bridge::builtin_event::kWindowCreated, bridge::builtin_event::kWebviewCreated}) {
      ASSERT_TRUE(app.events()
                      ->ListenHost(
                          name, bridge::EventTarget::Any(),
                          [this](const bridge::HostEvent& e) { announced.push_back(e.event + " " + e.payload.dump()); })
                      .ok());
    }
    // The host is configured and the windows are created only after the listeners above are in
    // place, because creation raises both events and a later listener would miss them.
    ASSERT_TRUE(program::ConfigureWindowHost(app, windows, engine, menus).ok());
    ASSERT_TRUE(windows.CreateConfiguredWindows().ok());
    // One window and one view are required before index 0 is read; their ids are what the tests
    // put into raised events.
    ASSERT_EQ(engine.windows.size(), 1u);
    ASSERT_EQ(engine.views.size(), 1u);
    window = engine.windows[0];
    view = engine.views[0];
  }

  // The listening page is "main" in each call; `target` says whose events it wants, so a page may
  // also ask for another window's. A test that restores a listener has to pass the same 7.
  bridge::EventId ListenInMain(const std::string& event, bridge::EventTarget target) {
    return app.events()->Listen("main", event, target, 7).value();
  }
  // Sets only the kind and the window. Sizes, positions, paths and the view keep their defaults
  // until a test fills them in.
  engine::WindowEvent Event(Kind kind) {
    engine::WindowEvent e;
    e.kind = kind;
    e.window = window;
    return e;
  }
  // Gives an empty text when nothing was evaluated, so a missing delivery fails the comparison
  // instead of reading the end of an empty list.
  std::string LastScript() const { return engine.evaluated.empty() ? "" : engine.evaluated.back().second; }

  std::shared_ptr<orvane::testing::FakeMenuBackend> menus = std::make_shared<orvane::testing::FakeMenuBackend>();
  std::vector<std::string> announced;
  engine::WindowId window = 0;
  engine::ViewId view = 0;
};

TEST_F(WindowEventsTest, CreationIsAnnouncedToAllAndDropsAreTakenOver) {
  // ElementsAre checks the order too: the window is announced before its web view.
  EXPECT_THAT(announced, ElementsAre("bridge://window-created {\"label\":\"main\"}",
                                     "bridge://webview-created {\"label\":\"main\"}"));
  ASSERT_EQ(engine.view_options.size(), 1u);
  EXPECT_TRUE(engine.view_options[0].drop_target);  // the main window's dragDropEnabled
}

TEST_F(WindowEventsTest, EachEngineEventReachesTheWindowsListenersWithItsPayload) {
  struct Case {
    engine::WindowEvent event;
    const char* name;
    const char* payload;
  };
  auto with = [this](Kind kind, auto fill) {
    engine::WindowEvent e = Event(kind);
    fill(e);
    return e;
  };
  // Payloads are compared as text. nlohmann::json sorts object keys by name, so height comes
  // before width although width is set first, and the scale factor 2 is printed as 2.0 because it
  // is a floating-point value.
  const Case cases[] = {
      {with(Kind::kResized, [](engine::WindowEvent& e) { e.width = 1600, e.height = 900; }), "bridge://resize",
       R"({"height":900,"width":1600})"},
      {with(Kind::kMoved, [](engine::WindowEvent& e) { e.x = -20, e.y = 35; }), "bridge://move", R"({"x":-20,"y":35})"},
      {Event(Kind::kFocused), "bridge://focus", "null"},
      {Event(Kind::kBlurred), "bridge://blur", "null"},
      {with(Kind::kScaleChanged, [](engine::WindowEvent& e) { e.scale_factor = 2, e.width = 2560, e.height = 1600; }),
       "bridge://scale-change", R"({"scaleFactor":2.0,"size":{"height":1600,"width":2560}})"},
      {with(Kind::kThemeChanged, [](engine::WindowEvent& e) { e.theme = config::Theme::kDark; }),
       "bridge://theme-changed", R"("dark")"},
      {with(Kind::kThemeChanged, [](engine::WindowEvent& e) { e.theme = config::Theme::kLight; }),
       "bridge://theme-changed", R"("light")"},
      {with(Kind::kDragEnter,
            [this](engine::WindowEvent& e) {
              // The expected payload holds two of these three paths: the absolute ones get the
              // drive Z: and backslashes, so "/tmp" becomes Z:\tmp, and the relative one is left
              // out.
              e.view = view, e.x = 10, e.y = 20, e.paths = {"/home/ana/report one.txt", "/tmp", "relative/x"};
            }),
       "bridge://drag-enter", R"({"paths":["Z:\\home\\ana\\report one.txt","Z:\\tmp"],"position":{"x":10,"y":20}})"},
      {with(Kind::kDragOver, [this](engine::WindowEvent& e) { e.view = view, e.x = 11, e.y = 21; }),
       "bridge://drag-over", R"({"position":{"x":11,"y":21}})"},
      {with(Kind::kDragDrop, [this](engine::WindowEvent& e) { e.view = view, e.x = 12, e.y = 22, e.paths = {"/a"}; }),
       "bridge://drag-drop", R"({"paths":["Z:\\a"],"position":{"x":12,"y":22}})"},
      {with(Kind::kDragLeave, [this](engine::WindowEvent& e) { e.view = view; }), "bridge://drag-leave", "null"},
  };
  for (const Case& c : cases) {
    // Four listeners of the same page differ only in their target. The emit for window "main" must
    // reach the first and the last and pass over the other window's and the web view's.
    bridge::EventId window_listener = ListenInMain(c.name, bridge::EventTarget::Window("main"));
    bridge::EventId other_window = ListenInMain(c.name, bridge::EventTarget::Window("other"));
    bridge::EventId webview_listener = ListenInMain(c.name, bridge::EventTarget::Webview("main"));
    bridge::EventId any_listener = ListenInMain(c.name, bridge::EventTarget::Any());
    (void)other_window;
    (void)webview_listener;
    engine.evaluated.clear();
    EXPECT_FALSE(engine.RaiseWindowEvent(c.event)) << c.name;
    // Two listeners are reached by a single script that carries both ids in the order they were
    // registered.
    ASSERT_EQ(engine.evaluated.size(), 1u) << c.name;
    EXPECT_EQ(engine.evaluated[0].first, view);
    EXPECT_EQ(LastScript(), Delivery(c.name, c.payload,
                                     "[" + std::to_string(window_listener) + "," + std::to_string(any_listener) + "]"));
    // Drops this round's listeners. The theme event occurs twice in the table, and with the old
    // listeners left in place its second delivery would name four ids instead of two.
    app.events()->ForgetWebview("main");
  }
}

TEST_F(WindowEventsTest, EventsOfAnUnknownWindowRaiseNothing) {
  // Listens for any target, so the silence below is due to the unknown window and not to a missing
  // listener.
  ListenInMain("bridge://focus", bridge::EventTarget::Any());
  engine.evaluated.clear();
  engine::WindowEvent e = Event(Kind::kFocused);
  e.window = window + 100;
  EXPECT_FALSE(engine.RaiseWindowEvent(e));
  EXPECT_TRUE(engine.evaluated.empty());
}

TEST_F(WindowEventsTest, ACloseRequestIsLeftToAPageThatListensForThisWindow) {
  const char* name = bridge::builtin_event::kCloseRequested;
  // No listener: the event goes out to nobody and the window closes.
  EXPECT_FALSE(engine.RaiseWindowEvent(Event(Kind::kCloseRequested)));
  // Listeners whose targets this window's emit does not reach change nothing.
  ListenInMain(name, bridge::EventTarget::Webview("main"));
  ListenInMain(name, bridge::EventTarget::Window("other"));
  // The label is this window's own, yet the window's emit does not reach an AnyLabel target, so
  // such a listener neither holds the window open nor is sent a script.
  ListenInMain(name, bridge::EventTarget::AnyLabel("main"));
  engine.evaluated.clear();
  EXPECT_FALSE(engine.RaiseWindowEvent(Event(Kind::kCloseRequested)));
  EXPECT_TRUE(engine.evaluated.empty());
  // A listener for this window: the page decides, and it is told.
  bridge::EventId id = ListenInMain(name, bridge::EventTarget::Window("main"));
  engine.evaluated.clear();
  // True tells the engine not to close the window itself; false, as above, lets the close go
  // ahead.
  EXPECT_TRUE(engine.RaiseWindowEvent(Event(Kind::kCloseRequested)));
  EXPECT_EQ(LastScript(), Delivery(name, "null", "[" + std::to_string(id) + "]"));
  // Once it stops listening, closing is the host's again.
  ASSERT_TRUE(app.events()->Unlisten("main", name, id).ok());
  // The three listeners with other targets are still registered, so this also shows that they do
  // not hold the window once the matching one is gone.
  EXPECT_FALSE(engine.RaiseWindowEvent(Event(Kind::kCloseRequested)));
  // A listener for any target counts too.
  ListenInMain(name, bridge::EventTarget::Any());
  EXPECT_TRUE(engine.RaiseWindowEvent(Event(Kind::kCloseRequested)));
}

TEST_F(WindowEventsTest, ADestroyedWindowIsToldAndItsResourcesGo) {
  bridge::EventId id = ListenInMain(bridge::builtin_event::kDestroyed, bridge::EventTarget::Window("main"));
  auto image = std::make_shared<families::Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1);
  // The image is moved into the window's resource table, which leaves the table as its owner. The
  // weak pointer expires only when the table has let the image go.
  std::weak_ptr<families::Image> watch = image;
  app.resources()->Window("main")->Add(std::move(image));
  engine.evaluated.clear();
  EXPECT_FALSE(engine.RaiseWindowEvent(Event(Kind::kDestroyed)));
  // The window's listener is still told of the destruction, so the delivery has to happen before
  // the window is forgotten.
  EXPECT_EQ(LastScript(), Delivery("bridge://destroyed", "null", "[" + std::to_string(id) + "]"));
  EXPECT_TRUE(watch.expired());
  // The window is no longer known: its later events raise nothing.
  engine.evaluated.clear();
  EXPECT_FALSE(engine.RaiseWindowEvent(Event(Kind::kFocused)));
  EXPECT_TRUE(engine.evaluated.empty());
}

TEST_F(WindowEventsTest, ADestroyedWebviewIsForgottenEverywhere) {
  ListenInMain("ping", bridge::EventTarget::Any());
  auto image = std::make_shared<families::Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1);
  std::weak_ptr<families::Image> watch = image;
  app.resources()->Webview("main")->Add(std::move(image));
  // Park returns the id under which the data can be taken again; the same id is tried after the
  // view is gone.
  const std::uint32_t parked = app.channel_data().Park("main", {true, "[1]"});
  // The view leaves the engine's list before the event is raised, so the cleanup has to find the
  // label "main" from the view id alone.
  engine.views.clear();  // the engine destroyed it
  engine::WindowEvent gone;
  gone.kind = Kind::kViewDestroyed;
  // No window is set in this event; the view id is what identifies the web view.
  gone.view = view;
  EXPECT_FALSE(engine.RaiseWindowEvent(gone));
  EXPECT_FALSE(windows.FindWebview("main").has_value());
  EXPECT_EQ(app.events()->registry().CountFor("main"), 0u);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(app.channel_data().Take("main", parked).has_value());
  // With the label forgotten, a script for it is refused with false instead of going to a view
  // that no longer exists.
  EXPECT_FALSE(windows.EvaluateScript("main", "1"));
}

TEST_F(WindowEventsTest, ANewDocumentDropsTheOldListenersAndParkedData) {
  ListenInMain("ping", bridge::EventTarget::Any());
  const std::uint32_t fetched = app.channel_data().Park("main", {true, "[1]"});
  ASSERT_EQ(engine.handlers.size(), 1u);
  // Only the start of a load means a new document. The finish comes while the same document is in
  // place, so its listener and parked data must survive it.
  engine.handlers[0].page_load(engine::PageLoadEvent::kFinished, "bridge://localhost/");
  EXPECT_EQ(app.events()->registry().CountFor("main"), 1u);
  EXPECT_TRUE(app.channel_data().Take("main", fetched).has_value()) << "a finished load keeps the document";
  // The first item has already been taken, so a second one is parked for the next load to drop.
  const std::uint32_t unfetched = app.channel_data().Park("main", {false, "ab"});
  engine.handlers[0].page_load(engine::PageLoadEvent::kStarted, "bridge://localhost/");
  EXPECT_EQ(app.events()->registry().CountFor("main"), 0u);
  // Listeners set aside are counted apart from the active ones: CountFor gives 0 while one is
  // still kept.
  EXPECT_EQ(app.events()->registry().SetAsideCountFor("main"), 1u) << "kept for the document's return";
  EXPECT_FALSE(app.channel_data().Take("main", unfetched).has_value());
  engine.evaluated.clear();
  // The emit itself succeeds with nobody to reach; a listener set aside is sent nothing.
  ASSERT_TRUE(app.events()->Emit("ping", nullptr).ok());
  EXPECT_TRUE(engine.evaluated.empty());
}

TEST_F(WindowEventsTest, ACloseRequestIsLeftToADocumentBroughtBack) {
  bridge::EventId close = ListenInMain("bridge://close-requested", bridge::EventTarget::Window("main"));
  // Moving to another page sets the close listener aside, so the next request is not held back by
  // it.
  engine.handlers[0].page_load(engine::PageLoadEvent::kStarted, "bridge://localhost/b");
  engine::WindowEvent request = Event(Kind::kCloseRequested);
  EXPECT_FALSE(engine.RaiseWindowEvent(request)) << "the left document is not asked";
  engine.handlers[0].page_load(engine::PageLoadEvent::kStarted, "bridge://localhost/");
  // Puts the listener back under its old id, which is the id the delivered script must name below.
  ASSERT_TRUE(app.events()->Restore("main", "bridge://close-requested", close, 7).ok());
  engine.evaluated.clear();
  EXPECT_TRUE(engine.RaiseWindowEvent(request)) << "the document brought back decides";
  EXPECT_EQ(LastScript(), Delivery("bridge://close-requested", "null", "[" + std::to_string(close) + "]"));
}

}  // namespace
}  // namespace orvane::program
