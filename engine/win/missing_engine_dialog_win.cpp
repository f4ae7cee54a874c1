/*
 * Converts the dialog's texts to UTF-16 and runs a modal task dialog, so the caller is blocked
 * until it closes. Link clicks come back to OnDialogEvent while it is open.
 */
#include "engine/win/missing_engine_dialog_win.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "support/utf16_win.h"

namespace orvane::engine::win {
namespace {

HRESULT CALLBACK OnDialogEvent(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    // lparam is the link's href; the dialog stays open.
    ::ShellExecuteW(nullptr, L"open", reinterpret_cast<PCWSTR>(lparam), nullptr, nullptr, SW_SHOWNORMAL);
  }
  // For a button click S_OK lets the dialog close; S_FALSE would keep it open.
  return S_OK;
}

}  // namespace

bool ShowMissingEngineTaskDialog(const MissingEngineDialog& dialog) {
  // The config below stores bare pointers into these two strings, so they must outlive the
  // TaskDialogIndirect call.
  const std::wstring title = utf16::FromUtf8(dialog.title);
  const std::wstring content = utf16::FromUtf8(dialog.content);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = content.c_str();
  config.pfCallback = &OnDialogEvent;
  int button = 0;
  // The result tells whether the dialog was shown; the button pressed is ignored.
  return SUCCEEDED(::TaskDialogIndirect(&config, &button, nullptr, nullptr));
}

}  // namespace orvane::engine::win
