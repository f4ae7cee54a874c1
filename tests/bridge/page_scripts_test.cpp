/*
 * Builds page scripts from settings and a script target, then compares their text without running
 * any JavaScript. The page tests call PageScripts::Create and then either For, which yields the
 * list of scripts for one target, or sender(). Scripts are picked out of that list by position, so
 * a script added or moved shifts the indexes used in these tests. The last test drives
 * script_template::RenderTemplate directly and pins how placeholders are filled and refused.
 */
#include "bridge/page_scripts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json_text.h"
#include "support/script_template.h"

namespace orvane::bridge {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kKey[] = "Kq8#p]x{Z0a:b+c^d!e/";

ScriptTarget MainTarget() { return ScriptTarget{"main", "main", "{protocol}://localhost"}; }

PageScriptSettings Settings() {
  PageScriptSettings s;
  s.invoke_key = kKey;
  return s;
}

std::vector<std::string> Texts(const std::vector<engine::InitScript>& scripts) {
  std::vector<std::string> out;
  for (const auto& s : scripts) out.push_back(s.script);
  return out;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST(PageScriptsTest, OrderIsMarkerSenderMetadataBootstrapPluginsThenGlobalApi) {
  PageScriptSettings settings = Settings();
  // The second plugin ends in a line comment on purpose. The wrapper has to put a newline before
  // its closing `})();`, or that comment would swallow the closing and break the script.
  settings.plugin_scripts = {{"PLUGIN_ONE();", true}, {"PLUGIN_TWO(); // ends in a comment", true}};
  settings.global_api_scripts = {"window.__BRIDGE__=__BRIDGE_IIFE__;", "SHELL_MODULE"};
  auto scripts = PageScripts::Create(settings).value().For(MainTarget());
  ASSERT_TRUE(scripts.ok()) << scripts.message();
  std::vector<std::string> texts = Texts(*scripts);
  // Four built-in scripts, two plugins and two global API scripts make eight.
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_THAT(texts[0], HasSubstr("'isBridge'"));
  EXPECT_THAT(texts[1], HasSubstr("function sendIpcMessage"));
  EXPECT_THAT(texts[2], HasSubstr("currentWebview"));
  EXPECT_THAT(texts[3], HasSubstr("__bridgeDeepFreeze"));
  EXPECT_EQ(texts[4], "(function () { PLUGIN_ONE();\n})();");
  EXPECT_EQ(texts[5], "(function () { PLUGIN_TWO(); // ends in a comment\n})();");
  EXPECT_EQ(texts[6], "window.__BRIDGE__=__BRIDGE_IIFE__;");
  EXPECT_EQ(texts[7], "SHELL_MODULE");
  for (const auto& s : *scripts) EXPECT_TRUE(s.main_frame_only);
  // Only the four built-in scripts are searched for leftover placeholders; the rest is text taken
  // from the settings.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_THAT(texts[i], Not(HasSubstr("__TEMPLATE_"))) << i;
    EXPECT_THAT(texts[i], Not(HasSubstr("__RAW_"))) << i;
  }
}

TEST(PageScriptsTest, TheBootstrapWrapperRunsItsPartsInOrder) {
  auto texts = Texts(PageScripts::Create(Settings()).value().For(MainTarget()).value());
  const std::string& bootstrap = texts[3];
  std::size_t pattern = bootstrap.find("'__BRIDGE_PATTERN__'");
  std::size_t dispatch = bootstrap.find("Object.defineProperty(internals, 'ipc'");
  std::size_t core = bootstrap.find("define('invoke', invoke)");
  std::size_t events = bootstrap.find("'__internal_unstable_listeners_function_id__'");
  // One check for a missing part is enough. npos is the largest size_t, so once `events` is known
  // to be found, the chain of less-than checks below fails if an earlier part is missing.
  ASSERT_NE(events, std::string::npos);
  EXPECT_LT(pattern, dispatch);
  EXPECT_LT(dispatch, core);
  EXPECT_LT(core, events);
  EXPECT_THAT(bootstrap, HasSubstr("__bridgeDeepFreeze({\"pattern\":\"brownfield\"})"));
  EXPECT_THAT(bootstrap, HasSubstr("const schemeOrigin = \"{protocol}://localhost\";"));
  EXPECT_THAT(bootstrap, Not(HasSubstr("Object.freeze(Object.prototype)")));

  PageScriptSettings frozen = Settings();
  frozen.freeze_prototype = true;
  auto frozen_texts = Texts(PageScripts::Create(frozen).value().For(MainTarget()).value());
  // The prototype is frozen before the deep-freeze helper first appears. A missing freeze line
  // would give npos and fail here as well.
  EXPECT_LT(frozen_texts[3].find("Object.freeze(Object.prototype);"), frozen_texts[3].find("__bridgeDeepFreeze"));
}

TEST(PageScriptsTest, TheKeyIsHeldOutsideTheSenderFunction) {
  const std::string sender = PageScripts::Create(Settings()).value().sender();
  const std::string declaration = "const __BRIDGE_INVOKE_KEY__ = " + json_text::Quote(kKey) + ";";
  // A second copy of the quoted key anywhere in the sender would fail this, even with the
  // declaration in the right place.
  EXPECT_EQ(Count(sender, json_text::Quote(kKey)), 1u) << sender;
  std::size_t key_at = sender.find(declaration);
  ASSERT_NE(key_at, std::string::npos);
  EXPECT_LT(key_at, sender.find("function sendIpcMessage"));
  EXPECT_THAT(sender, HasSubstr("const processIpcMessage = "));
  EXPECT_THAT(sender, HasSubstr("return function (message) {"));
}

TEST(PageScriptsTest, LabelsAreWrittenAsJsonStrings) {
  // The label tries to close the string, the object and the script element, and carries U+2028, a
  // line separator. The checks below want it as one quoted string with neither the closing tag nor
  // the raw separator in the output.
  const std::string hostile = "\"});alert(1);</script>\u2028({a:\"";
  auto texts = Texts(PageScripts::Create(Settings()).value().For(ScriptTarget{hostile, "v\\1", "x"}).value());
  EXPECT_THAT(texts[2], HasSubstr("currentWindow: { label: " + json_text::Quote(hostile) + " }"));
  EXPECT_THAT(texts[2], HasSubstr("currentWebview: { label: \"v\\\\1\" }"));
  EXPECT_THAT(texts[2], Not(HasSubstr("</script>")));
  EXPECT_THAT(texts[2], Not(HasSubstr("\u2028")));
}

TEST(ScriptTemplateTest, FillsPlaceholdersOnceAndRefusesMissingOnes) {
  script_template::TemplateValues values;
  // The raw value itself looks like a placeholder. It must come out as written, which shows that
  // inserted text is not scanned again. In the template's last item three underscores precede the
  // name: the first stays as text and the other two open the placeholder.
  values.Json("name", "a\"b").Json("record", nlohmann::json{{"k<", {1, "x"}}}).Raw("code", "__TEMPLATE_name__");
  EXPECT_EQ(script_template::RenderTemplate(
                "x=__TEMPLATE_name__; y=__TEMPLATE_record__; __RAW_code__; ___TEMPLATE_name__", values)
                .value(),
            "x=\"a\\\"b\"; y={\"k\\u003c\":[1,\"x\"]}; __TEMPLATE_name__; _\"a\\\"b\"");
  // Double underscores alone do not make a placeholder, so the page's own global names pass
  // through unchanged.
  EXPECT_EQ(script_template::RenderTemplate("window.__BRIDGE_INTERNALS__ and __proto__", values).value(),
            "window.__BRIDGE_INTERNALS__ and __proto__");
  EXPECT_EQ(script_template::RenderTemplate("__TEMPLATE_other__", values).message(),
            "script placeholder __TEMPLATE_other__ has no value");
  // `name` was given as a JSON value, and that does not satisfy a raw placeholder of the same
  // name.
  EXPECT_EQ(script_template::RenderTemplate("__RAW_name__", values).message(),
            "script placeholder __RAW_name__ has no value");
  EXPECT_FALSE(script_template::RenderTemplate("__TEMPLATE_unterminated", values).ok());
  EXPECT_FALSE(script_template::RenderTemplate("__TEMPLATE_na-me__", values).ok());
}

}  // namespace
}  // namespace orvane::bridge
