#pragma once
// The global page API: `window.__BRIDGE__` and its modules, written as
// JavaScript modules under bridge/js/api/ and bundled at build time.

#include <string>
#include <vector>

namespace orvane::bridge {

// The global page API scripts in the order they are injected: the main script
// (defines `window.__BRIDGE__` with its twelve modules), then the page modules
// of the link plugin (`shell`) and of the updater (`updater`), each of which
// adds itself to `__BRIDGE__` as a read-only, non-enumerable member.
std::vector<std::string> GlobalApiScripts();

}  // namespace orvane::bridge
