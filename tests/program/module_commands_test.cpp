// The listing the build holds against the permission manifests covers exactly
// the command modules the program registers, with the commands each registered
// module answers: a module missing from it, or listed with other names than it
// answers, would slip past the comparison.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/builder.h"
#include "bridge/command_name.h"
#include "program/module_commands.h"
#include "program/program.h"
#include "tests/testing/app/app_windows.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace orvane::program {
namespace {

TEST(ModuleCommandsTest, ListsEveryRegisteredModuleWithTheCommandsItAnswers) {
  app::AppBuilder builder;
  ThisProgram().register_plugins(builder);
  orvane::testing::AppWindows hosted(builder.plugins());
  ASSERT_TRUE(ConfigureWindowHost(hosted.app, hosted.windows, hosted.engine, std::make_shared<orvane::testing::FakeMenuBackend>())
                  .ok());

  std::vector<ModuleCommands> registered;
  for (const bridge::CommandModule* module : hosted.app.modules().InOrder()) {
    // Its one command is never subject to authorization: no manifest names it.
    if (module->name == bridge::kChannelPluginName) continue;
    const auto& plugins = hosted.app.plugins();
    const bool plugin = std::any_of(plugins.begin(), plugins.end(),
                                    [&](const app::Plugin& p) { return p.name == module->name; });
    registered.push_back({plugin ? module->name : "core:" + module->name, module->commands});
  }

  Result<std::vector<ModuleCommands>> listed = ProgramModuleCommands();
  ASSERT_TRUE(listed.ok()) << listed.message();
  ASSERT_EQ(listed->size(), registered.size());
  for (std::size_t i = 0; i < registered.size(); ++i) {
    EXPECT_EQ((*listed)[i].manifest, registered[i].manifest);
    EXPECT_EQ((*listed)[i].commands, registered[i].commands) << registered[i].manifest;
    EXPECT_FALSE(registered[i].commands.empty()) << registered[i].manifest;
  }
}

}  // namespace
}  // namespace orvane::program
