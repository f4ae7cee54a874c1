#pragma once
// The scripts every new document of a web view receives before its own
// scripts, top frame only, in this order (after the host's own `ipc` script,
// which the web view creation adds first):
//   1. marker: `isBridge` and the internals object with `plugins`;
//   2. sender (rendered once per process: it holds the invoke key);
//   3. metadata: the window and web view labels;
//   4. bootstrap wrapper: prototype freeze when configured, pattern, pattern
//      dispatch, core (`convertFileSrc`, callbacks, `invoke`), event delivery;
//   5. plugin scripts, each wrapped in a function run at once, in plugin
//      order: the application's plugins, then the built-in families;
//   6. the global page API scripts, when the global API is on.
// Every value written into a script goes through json_text::Quote.

#include <string>
#include <vector>

#include "bridge/command_module.h"
#include "engine/web_view_creation.h"
#include "support/result.h"

namespace orvane::bridge {

// The word that stands for a scheme name in a scheme-origin template.
inline constexpr char kProtocolPlaceholder[] = "{protocol}";

struct PageScriptSettings {
  std::string invoke_key;
  bool freeze_prototype = false;
  std::vector<bridge::ModuleScript> plugin_scripts;  // in plugin order
  std::vector<std::string> global_api_scripts;       // empty when the global API is off
};

// Where a set of scripts goes.
struct ScriptTarget {
  std::string window_label;
  std::string webview_label;
  // How the web view serves custom schemes, with kProtocolPlaceholder for the
  // scheme name: "{protocol}://localhost" or "http://{protocol}.localhost".
  std::string scheme_origin;
};

class PageScripts {
 public:
  // Renders what is the same for every web view of the process.
  static Result<PageScripts> Create(PageScriptSettings settings);

  // The ordered scripts for one web view.
  Result<std::vector<engine::InitScript>> For(const ScriptTarget& target) const;

  // The rendered sender script (the only script holding the invoke key).
  const std::string& sender() const { return sender_; }

 private:
  PageScripts() = default;
  PageScriptSettings settings_;
  std::string marker_;
  std::string sender_;
  std::string pattern_;
  std::string pattern_dispatch_;
  std::string event_delivery_;
};

}  // namespace orvane::bridge
