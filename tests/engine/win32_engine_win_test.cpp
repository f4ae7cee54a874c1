/*
 * Checks the Win32 engine adapter and the WebView2 version probe behind it. Each adapter is made
 * from a pair of callbacks, one told when the last window closes and one that answers with an
 * engine version or an error, so a test picks the probe's answer itself. Windows are made even
 * when the probe fails, while views are then refused. The system theme comes from the user's apps
 * theme value, which the last test sets and removes.
 */
#include "engine/win/win32_engine_win.h"

#include <gtest/gtest.h>

#include "engine/win/webview2_loader_win.h"
#include "tests/testing/platform/apps_theme_value_win.h"

// windows.h names CreateWindow as a macro; here it is the adapter's method.
#undef CreateWindow

namespace orvane::engine::win {
namespace {

TEST(WebView2LoaderTest, WithoutTheLoaderTheProbeSaysWhatIsMissing) {
  // Neither the loader nor an engine exists on this machine.
  Result<std::string> version = AvailableEngineVersion();
  ASSERT_FALSE(version.ok());
  // The failing file comes first and the system's reason last; 126 is ERROR_MOD_NOT_FOUND.
  EXPECT_TRUE(version.message().starts_with("cannot load WebView2Loader.dll: ")) << version.message();
  EXPECT_NE(version.message().find("(os error 126)"), std::string::npos) << version.message();
}

TEST(Win32EngineTest, EngineAvailabilityIsTheProbesAnswerAtStart) {
  int probes = 0;
  auto found = CreateWin32Engine({nullptr, [&]() -> Result<std::string> {
                                    ++probes;
                                    return std::string("120.0.2210.91");
                                  }});
  EXPECT_TRUE(found->EngineAvailable());
  EXPECT_TRUE(found->EngineAvailable());
  // Two questions cost one probe, so the answer is kept rather than looked up again.
  EXPECT_EQ(probes, 1);
  auto missing = CreateWin32Engine({nullptr, []() -> Result<std::string> { return Error("no engine found"); }});
  EXPECT_FALSE(missing->EngineAvailable());
  // The real probe, as the program makes it.
  EXPECT_FALSE(CreateWin32Engine({})->EngineAvailable());
}

TEST(Win32EngineTest, MakesRealWindowsAndRefusesViewOperations) {
  // Declared before the engine, so it outlives the callback that holds a reference to it.
  bool last_closed = false;
  auto engine = CreateWin32Engine({[&] { last_closed = true; }, [] { return Result<std::string>(Error("none")); }});
  WindowParams params;
  params.label = "main";
  params.title = "Orvane — título";
  params.width = 400;
  params.height = 300;
  params.visible = false;
  Result<WindowId> window = engine->CreateWindow(params);
  ASSERT_TRUE(window.ok()) << window.message();
  EXPECT_TRUE(engine->ClearWindowTheme(*window).ok());
  // One past the only id handed out names no window, and must be refused.
  EXPECT_FALSE(engine->ClearWindowTheme(*window + 1).ok());
  auto view = engine->CreateView(*window, 1, ViewOptions{}, WebViewHandlers{});
  ASSERT_FALSE(view.ok());
  EXPECT_EQ(view.message(), kNoViewsText);
  EXPECT_FALSE(engine->HasView(1));
  EXPECT_EQ(engine->SchemeOrigin("ipc", false), "http://ipc.localhost");
  EXPECT_EQ(engine->SchemeOrigin("bridge", true), "https://bridge.localhost");
  EXPECT_FALSE(last_closed);
}

TEST(Win32EngineTest, TheSystemThemeIsTheUsersAppsChoice) {
  auto engine = CreateWin32Engine({nullptr, [] { return Result<std::string>(Error("none")); }});
  orvane::testing::AppsThemeValue value;
  // The same engine answers for all three states, so the value has to be read at each call: 0 is
  // dark, 1 is light, and no value gives no theme.
  value.SetDword(0);
  EXPECT_EQ(engine->SystemTheme(), config::Theme::kDark);
  value.SetDword(1);
  EXPECT_EQ(engine->SystemTheme(), config::Theme::kLight);
  value.Remove();
  EXPECT_EQ(engine->SystemTheme(), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::win
