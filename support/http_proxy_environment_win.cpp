// The process environment as the proxy rules read it: Windows keeps it in UTF-16
// (GetEnvironmentStringsW), so each entry is turned into UTF-8 here. Entries whose
// name starts with '=' (the per-drive current folders) are no variables.
#include "support/http_proxy.h"

#include <windows.h>

#include <memory>

#include "support/utf16_win.h"

namespace orvane::http {
namespace {

struct EnvironmentBlockDeleter {
  void operator()(wchar_t* block) const { FreeEnvironmentStringsW(block); }
};

}  // namespace

Environment ProcessEnvironment() {
  Environment env;
  std::unique_ptr<wchar_t, EnvironmentBlockDeleter> block(GetEnvironmentStringsW());
  if (!block) return env;
  for (const wchar_t* entry = block.get(); *entry != L'\0';) {
    const std::wstring_view text(entry);
    entry += text.size() + 1;
    const size_t eq = text.find(L'=');
    if (eq == std::wstring_view::npos || eq == 0) continue;
    env.emplace(utf16::ToUtf8(text.substr(0, eq)), utf16::ToUtf8(text.substr(eq + 1)));
  }
  return env;
}

}  // namespace orvane::http
