/*
 * Sends JSON commands to the shell plugin through Call and checks both the answer and what reached
 * a recording opener, so an accepted address starts no real program. A ShellUnderTest joins the
 * plugin to that opener: launches land in `opened`, and their end callbacks wait in `ended`. Its
 * clock is the member `now`, so the rate and running bounds change only when a test moves time or
 * calls an end callback. The last test reads back which plugins the program registers, and in what
 * order, from an AppBuilder.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/run.h"
#include "program/program.h"
#include "shell/shell_plugin.h"
#include "tests/testing/bridge/family_call.h"

namespace orvane::program {
namespace {

using app::AppBuilder;
using app::Plugin;
using app::Program;
using nlohmann::json;
using orvane::testing::Call;
using shell::kMaxOpenersPerSecond;
using shell::kOpenerWindow;
using shell::kProgramNames;
using shell::OpenerEnded;
using shell::OpenerLimiter;
using shell::ShellCommands;
using shell::ShellPlugin;
using shell::ShellState;

// One launch as the opener was given it. `with` has no value when the request named no program, so
// the tests can tell that from a named one.
struct Opened {
  std::string path;
  std::optional<std::string> with;
};

// The plugin with a recording opener whose programs run until the test ends
// them (`ended`); `fail` makes the opener report a system error. The clock of
// the opener bounds stands still unless the test moves `now`.
struct ShellUnderTest {
  // The clock and the opener capture `this`, so the object has to stay where it was built for as
  // long as the plugin is called. A copied or moved one would still record into the old object.
  explicit ShellUnderTest(const json& settings = json::object(), std::optional<std::string> fail = std::nullopt,
                          OpenerLimiter::Limits limits = {}) {
    auto state = std::make_shared<ShellState>(limits, [this] { return now; });
    // EXPECT is used because a fatal ASSERT returns from the function, which a constructor does
    // not allow. A refused setting is therefore reported and construction goes on.
    Status configured = state->Configure(settings, nullptr);
    EXPECT_TRUE(configured.ok()) << configured.message();
    plugin = ShellPlugin(
        state, [this, fail](const std::string& path, const std::optional<std::string>& with, OpenerEnded end) {
          // The launch is noted before `fail` is looked at, so `opened` counts attempts, failed
          // ones included.
          opened.push_back({path, with});
          // `end` is dropped here without being called, so after a failed launch the slot has to
          // come back without that call.
          if (fail) return Status(Error(*fail));
          // Keeping the callback keeps the program running in the plugin's eyes; calling it later
          // is how a test frees the slot.
          ended.push_back(std::move(end));
          return Ok();
        });
  }
  app::Plugin plugin;
  std::vector<Opened> opened;
  std::vector<OpenerEnded> ended;
  // Declared last but still set before the constructor body runs, so the clock lambda never reads
  // an unset value.
  OpenerLimiter::Clock::time_point now{};
};

TEST(OpenCommandTest, AnAcceptedAddressIsOpenedAsReceivedAndAnswersNull) {
  ShellUnderTest shell;
  // The default pattern checks only how the address begins, so the space and the switch-like tail
  // are accepted. They must reach the opener as one unsplit string.
  auto answer = Call(shell.plugin, "open", json{{"path", "https://x.y --some-switch"}});
  ASSERT_TRUE(answer.answered);
  EXPECT_TRUE(answer.ok) << answer.data;
  EXPECT_EQ(answer.value(), json(nullptr));
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0].path, "https://x.y --some-switch");
  EXPECT_FALSE(shell.opened[0].with.has_value());
}

TEST(OpenCommandTest, EveryProgramNameIsPassedOn) {
  ShellUnderTest shell;
  for (std::string_view name : kProgramNames) {
    auto answer = Call(shell.plugin, "open", json{{"path", "https://example.org/"}, {"with", name}});
    EXPECT_TRUE(answer.ok) << name << ": " << answer.data;
    // Each name gets a window of its own, so the rate bound cannot refuse one. No program is ended
    // here, so the default running limit has to cover the whole list.
    shell.now += kOpenerWindow;
  }
  ASSERT_EQ(shell.opened.size(), std::size(kProgramNames));
  // Pins the ninth entry, which also fixes the order of the names up to there.
  EXPECT_EQ(shell.opened[8].with, "google-chrome");
}

struct DecodingCase {
  const char* name;
  json body;
  const char* error_start;
};

TEST(OpenCommandTest, BadArgumentsAreRefusedByDecodingAndNothingIsOpened) {
  const std::vector<DecodingCase> cases = {
      {"no path", json::object(), "invalid args `path` for command `open`: "},
      {"path not text", json{{"path", 7}}, "invalid args `path` for command `open`: "},
      {"unknown program", json{{"path", "https://example.org/"}, {"with", "bash"}},
       "invalid args `with` for command `open`: unknown variant `bash`, expected one of `open`, `start`, "},
      {"program in capitals", json{{"path", "https://example.org/"}, {"with", "Firefox"}},
       "invalid args `with` for command `open`: unknown variant `Firefox`"},
      {"program not text", json{{"path", "https://example.org/"}, {"with", true}},
       "invalid args `with` for command `open`: "},
      {"body not an object", json::array({"https://example.org/"}), "invalid args `path` for command `open`: "},
  };
  for (const DecodingCase& c : cases) {
    // A new plugin for each case, so a launch or a used slot from one case cannot show up in the
    // next.
    ShellUnderTest shell;
    auto answer = Call(shell.plugin, "open", c.body);
    ASSERT_TRUE(answer.answered) << c.name;
    EXPECT_FALSE(answer.ok) << c.name;
    // With a start position of 0, rfind can match only at the beginning, so 0 means the answer
    // starts with the text. The wording after it is left open.
    EXPECT_EQ(answer.data.rfind(c.error_start, 0), 0u) << c.name << ": " << answer.data;
    EXPECT_TRUE(shell.opened.empty()) << c.name;
  }
  ShellUnderTest shell;
  // A raw body is not JSON and has no `path` field to read, so the call must fail even though the
  // bytes spell an acceptable address.
  auto raw = Call(shell.plugin, "open", bridge::RawBytes{"https://example.org/"});
  EXPECT_FALSE(raw.ok);
  EXPECT_TRUE(shell.opened.empty());
}

TEST(OpenCommandTest, RefusedAddressesAreNeverOpened) {
  ShellUnderTest shell;
  for (const char* path : {"ftp://example.org/", "HTTPS://example.org/", "https://a", "javascript:alert(1)"}) {
    auto answer = Call(shell.plugin, "open", json{{"path", path}, {"with", "firefox"}});
    EXPECT_FALSE(answer.ok) << path;
    EXPECT_EQ(answer.data,
              "Scoped command argument at position 0 was found, but failed regex validation "
              "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+");
  }
  EXPECT_TRUE(shell.opened.empty());
}

TEST(OpenCommandTest, TheConfigurationDecides) {
  ShellUnderTest closed(json{{"open", false}});
  auto refused = Call(closed.plugin, "open", json{{"path", "https://example.org/"}});
  EXPECT_EQ(refused.data, "Scoped command argument at position 0 was found, but failed regex validation bridge^");
  EXPECT_TRUE(closed.opened.empty());

  // A text setting replaces the default pattern: "mailto:a" is too short for the default but
  // passes here, while an https address no longer does.
  ShellUnderTest own(json{{"open", "mailto:.+"}});
  EXPECT_TRUE(Call(own.plugin, "open", json{{"path", "mailto:a"}}).ok);
  EXPECT_EQ(Call(own.plugin, "open", json{{"path", "https://example.org/"}}).data,
            "Scoped command argument at position 0 was found, but failed regex validation ^mailto:.+$");
  EXPECT_EQ(own.opened.size(), 1u);
}

TEST(OpenCommandTest, ASetUpWithABadPatternFails) {
  // The state is configured directly because ShellUnderTest expects its settings to be accepted.
  auto state = std::make_shared<ShellState>();
  Status configured = state->Configure(json{{"open", "("}}, nullptr);
  ASSERT_FALSE(configured.ok());
  EXPECT_EQ(configured.message().rfind("invalid regex ^($: ", 0), 0u) << configured.message();
}

TEST(OpenCommandTest, ASystemFailureIsAnIoError) {
  ShellUnderTest shell(json::object(), "No such file or directory (os error 2)");
  auto answer = Call(shell.plugin, "open", json{{"path", "mailto:someone@example.org"}});
  EXPECT_EQ(answer.data, "Scoped shell IO error: No such file or directory (os error 2)");
}

TEST(OpenCommandTest, AFloodFromOneWebViewStartsOnlyTheBoundAndTheRestAreRefused) {
  ShellUnderTest shell;
  int refused = 0;
  // The clock stands still, so all 100 calls fall into one window: paths 0 to 9 are opened and the
  // other 90 are refused.
  for (int i = 0; i < 100; ++i) {
    auto answer = Call(shell.plugin, "open", json{{"path", "https://example.org/" + std::to_string(i)}});
    ASSERT_TRUE(answer.answered);
    if (!answer.ok) {
      EXPECT_EQ(answer.data, "too many links are being opened; try again");
      ++refused;
    }
  }
  EXPECT_EQ(shell.opened.size(), kMaxOpenersPerSecond);
  EXPECT_EQ(refused, 100 - static_cast<int>(kMaxOpenersPerSecond));
  EXPECT_EQ(shell.opened.back().path, "https://example.org/9");  // the first ones, in order

  // Another web view opens as before; the flooding one again once its second is over.
  EXPECT_TRUE(Call(shell.plugin, "open", json{{"path", "https://example.org/other"}}, "other").ok);
  // The ten earlier programs were never ended, so this call also needs the default running limit
  // to be above ten.
  shell.now += kOpenerWindow;
  EXPECT_TRUE(Call(shell.plugin, "open", json{{"path", "https://example.org/later"}}).ok);
}

TEST(OpenCommandTest, RunningOpenersHoldTheirSlotsUntilTheyEnd) {
  // A window bound of 100 keeps the rate out of the way, so a refusal here can come only from the
  // two running slots.
  ShellUnderTest shell(json::object(), std::nullopt, {.in_flight = 2, .per_window = 100});
  EXPECT_TRUE(Call(shell.plugin, "open", json{{"path", "https://example.org/a"}}).ok);
  EXPECT_TRUE(Call(shell.plugin, "open", json{{"path", "mailto:someone@example.org"}, {"with", "xdg-open"}}).ok);
  EXPECT_EQ(Call(shell.plugin, "open", json{{"path", "https://example.org/c"}}).data,
            "too many links are being opened; try again");
  ASSERT_EQ(shell.ended.size(), 2u);
  // Ends the first program and frees one slot. The refused third call never reached the opener, so
  // the next launch brings the total to three.
  shell.ended[0]();
  EXPECT_TRUE(Call(shell.plugin, "open", json{{"path", "https://example.org/d"}}).ok);
  EXPECT_EQ(shell.opened.size(), 3u);
}

TEST(OpenCommandTest, CallsRefusedForTheirArgumentsOrAddressOrThatFailTakeNoSlot) {
  // With a single slot, one failed launch that kept it would turn the second answer into the "too
  // many links" text.
  ShellUnderTest failing(json::object(), "No such file or directory (os error 2)", {.in_flight = 1, .per_window = 100});
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Call(failing.plugin, "open", json{{"path", "https://example.org/"}}).data,
              "Scoped shell IO error: No such file or directory (os error 2)");
  }

  ShellUnderTest shell;
  // Makes 100 refused calls in the same window. If they counted against the bound, the accepted
  // calls in the loop below would be refused from the first on.
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(Call(shell.plugin, "open", json{{"path", "ftp://example.org/"}}).ok);
    EXPECT_FALSE(Call(shell.plugin, "open", json{{"path", 1}}).ok);
  }
  for (std::size_t i = 0; i < kMaxOpenersPerSecond; ++i) {
    EXPECT_TRUE(Call(shell.plugin, "open", json{{"path", "https://example.org/"}}).ok) << i;
  }
}

TEST(OpenCommandTest, TheOtherCommandsAreKnownButNotRun) {
  ShellUnderTest shell;
  ASSERT_EQ(ShellCommands().size(), 5u);
  for (const std::string& command : ShellCommands()) {
    if (command == "open") continue;
    auto answer = Call(shell.plugin, command, json{{"program", "sh"}});
    // `handled` tells a known command from an unknown one: these four are answered with an error,
    // while "unknown" below is not handled at all.
    EXPECT_TRUE(answer.handled) << command;
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.data, "Scoped command " + command + " not found");
  }
  EXPECT_FALSE(Call(shell.plugin, "unknown", json::object()).handled);
  EXPECT_TRUE(shell.opened.empty());
}

TEST(OpenCommandTest, ThePluginIsNamedShellAndBringsItsTopLevelScript) {
  ShellUnderTest shell;
  EXPECT_EQ(shell.plugin.name, "shell");
  ASSERT_TRUE(shell.plugin.script.has_value());
  EXPECT_TRUE(shell.plugin.script->main_frame_only);
  EXPECT_NE(shell.plugin.script->text.find("plugin:shell|open"), std::string::npos);
  EXPECT_TRUE(app::PluginIsValid(shell.plugin));
}

}  // namespace
}  // namespace orvane::program

namespace orvane::program {
namespace {

TEST(ProgramPluginsTest, TheLinkPluginComesFirstThenTheUpdater) {
  Program program = program::ThisProgram();
  AppBuilder builder;
  program.register_plugins(builder);
  // Fatal on a wrong count, because the lines below index both entries.
  ASSERT_EQ(builder.plugins().size(), 2u);
  EXPECT_EQ(builder.plugins()[0].name, "shell");
  EXPECT_EQ(builder.plugins()[1].name, "updater");
  for (const Plugin& plugin : builder.plugins()) EXPECT_TRUE(PluginIsValid(plugin)) << plugin.name;
}

}  // namespace
}  // namespace orvane::program
