/*
 * Checks the three scripts that `GlobalApiScripts` returns and follows them to a web view. The
 * main script defines `window.__BRIDGE__`; the two module scripts return early when it is absent
 * and otherwise attach themselves to it, so they have to run after it. The list is then read from
 * the application context, passed through `PageScripts` and expected, in the same order, at the
 * end of what a web view gets.
 */
#include "bridge/page_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/context.h"
#include "bridge/page_scripts.h"

namespace orvane::app {
namespace {

using bridge::GlobalApiScripts;
using bridge::PageScriptSettings;
using bridge::PageScripts;
using bridge::ScriptTarget;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(PageApiTest, MainScriptThenTheShellAndUpdaterModules) {
  std::vector<std::string> scripts = GlobalApiScripts();
  // Stops the test on a wrong count, because the checks below index all three elements.
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_THAT(scripts[0], HasSubstr("var __BRIDGE_IIFE__ = (function () {\n'use strict';"));
  EXPECT_THAT(scripts[0], EndsWith("window.__BRIDGE__=__BRIDGE_IIFE__;"));
  EXPECT_THAT(scripts[1], HasSubstr("if (!('__BRIDGE__' in window)) return;"));
  EXPECT_THAT(scripts[1],
              HasSubstr("Object.defineProperty(window.__BRIDGE__, 'shell', { value: __bridge_module_shell });"));
  EXPECT_THAT(scripts[2], HasSubstr("if (!('__BRIDGE__' in window)) return;"));
  EXPECT_THAT(scripts[2],
              HasSubstr("Object.defineProperty(window.__BRIDGE__, 'updater', { value: __bridge_module_updater });"));
  // The member scripts use the core module of the main script rather than a copy of it.
  EXPECT_THAT(scripts[2], HasSubstr("const __bridge_module_core = window.__BRIDGE__.core;"));
}

TEST(PageApiTest, ScriptsAreInjectedAsTheyAre) {
  // The page scripts layer does not render these: a placeholder would reach the page unfilled.
  for (const std::string& script : GlobalApiScripts()) {
    EXPECT_THAT(script, Not(HasSubstr("__TEMPLATE_")));
    EXPECT_THAT(script, Not(HasSubstr("__RAW_")));
  }
}

TEST(PageApiTest, TheContextCarriesThemAndEveryWebViewGetsThemLast) {
  auto context = app::BuildAppContext();
  ASSERT_TRUE(context.ok()) << context.message();
  EXPECT_EQ(context->global_api_scripts, GlobalApiScripts());

  PageScriptSettings settings;
  settings.invoke_key = "01234567890123456789";
  settings.plugin_scripts = {{"PLUGIN();", true}};
  settings.global_api_scripts = context->global_api_scripts;
  auto scripts = PageScripts::Create(settings).value().For(ScriptTarget{"main", "main", "{protocol}://localhost"});
  ASSERT_TRUE(scripts.ok()) << scripts.message();
  ASSERT_EQ(scripts->size(), 8u);
  // Positions 5 to 7 are the last three of eight, so a script added ahead of them changes both the
  // size above and this offset.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*scripts)[5 + i].script, context->global_api_scripts[i]) << i;
    EXPECT_TRUE((*scripts)[5 + i].main_frame_only);
  }
}

}  // namespace
}  // namespace orvane::app
