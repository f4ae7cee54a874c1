/*
 * Writes level-tagged lines to standard error, holding one shared mutex per line so that threads
 * do not interleave their output.
 */
#include "support/log.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

namespace orvane::log {
namespace {

std::mutex& OutputMutex() {
  static std::mutex m;
  return m;
}

void Write(std::string_view level, std::string_view text) {
  std::lock_guard lock(OutputMutex());
  std::cerr << "[orvane " << level << "] " << text << std::endl;
}

}  // namespace

bool DebugEnabled() {
  // The variable is read on the first call and the answer kept, so later changes to the
  // environment have no effect.
  static const bool enabled = [] {
    const char* v = std::getenv("ORVANE_LOG");
    return v && std::strcmp(v, "debug") == 0;
  }();
  return enabled;
}

void Debug(std::string_view text) {
  if (DebugEnabled()) Write("debug", text);
}
void Warn(std::string_view text) { Write("warn", text); }
void Error(std::string_view text) { Write("error", text); }

}  // namespace orvane::log
