#pragma once
// Whether WebKit's web process sandbox can start on this machine, found out
// before the engine is asked for a web process. The engine cannot be asked
// itself: when bubblewrap fails to set the sandbox up, WebKit aborts the whole
// program (the web process never reports its id), so the check runs bubblewrap
// once with the namespaces a web process gets and says what is missing or refused.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/web_view_creation.h"
#include "platform/bounded_process.h"
#include "support/result.h"

namespace orvane::engine::webkit {

// The check starts one short-lived process; 10 s is far beyond the few
// milliseconds bubblewrap needs on a loaded machine, and short enough that a
// bubblewrap that hangs leaves the user waiting no longer than that before the
// dialog explains it.
inline constexpr std::chrono::milliseconds kSandboxProbeTimeout{10'000};
// What bubblewrap writes when it fails is one line; 2 KiB keeps it whole and
// bounds what a misbehaving program on that path can make us hold.
inline constexpr std::size_t kSandboxProbeOutputBytes = 2048;

// The programs the sandbox runs, at the absolute paths the WebKitGTK library was
// built with (it does not search for them).
struct SandboxTools {
  std::string bwrap;
  std::string dbus_proxy;
};

// The paths this build was configured with (ORVANE_SANDBOX_BWRAP, ORVANE_SANDBOX_DBUS_PROXY).
SandboxTools WebKitSandboxTools();

struct SandboxVerdict {
  enum class Kind { kUsable, kToolsMissing, kRefused };
  Kind kind = Kind::kUsable;
  std::vector<std::string> missing;  // the tools' paths, when kToolsMissing
  std::string detail;                // what bubblewrap said or how it ended, when kRefused
};

// bubblewrap's arguments for the check: the namespaces WebKit asks for a web
// process (its own host name, process and network namespaces; a user namespace
// comes with them for a user without privileges), a /proc and /dev of its own, a
// private /tmp, and a seccomp filter read from fd 3; the command does nothing.
std::vector<std::string> SandboxProbeArguments(const std::string& bwrap);

// A seccomp program that allows everything: the check needs the kernel to take
// a filter as it takes WebKit's, not to filter anything.
std::string SandboxProbeFilter();

// The verdict on one run of the check.
SandboxVerdict JudgeSandboxProbe(const std::string& bwrap, const Result<platform::BoundedOutcome>& outcome,
                                 std::chrono::milliseconds timeout);

// Looks for the tools, then runs the check within `timeout`.
SandboxVerdict CheckSandbox(const SandboxTools& tools, std::chrono::milliseconds timeout = kSandboxProbeTimeout);

// The fatal start-up error for a verdict that is not usable (one line).
std::string SandboxErrorText(const SandboxVerdict& verdict);

// The dialog for a verdict that is not usable, in the form of the missing-engine
// dialog: title "Error", what is missing or refused, and what to do.
MissingEngineDialog SandboxDialogTexts(const SandboxVerdict& verdict);

}  // namespace orvane::engine::webkit
