#pragma once
// Runs a command family on a fuzz input read as a script: one call per line,
// "<command> <arguments>", where the arguments are a JSON value, or raw bytes
// when they are not JSON (or nest deeper than the request protocol allows). The calls go to the family's handler the
// way dispatch sends them, one after the other, so later calls can name objects (resource ids) that earlier ones made.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/command_module.h"
#include "host/resource_table.h"
#include "support/json_nesting.h"
#include "tests/testing/bridge/family_call.h"

namespace orvane::fuzzing {

// Resource ids 1, 2, 3, ... in the order objects are made, so a script can
// name what its earlier lines made (the program draws them at random).
inline host::ResourceTable::IdSource CountingIds() {
  return [next = std::make_shared<host::ResourceId>(0)] { return ++*next; };
}

// At most this many calls per input, so one input cannot run for long.
inline constexpr int kMaxScriptCalls = 64;

inline void RunFamilyScript(const bridge::CommandModule& family, std::string_view script) {
  int calls = 0;
  while (!script.empty() && calls++ < kMaxScriptCalls) {
    const std::size_t end = std::min(script.find('\n'), script.size());
    const std::string_view line = script.substr(0, end);
    script.remove_prefix(std::min(end + 1, script.size()));
    const std::size_t space = std::min(line.find(' '), line.size());
    const std::string command(line.substr(0, space));
    const std::string arguments(line.substr(std::min(space + 1, line.size())));
    // Nesting is bounded before parsing, as the request protocol does.
    nlohmann::json json = json_text::NestingWithin(arguments)
                              ? nlohmann::json::parse(arguments, nullptr, /*allow_exceptions=*/false)
                              : nlohmann::json(nlohmann::json::value_t::discarded);
    bridge::InvokeBody body;
    if (json.is_discarded()) {
      body = bridge::RawBytes{arguments};
    } else {
      body = std::move(json);
    }
    orvane::testing::Answer answer = orvane::testing::Call(family, command, std::move(body));
    (void)answer;
  }
}

}  // namespace orvane::fuzzing
