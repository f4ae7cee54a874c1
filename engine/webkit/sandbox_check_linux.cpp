/*
 * Finds out whether the web process sandbox can start here and words a failure for people.
 * CheckSandbox first looks for both tools on disk and, only when neither is missing, runs
 * bubblewrap once around a trivial command; JudgeSandboxProbe turns that run into a
 * SandboxVerdict. SandboxErrorText and SandboxDialogTexts then word the same verdict, one as a
 * plain line, the other as dialog markup. Both treat any kind other than kToolsMissing as a
 * refusal, so they are for failed verdicts only.
 */
#include "engine/webkit/sandbox_check.h"

#include <filesystem>
#include <system_error>

#include "support/markup_escape.h"
#include "support/utf8.h"

namespace orvane::engine::webkit {
namespace {

// Follows symbolic links, so a link to a program counts. One execute bit of the three is enough:
// true does not promise that this user may run the file.
bool IsProgram(const std::string& path) {
  namespace fs = std::filesystem;
  // With an error code the call does not throw; a path that cannot be examined counts as no
  // program.
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  return (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
         fs::perms::none;
}

// One line of printable text: control characters (a terminal's escapes among
// them) become spaces, runs of spaces one, invalid UTF-8 the replacement mark.
std::string OneLine(const std::string& text) {
  std::string repaired = utf8::Repair(text);
  std::string out;
  for (char c : repaired) {
    // Unsigned on purpose: where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass
    // the `< 0x20` test and turn into a space.
    unsigned char u = static_cast<unsigned char>(c);
    bool space = u < 0x20 || u == 0x7f || c == ' ';
    if (space) {
      // Leading spaces are never written and the loop below trims the last one: "\n a\t\tb \n"
      // gives "a b".
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// The dialog spells out its own advice, so a changed package name has to be changed there too.
constexpr char kInstallAdvice[] = "install the bubblewrap and xdg-dbus-proxy packages";
constexpr char kNamespaceAdvice[] = "it needs unprivileged user namespaces";

}  // namespace

SandboxTools WebKitSandboxTools() { return SandboxTools{ORVANE_SANDBOX_BWRAP, ORVANE_SANDBOX_DBUS_PROXY}; }

std::vector<std::string> SandboxProbeArguments(const std::string& bwrap) {
  // Order matters: bubblewrap applies mounts in sequence, and the bind of the root has to precede
  // /dev, /proc and /tmp or it would cover them. The 3 after --seccomp is the descriptor on which
  // CheckSandbox supplies the filter.
  return {bwrap,
          "--die-with-parent",
          "--unshare-uts",
          "--unshare-pid",
          "--unshare-net",
          "--ro-bind",
          "/",
          "/",
          "--dev",
          "/dev",
          "--proc",
          "/proc",
          "--tmpfs",
          "/tmp",
          "--seccomp",
          "3",
          "--",
          "true"};
}

// The explicit length is needed because the data holds zero bytes; without it the string would
// stop after the first byte.
std::string SandboxProbeFilter() {
  // struct sock_filter { u16 code; u8 jt; u8 jf; u32 k; } = { BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW }
  return std::string("\x06\x00\x00\x00\x00\x00\xff\x7f", 8);
}

SandboxVerdict JudgeSandboxProbe(const std::string& bwrap, const Result<platform::BoundedOutcome>& outcome,
                                 std::chrono::milliseconds timeout) {
  SandboxVerdict v;
  if (!outcome.ok()) {
    v.kind = SandboxVerdict::Kind::kRefused;
    v.detail = bwrap + " could not be started: " + outcome.message();
    return v;
  }
  const platform::BoundedOutcome& o = outcome.value();
  // Success is the verdict as constructed; `kind` is set only on a failure.
  if (o.exited && o.exit_status == 0) return v;
  // bubblewrap says why whenever it fails; with its status lost, silence is success.
  if (o.status_unknown && OneLine(o.error_output).empty()) return v;
  v.kind = SandboxVerdict::Kind::kRefused;
  std::string said = OneLine(o.error_output);
  std::string how;
  // The time limit is tested first, since a probe that was stopped may also carry an exit status
  // or a signal.
  if (o.timed_out) {
    // A timeout of 5000 ms reads "5 s", one of 1500 ms "1500 ms".
    how = "it did not finish within " +
          (timeout.count() % 1000 == 0 ? std::to_string(timeout.count() / 1000) + " s"
                                       : std::to_string(timeout.count()) + " ms") +
          " and was stopped";
  } else if (o.exited) {
    how = "it ended with status " + std::to_string(o.exit_status);
  } else if (o.status_unknown) {
    how = "its status is unknown";
  } else {
    how = "it was ended by signal " + std::to_string(o.signal);
  }
  // With "No permission" on standard error and status 1 this gives "No permission (it ended with
  // status 1)"; with no output, only "it ended with status 1".
  v.detail = said.empty() ? how : said + " (" + how + ")";
  return v;
}

SandboxVerdict CheckSandbox(const SandboxTools& tools, std::chrono::milliseconds timeout) {
  SandboxVerdict v;
  // Both tools are looked at before returning, so one message can name both. The proxy is only
  // looked for; the probe does not run it.
  for (const std::string& tool : {tools.bwrap, tools.dbus_proxy}) {
    if (!IsProgram(tool)) v.missing.push_back(tool);
  }
  if (!v.missing.empty()) {
    v.kind = SandboxVerdict::Kind::kToolsMissing;
    return v;
  }
  platform::BoundedCommand probe;
  probe.argv = SandboxProbeArguments(tools.bwrap);
  probe.data_at_fd3 = SandboxProbeFilter();
  probe.timeout = timeout;
  probe.error_output_limit = kSandboxProbeOutputBytes;
  return JudgeSandboxProbe(tools.bwrap, platform::RunBounded(probe), timeout);
}

std::string SandboxErrorText(const SandboxVerdict& v) {
  std::string text = "the web process sandbox cannot start: ";
  if (v.kind == SandboxVerdict::Kind::kToolsMissing) {
    return text + Joined(v.missing) + " not found (" + kInstallAdvice + ")";
  }
  return text + "bubblewrap was refused: " + v.detail + " (" + kNamespaceAdvice + ")";
}

// The content is markup, so paths and bubblewrap's own words are escaped here; the verdict itself
// keeps them raw.
MissingEngineDialog SandboxDialogTexts(const SandboxVerdict& v) {
  MissingEngineDialog d;
  d.title = "Error";
  if (v.kind == SandboxVerdict::Kind::kToolsMissing) {
    d.content = "The web view cannot start: the programs of its sandbox are not installed.\n\nMissing: " +
                markup::Escape(Joined(v.missing)) +
                "\n\nInstall the packages bubblewrap and xdg-dbus-proxy (for example: sudo apt install bubblewrap "
                "xdg-dbus-proxy), then start the program again.\n";
  } else {
    d.content = "The web view cannot start: this system refused to set up its sandbox.\n\nbubblewrap said: " +
                markup::Escape(v.detail) +
                "\n\nThe sandbox needs unprivileged user namespaces. Allow them (for example: sudo sysctl -w "
                "kernel.unprivileged_userns_clone=1 on Debian, kernel.apparmor_restrict_unprivileged_userns=0 on "
                "Ubuntu, or user.max_user_namespaces above 0), or ask your administrator to, then start the program "
                "again.\n";
  }
  return d;
}

}  // namespace orvane::engine::webkit
