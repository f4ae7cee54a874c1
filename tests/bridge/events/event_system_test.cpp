#include "bridge/events/event_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace orvane::bridge {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Web views that record every evaluated script with its web view's label.
class RecordingWebviews : public WebviewDirectory {
 public:
  // Labels of the web views that exist; erasing one simulates a closed web view. The transparent
  // `std::less<>` lets `contains` take a string_view.
  std::set<std::string, std::less<>> live = {"main", "side"};
  std::vector<std::pair<std::string, std::string>> scripts;

  std::optional<WebviewInfo> FindWebview(std::string_view label) const override {
    if (!live.contains(label)) return std::nullopt;
    return WebviewInfo{std::string(label), std::string(label)};
  }
  // Returning false is how the event system finds out that a web view is gone.
  bool EvaluateScript(const std::string& label, std::string script) override {
    std::lock_guard lock(mutex);
    if (!live.contains(label)) return false;
    scripts.emplace_back(label, std::move(script));
    return true;
  }
  // Guards `scripts`, which several threads append to in the concurrency test. `live` does not
  // change while they run.
  std::mutex mutex;
};

// Builds the whole delivery script for exact comparison. `payload` and `ids` are pasted in as
// script source, so callers pass them already encoded: the string x is given as "\"x\"", the ids
// as "[0,1]". The `fn &&` part makes the script do nothing in a page that has not defined the
// function.
std::string Delivery(const std::string& event, const std::string& payload, const std::string& ids) {
  return "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: '" + event +
         "', payload: " + payload + "}, " + ids + ") })()";
}

class EventSystemTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingWebviews> webviews = std::make_shared<RecordingWebviews>();
  EventSystem events{webviews};
};

TEST_F(EventSystemTest, ListenTakesIdsFromZeroAndRegistersInTheListeningWebview) {
  EXPECT_EQ(events.Listen("main", "ready", EventTarget::Any(), 11).value(), 0u);
  // The target only filters emits. The listener lives in the calling web view, so the script goes
  // to `side` even though the target names `main`.
  EXPECT_EQ(events.Listen("side", "ready", EventTarget::Window("main"), 12).value(), 1u);
  ASSERT_EQ(webviews->scripts.size(), 2u);
  EXPECT_EQ(webviews->scripts[0].first, "main");
  EXPECT_THAT(webviews->scripts[0].second, HasSubstr("const event = \"ready\";"));
  EXPECT_THAT(webviews->scripts[0].second,
              HasSubstr("Object.defineProperty(registry[event], 0, {\n    value: { target: {\"kind\":\"Any\"}, "
                        "handlerId: 11 },\n    configurable: true"));
  EXPECT_EQ(webviews->scripts[1].first, "side");
  EXPECT_THAT(webviews->scripts[1].second,
              HasSubstr("value: { target: {\"kind\":\"Window\",\"label\":\"main\"}, handlerId: 12 }"));
  // Each placeholder of the script template must have been filled in.
  EXPECT_THAT(webviews->scripts[1].second, ::testing::Not(HasSubstr("__TEMPLATE_")));
}

TEST_F(EventSystemTest, TwoListenersOfOneWebviewGetOneDeliveryWithBothIds) {
  ASSERT_TRUE(events.Listen("main", "ping", EventTarget::Any(), 1).ok());
  ASSERT_TRUE(events.Listen("main", "ping", EventTarget::Any(), 2).ok());
  // This listener gets id 2 but is for another event, so it must be missing from the ids below.
  ASSERT_TRUE(events.Listen("main", "other", EventTarget::Any(), 3).ok());
  webviews->scripts.clear();
  ASSERT_TRUE(events.Emit("ping", json{{"n", 1}}).ok());
  ASSERT_EQ(webviews->scripts.size(), 1u);
  EXPECT_EQ(webviews->scripts[0].first, "main");
  EXPECT_EQ(webviews->scripts[0].second, Delivery("ping", R"({"n":1})", "[0,1]"));
}

TEST_F(EventSystemTest, EmitToSelectsPerWebviewByTarget) {
  ASSERT_TRUE(events.Listen("main", "e", EventTarget::Window("main"), 1).ok());   // id 0
  ASSERT_TRUE(events.Listen("main", "e", EventTarget::Webview("main"), 2).ok());  // id 1
  ASSERT_TRUE(events.Listen("side", "e", EventTarget::Any(), 3).ok());            // id 2
  ASSERT_TRUE(events.Listen("side", "e", EventTarget::Window("side"), 4).ok());   // id 3

  // Clears the record, runs one emit and returns a copy of the scripts it caused. The comparisons
  // are ordered, so the script for `main` has to come before the one for `side`.
  auto deliveries = [&](auto emit) {
    webviews->scripts.clear();
    EXPECT_TRUE(emit().ok());
    return webviews->scripts;
  };
  using Scripts = std::vector<std::pair<std::string, std::string>>;
  // AnyLabel("main") matches the Window and the Webview listener of that label, ids 0 and 1. In
  // `side` only the Any listener, id 2, matches; id 3 wants the window `side`.
  EXPECT_EQ(deliveries([&] { return events.EmitTo(EventTarget::AnyLabel("main"), "e", nullptr); }),
            (Scripts{{"main", Delivery("e", "null", "[0,1]")}, {"side", Delivery("e", "null", "[2]")}}));
  // A Window target leaves out id 1, whose target is the web view of the same label.
  EXPECT_EQ(deliveries([&] { return events.EmitToWindow("main", "e", "x"); }),
            (Scripts{{"main", Delivery("e", "\"x\"", "[0]")}, {"side", Delivery("e", "\"x\"", "[2]")}}));
  EXPECT_EQ(deliveries([&] { return events.EmitTo(EventTarget::Webview("main"), "e", 5); }),
            (Scripts{{"main", Delivery("e", "5", "[1]")}, {"side", Delivery("e", "5", "[2]")}}));
  EXPECT_EQ(deliveries([&] { return events.Emit("e", true); }),
            (Scripts{{"main", Delivery("e", "true", "[0,1]")}, {"side", Delivery("e", "true", "[2,3]")}}));
  // With no listener for the event, no web view is asked to run anything.
  EXPECT_EQ(deliveries([&] { return events.Emit("nobody-listens", true); }), Scripts{});
}

TEST_F(EventSystemTest, PayloadTextIsEscapedForTheScript) {
  ASSERT_TRUE(events.Listen("main", "e", EventTarget::Any(), 1).ok());
  webviews->scripts.clear();
  ASSERT_TRUE(events.Emit("e", json{{"html", "</script>\xE2\x80\xA8'"}}).ok());
  ASSERT_EQ(webviews->scripts.size(), 1u);
  EXPECT_EQ(webviews->scripts[0].second, Delivery("e", R"({"html":"\u003c/script>\u2028'"})", "[0]"));
}

// Removal needs web view, event and id to match together. Only the first Unlisten fits on all
// three, so ids 1 and 2 still get the event; the near misses succeed without effect.
TEST_F(EventSystemTest, UnlistenAndForgetStopDeliveries) {
  EventId a = events.Listen("main", "e", EventTarget::Any(), 1).value();
  EventId b = events.Listen("main", "e", EventTarget::Any(), 2).value();
  ASSERT_TRUE(events.Listen("side", "e", EventTarget::Any(), 3).ok());
  ASSERT_TRUE(events.Unlisten("main", "e", a).ok());
  ASSERT_TRUE(events.Unlisten("main", "e", 999).ok());    // not registered: nothing changes
  ASSERT_TRUE(events.Unlisten("side", "e", b).ok());      // another web view's id: nothing changes
  ASSERT_TRUE(events.Unlisten("main", "other", b).ok());  // another event: nothing changes
  webviews->scripts.clear();
  ASSERT_TRUE(events.Emit("e", nullptr).ok());
  ASSERT_EQ(webviews->scripts.size(), 2u);
  EXPECT_EQ(webviews->scripts[0].second, Delivery("e", "null", "[1]"));
  EXPECT_EQ(webviews->scripts[1].second, Delivery("e", "null", "[2]"));

  events.ForgetWebview("main");
  EXPECT_EQ(events.registry().CountFor("main"), 0u);
  webviews->scripts.clear();
  ASSERT_TRUE(events.Emit("e", nullptr).ok());
  ASSERT_EQ(webviews->scripts.size(), 1u);
  EXPECT_EQ(webviews->scripts[0].first, "side");
}

// One failed evaluation removes all listeners of that web view: the one for `f` goes too, although
// only `e` was emitted.
TEST_F(EventSystemTest, AWebviewFoundGoneAtDeliveryLosesItsListeners) {
  ASSERT_TRUE(events.Listen("side", "e", EventTarget::Any(), 1).ok());
  ASSERT_TRUE(events.Listen("side", "f", EventTarget::Any(), 1).ok());
  webviews->live.erase("side");
  EXPECT_TRUE(events.Emit("e", nullptr).ok());  // the emitter is not told
  EXPECT_EQ(events.registry().CountFor("side"), 0u);
}

// A listener that could not be registered in its page must not stay on the host, or later emits
// would keep trying that web view.
TEST_F(EventSystemTest, ListenInAWebviewThatIsGoneRecordsNothing) {
  Result<EventId> id = events.Listen("gone", "e", EventTarget::Any(), 1);
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.message(), "the web view gone is gone");
  EXPECT_EQ(events.registry().CountFor("gone"), 0u);
}

TEST_F(EventSystemTest, HostCodeGetsTheHostSideNameText) {
  const char* text = "only alphanumeric, '-', '/', ':', '_' permitted for event names: a.b";
  EXPECT_EQ(events.Listen("main", "a.b", EventTarget::Any(), 1).message(), text);
  EXPECT_EQ(events.Emit("a.b", nullptr).message(), text);
  EXPECT_EQ(events.EmitTo(EventTarget::App(), "a.b", nullptr).message(), text);
  EXPECT_EQ(events.ListenHost("a.b", EventTarget::Any(), [](const HostEvent&) {}).message(), text);
  EXPECT_TRUE(webviews->scripts.empty());
  // A refused name takes no id.
  EXPECT_EQ(events.Listen("main", "ok", EventTarget::Any(), 1).value(), 0u);
}

// Width 20 is dropped because it goes to another label, and 30 arrives because AnyLabel("main")
// covers the window `main`. Width 40 is an emit to all, yet comes after the removal. The 0 at the
// end of both lines is the listener's id, not a count of events.
TEST_F(EventSystemTest, HostListenersRunWithTheSameFilter) {
  std::vector<std::string> seen;
  EventId id = events
                   .ListenHost("bridge://resize", EventTarget::Window("main"),
                               [&](const HostEvent& e) {
                                 seen.push_back(e.event + " " + e.payload.dump() + " " + std::to_string(e.id));
                               })
                   .value();
  ASSERT_TRUE(events.EmitToWindow("main", "bridge://resize", json{{"width", 10}}).ok());
  ASSERT_TRUE(events.EmitToWindow("other", "bridge://resize", json{{"width", 20}}).ok());
  ASSERT_TRUE(events.EmitTo(EventTarget::AnyLabel("main"), "bridge://resize", json{{"width", 30}}).ok());
  events.UnlistenHost(id);
  ASSERT_TRUE(events.Emit("bridge://resize", json{{"width", 40}}).ok());
  EXPECT_THAT(seen, ElementsAre("bridge://resize {\"width\":10} 0", "bridge://resize {\"width\":30} 0"));
}

// A Webview listener does not count for a Window target, even with the same label, so the answer
// turns true only with the second listener and false again once that one is removed.
TEST_F(EventSystemTest, CloseRequestListenerCheckFollowsTheFilter) {
  EXPECT_FALSE(events.HasPageListener(builtin_event::kCloseRequested, EventTarget::Window("main")));
  ASSERT_TRUE(events.Listen("main", builtin_event::kCloseRequested, EventTarget::Webview("main"), 1).ok());
  EXPECT_FALSE(events.HasPageListener(builtin_event::kCloseRequested, EventTarget::Window("main")));
  EventId id = events.Listen("main", builtin_event::kCloseRequested, EventTarget::Window("main"), 1).value();
  EXPECT_TRUE(events.HasPageListener(builtin_event::kCloseRequested, EventTarget::Window("main")));
  EXPECT_FALSE(events.HasPageListener(builtin_event::kCloseRequested, EventTarget::Window("other")));
  ASSERT_TRUE(events.Unlisten("main", builtin_event::kCloseRequested, id).ok());
  EXPECT_FALSE(events.HasPageListener(builtin_event::kCloseRequested, EventTarget::Window("main")));
}

TEST_F(EventSystemTest, ConcurrentListenersNeverShareAnId) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so the outer vector never moves and each thread appends only
  // to its own inner list.
  std::vector<std::vector<EventId>> ids(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        ids[t].push_back(events.Listen("main", "e", EventTarget::Any(), 1).value());
        (void)events.Emit("e", i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<EventId> all;
  for (const auto& list : ids) all.insert(list.begin(), list.end());
  // Four threads with 200 calls each make 800 ids. 800 distinct values with 799 as the largest
  // mean that 0 to 799 were each given out once, with none shared or skipped.
  EXPECT_EQ(all.size(), 800u);
  EXPECT_EQ(*all.rbegin(), 799u);
  EXPECT_EQ(events.registry().CountFor("main"), 800u);
}

TEST_F(EventSystemTest, AWebviewHoldsAtMostTheBoundOfListeners) {
  for (std::size_t i = 0; i < kMaxListenersPerWebview; ++i) {
    ASSERT_TRUE(events.Listen("main", i % 2 ? "e" : "f", EventTarget::Any(), 1).ok()) << i;
  }
  webviews->scripts.clear();
  Result<EventId> over = events.Listen("main", "g", EventTarget::Any(), 1);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.message(), "too many event listeners: a web view holds at most 1024");
  EXPECT_TRUE(webviews->scripts.empty()) << "a refused listen registers nothing in the page";
  EXPECT_EQ(events.registry().CountFor("main"), kMaxListenersPerWebview);
  EXPECT_TRUE(events.Listen("side", "g", EventTarget::Any(), 1).ok()) << "the bound is per web view";
  ASSERT_TRUE(events.Unlisten("main", "e", 1).ok());
  EXPECT_TRUE(events.Listen("main", "g", EventTarget::Any(), 1).ok()) << "an unlisten makes room";
  events.SetAsideWebview("main");
  EXPECT_TRUE(events.Listen("main", "g", EventTarget::Any(), 1).ok()) << "a new document starts from none";
}

TEST_F(EventSystemTest, ConcurrentListensNeverPassTheBound) {
  std::vector<std::thread> threads;
  std::atomic<int> accepted = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 400; ++i) accepted += events.Listen("main", "e", EventTarget::Any(), 1).ok();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(accepted.load(), static_cast<int>(kMaxListenersPerWebview));
  EXPECT_EQ(events.registry().CountFor("main"), kMaxListenersPerWebview);
  EXPECT_EQ(webviews->scripts.size(), kMaxListenersPerWebview);
}

// Document A (handlers 11, 12) is left for B (handler 21); B is left by Back
// and A, brought back from the cache, asks for its listeners again.
TEST_F(EventSystemTest, ALeftDocumentsListenersAreSetAsideUntilItTakesThemBack) {
  EventId a_ping = events.Listen("main", "ping", EventTarget::Any(), 11).value();
  EventId a_close = events.Listen("main", builtin_event::kCloseRequested, EventTarget::Window("main"), 12).value();
  ASSERT_TRUE(events.Listen("side", "ping", EventTarget::Any(), 11).ok());
  events.SetAsideWebview("main");
  EXPECT_FALSE(events.HasPageListener(builtin_event::kCloseRequested, EventTarget::Window("main")))
      << "a left document has no say in a close request";
  EventId b_ping = events.Listen("main", "ping", EventTarget::Any(), 21).value();
  webviews->scripts.clear();
  ASSERT_TRUE(events.Emit("ping", nullptr).ok());
  ASSERT_EQ(webviews->scripts.size(), 2u);
  EXPECT_EQ(webviews->scripts[0],
            std::pair(std::string("main"), Delivery("ping", "null", "[" + std::to_string(b_ping) + "]")));
  EXPECT_EQ(webviews->scripts[1].first, "side");

  events.SetAsideWebview("main");  // Back: A is shown again
  EXPECT_EQ(events.registry().CountFor("main"), 0u);
  EXPECT_EQ(events.registry().SetAsideCountFor("main"), 3u);
  const std::string unknown = "no listener " + std::to_string(a_ping) + " of this web view to restore";
  EXPECT_EQ(events.Restore("main", "ping", a_ping, 99).message(), unknown) << "another handler id";
  EXPECT_EQ(events.Restore("main", "other", a_ping, 11).message(), unknown) << "another event";
  EXPECT_EQ(events.Restore("side", "ping", a_ping, 11).message(), unknown) << "another web view";
  EXPECT_FALSE(events.Restore("main", "ping", 999, 11).ok()) << "an id never given";
  ASSERT_TRUE(events.Restore("main", "ping", a_ping, 11).ok());
  ASSERT_TRUE(events.Restore("main", "ping", a_ping, 11).ok()) << "asking twice changes nothing";
  ASSERT_TRUE(events.Restore("main", builtin_event::kCloseRequested, a_close, 12).ok());
  EXPECT_TRUE(events.HasPageListener(builtin_event::kCloseRequested, EventTarget::Window("main")));
  EXPECT_EQ(events.registry().CountFor("main"), 2u);

  webviews->scripts.clear();
  ASSERT_TRUE(events.Emit("ping", nullptr).ok());
  ASSERT_EQ(webviews->scripts.size(), 2u);
  EXPECT_EQ(webviews->scripts[0].second, Delivery("ping", "null", "[" + std::to_string(a_ping) + "]"))
      << "B's listener, set aside, is not delivered to A";
  ASSERT_TRUE(events.Unlisten("main", "ping", a_ping).ok());
  EXPECT_EQ(events.registry().CountFor("main"), 1u);

  events.ForgetWebview("main");  // the web view is gone
  EXPECT_EQ(events.registry().SetAsideCountFor("main"), 0u);
  EXPECT_FALSE(events.Restore("main", "ping", b_ping, 21).ok());
}

TEST_F(EventSystemTest, SetAsideListenersAreBoundedAndRestoreRespectsTheBound) {
  // Five documents at the bound: the first one's listeners are the oldest and go.
  std::vector<EventId> first;
  for (std::size_t doc = 0; doc < 5; ++doc) {
    for (std::size_t i = 0; i < kMaxListenersPerWebview; ++i) {
      EventId id = events.Listen("main", "e", EventTarget::Any(), 1).value();
      if (doc == 0) first.push_back(id);
    }
    events.SetAsideWebview("main");
  }
  EXPECT_EQ(events.registry().SetAsideCountFor("main"), kMaxSetAsidePerWebview);
  EXPECT_FALSE(events.Restore("main", "e", first.back(), 1).ok());
  ASSERT_TRUE(events.Restore("main", "e", first.back() + 1, 1).ok());

  // A document at the bound cannot take more back.
  for (std::size_t i = 1; i < kMaxListenersPerWebview; ++i)
    ASSERT_TRUE(events.Listen("main", "e", EventTarget::Any(), 1).ok());
  Status full = events.Restore("main", "e", first.back() + 2, 1);
  EXPECT_EQ(full.message(), "too many event listeners: a web view holds at most 1024");
}

}  // namespace
}  // namespace orvane::bridge
