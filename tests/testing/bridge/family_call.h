#pragma once
// Calls one command of a command family the way dispatch does, and keeps the
// answer.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/command_module.h"
#include "bridge/invoke.h"

namespace orvane::testing {

struct Answer {
  bool handled = false;  // the family knew the command
  bool answered = false;
  bool ok = false;
  std::string data;  // JSON text of the value, or the error text
  nlohmann::json value() const { return nlohmann::json::parse(data); }
};

inline Answer Call(const bridge::CommandModule& family, const std::string& command, bridge::InvokeBody body,
                   const std::string& webview = "main", const std::string& window = "main") {
  bridge::Invoke invoke;
  invoke.command = command;
  invoke.cmd = "plugin:" + family.name + "|" + command;
  invoke.body = std::move(body);
  invoke.webview = bridge::WebviewInfo{webview, window};
  Answer answer;
  invoke.responder = bridge::InvokeResponder([&answer](bridge::InvokeResponse response) {
    answer.answered = true;
    answer.ok = response.ok();
    answer.data = response.ok() ? response.data() : nlohmann::json::parse(response.data()).get<std::string>();
  });
  answer.handled = family.handler(invoke);
  return answer;
}

}  // namespace orvane::testing
