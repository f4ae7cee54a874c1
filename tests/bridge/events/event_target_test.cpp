/*
 * Checks how an event target is read from a page's JSON, how it is written back, and which
 * listeners an emit to it reaches. ParseEventTarget and EventTargetJson are tested against each
 * other, so a target must survive the round trip. ListenerReceives is a pure function of the
 * listener's target and the emitted one, which is why a table without any web views is enough to
 * cover it.
 */
#include "bridge/events/event_target.h"

#include <gtest/gtest.h>

namespace orvane::bridge {
namespace {

using nlohmann::json;

TEST(EventTargetTest, ReadsEveryKind) {
  struct Case {
    json value;
    EventTarget expected;
  };
  const Case cases[] = {
      {{{"kind", "Any"}}, EventTarget::Any()},
      {{{"kind", "App"}}, EventTarget::App()},
      {{{"kind", "AnyLabel"}, {"label", "main"}}, EventTarget::AnyLabel("main")},
      {{{"kind", "Window"}, {"label", "main"}}, EventTarget::Window("main")},
      {{{"kind", "Webview"}, {"label", "side"}}, EventTarget::Webview("side")},
      {{{"kind", "WebviewWindow"}, {"label", "w"}}, EventTarget::WebviewWindow("w")},
      // A label where none belongs and unknown members are ignored.
      {{{"kind", "Any"}, {"label", "main"}, {"extra", 1}}, EventTarget::Any()},
  };
  for (const Case& c : cases) {
    // A parse failure stops the test with the reader's text, before the result is dereferenced.
    Result<EventTarget> target = ParseEventTarget(c.value);
    ASSERT_TRUE(target.ok()) << c.value.dump() << ": " << target.message();
    EXPECT_EQ(*target, c.expected) << c.value.dump();
    // The JSON form reads back as the same target.
    EXPECT_EQ(ParseEventTarget(EventTargetJson(*target)).value(), c.expected) << c.value.dump();
  }
}

TEST(EventTargetTest, RefusesMalformedTargetsWithTheReaderTexts) {
  struct Case {
    json value;
    const char* text;
  };
  // The checks run from the outside in: the value must be an object, `kind` must be there, be a
  // string and be a known name in exact case, and only then is `label` looked at. So {"kind": 3}
  // is reported for its kind and says nothing of the missing label. A `label` of null counts as
  // present with the wrong type, not as missing.
  const Case cases[] = {
      {"main", "invalid type: string \"main\", expected internally tagged enum EventTarget"},
      {5, "invalid type: integer `5`, expected internally tagged enum EventTarget"},
      {nullptr, "invalid type: null, expected internally tagged enum EventTarget"},
      {json::array({"Window", "main"}), "invalid type: sequence, expected internally tagged enum EventTarget"},
      {json::object(), "missing field `kind`"},
      {{{"label", "main"}}, "missing field `kind`"},
      {{{"kind", "window"}, {"label", "main"}},
       "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {{{"kind", 3}}, "invalid type: integer `3`, expected a string"},
      {{{"kind", "Window"}}, "missing field `label`"},
      {{{"kind", "AnyLabel"}, {"label", nullptr}}, "invalid type: null, expected a string"},
      {{{"kind", "Webview"}, {"label", json::array()}}, "invalid type: sequence, expected a string"},
  };
  for (const Case& c : cases) {
    Result<EventTarget> target = ParseEventTarget(c.value);
    ASSERT_FALSE(target.ok()) << c.value.dump();
    EXPECT_EQ(target.message(), c.text) << c.value.dump();
  }
}

// For Any and App the `label` member is left out altogether; a null or empty one would make these
// comparisons fail.
TEST(EventTargetTest, JsonFormHasALabelOnlyWhereTheKindHasOne) {
  EXPECT_EQ(EventTargetJson(EventTarget::Any()), json({{"kind", "Any"}}));
  EXPECT_EQ(EventTargetJson(EventTarget::App()), json({{"kind", "App"}}));
  EXPECT_EQ(EventTargetJson(EventTarget::Window("main")), json({{"kind", "Window"}, {"label", "main"}}));
}

// Which listeners an emit reaches.
TEST(EventTargetTest, FilterTable) {
  using T = EventTarget;
  struct Case {
    T listener;
    // Emit passes no target, while EmitTo passes one; a target of kind Any has the same effect as
    // none.
    std::optional<T> emitted;  // nullopt: emit to all
    bool receives;
  };
  // The order of the rules matters, and the filter is not symmetric. A listener AnyLabel("main")
  // misses an emit to AnyLabel("main") although the two are equal, because the label rule is
  // applied before plain equality and covers only Window, Webview and WebviewWindow listeners.
  // Such a listener is still reached by an emit to all.
  const Case cases[] = {
      // A listener of kind Any receives everything.
      {T::Any(), std::nullopt, true},
      {T::Any(), T::Window("other"), true},
      {T::Any(), T::Webview("main"), true},
      {T::Any(), T::AnyLabel("x"), true},
      {T::Any(), T::App(), true},
      // An emit to all, or to kind Any, reaches every listener.
      {T::Window("main"), std::nullopt, true},
      {T::Webview("side"), T::Any(), true},
      {T::AnyLabel("main"), std::nullopt, true},
      {T::App(), T::Any(), true},
      // An emit to a label reaches Window, Webview and WebviewWindow listeners of that label.
      {T::Window("main"), T::AnyLabel("main"), true},
      {T::Webview("main"), T::AnyLabel("main"), true},
      {T::WebviewWindow("main"), T::AnyLabel("main"), true},
      {T::Window("main"), T::AnyLabel("other"), false},
      {T::AnyLabel("main"), T::AnyLabel("main"), false},
      {T::App(), T::AnyLabel("main"), false},
      // Any other target reaches equal targets only.
      {T::Window("main"), T::Window("main"), true},
      {T::Window("main"), T::Webview("main"), false},
      {T::Window("main"), T::WebviewWindow("main"), false},
      {T::Window("main"), T::Window("other"), false},
      {T::Webview("main"), T::Webview("main"), true},
      {T::WebviewWindow("w"), T::WebviewWindow("w"), true},
      {T::App(), T::App(), true},
      {T::AnyLabel("main"), T::Window("main"), false},
      {T::Window("main"), T::App(), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The index counts from 0 over the whole table: case 5 is the first one after the Any
    // listeners, and case 13 is the AnyLabel listener that an equal target does not reach.
    EXPECT_EQ(ListenerReceives(c.listener, c.emitted), c.receives) << "case " << i;
  }
}

}  // namespace
}  // namespace orvane::bridge
