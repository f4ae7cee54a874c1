// The window families answer a call from a worker on the loop's thread; once the
// loop is gone the call fails with "failed to receive message", never hangs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "families/window/webview_family.h"
#include "families/window/window_family.h"
#include "tests/testing/app/window_fixture.h"
#include "tests/testing/platform/thread_loop.h"

namespace orvane::app {
namespace {

using nlohmann::json;
using orvane::testing::Answer;
using orvane::testing::Call;
using orvane::testing::ThreadLoop;
using orvane::testing::WindowFixture;

TEST(MainThreadCallTest, FamiliesCalledFromAWorkerFailOnceTheLoopIsGone) {
  WindowFixture fixture;
  ThreadLoop loop;
  loop.Stop();
  bridge::CommandModule window = families::WindowFamily(fixture.windows, loop);
  bridge::CommandModule webview = families::WebviewFamily(fixture.windows, loop);
  for (const char* command : {"title", "inner_size", "available_monitors", "internal_toggle_maximize"}) {
    Answer a = Call(window, command, json::object());
    EXPECT_EQ(a.data, "failed to receive message") << command;
  }
  EXPECT_EQ(Call(webview, "webview_size", json::object()).data, "failed to receive message");
  // Argument errors are found before anything is posted.
  EXPECT_EQ(Call(window, "title", json{{"label", 1}}).data,
            "invalid args `label` for command `title`: invalid type: integer `1`, expected a string");
}

TEST(MainThreadCallTest, FamiliesCalledFromAWorkerAreAnsweredByTheLoop) {
  WindowFixture fixture;
  ThreadLoop loop;
  bridge::CommandModule window = families::WindowFamily(fixture.windows, loop);
  EXPECT_EQ(Call(window, "title", json::object()).data, "\"Orvane\"");
  EXPECT_EQ(Call(window, "title", json{{"label", "other"}}).data, "window not found");
}

}  // namespace
}  // namespace orvane::app
