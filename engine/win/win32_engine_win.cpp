/*
 * Creates top-level Win32 windows, tracks them by number and probes once, at construction, for a
 * web view engine. Two links tie windows to the adapter: the map leads from an id to its handle,
 * and the pointer in a window's user data leads WindowProc back to the adapter. When a window is
 * destroyed, WM_DESTROY runs Forget, which reports the event, drops the map entry and signals when
 * none is left. View operations share one fixed error.
 */
#include "engine/win/win32_engine_win.h"

#include <windows.h>
#include <dwmapi.h>
// windows.h names CreateWindow as a macro; here it is the adapter's method.
#undef CreateWindow

#include <map>
#include <utility>

#include "engine/win/missing_engine_dialog_win.h"
#include "engine/win/webview2_loader_win.h"
#include "platform/apps_theme_win.h"
#include "platform/windows_error_win.h"
#include "support/log.h"
#include "support/utf16_win.h"

namespace orvane::engine::win {
namespace {

constexpr wchar_t kWindowClass[] = L"OrvaneWindow";
// DWMWA_USE_IMMERSIVE_DARK_MODE (Windows 10 20H1 and later; older headers lack the name).
constexpr DWORD kDarkModeAttribute = 20;

// A single Error that converts to both Result and Status, whatever the calling method returns.
Error NoViews() { return Error(kNoViewsText); }

class Win32Engine final : public EngineAdapter {
 public:
  // The body reads hooks_, not the parameter, which has been moved from by then. A supplied
  // engine_version replaces the real loader probe, and just its success is kept.
  explicit Win32Engine(Win32EngineHooks hooks) : hooks_(std::move(hooks)) {
    // Why no engine was found is the loader's business; start-up says only
    // that none was (the dialog, then the fatal text).
    available_ = (hooks_.engine_version ? hooks_.engine_version() : AvailableEngineVersion()).ok();
  }

  ~Win32Engine() override {
    // DestroyWindow sends WM_DESTROY before it returns. Clearing the user data first makes
    // WindowProc find no adapter, so Forget neither erases from the map during this loop nor calls
    // the hooks on an adapter being torn down.
    for (auto& [id, window] : windows_) {
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      ::DestroyWindow(window);
    }
  }

  // Making windows and views.
  bool EngineAvailable() override { return available_; }

  void ShowMissingEngineDialog(const MissingEngineDialog& dialog) override {
    if (!ShowMissingEngineTaskDialog(dialog)) log::Error("cannot show the dialog: " + dialog.title);
  }

  // Registers the class, turns the requested inner size into an outer one, creates the window
  // hidden, records it, and shows it last if asked. A failure up to creation returns the system's
  // error text and leaves the map unchanged.
  Result<WindowId> CreateWindow(const WindowParams& p) override {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Win32Engine::WindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kWindowClass;
    // Registration is tried for every window; from the second one on it fails with
    // ERROR_CLASS_ALREADY_EXISTS, which means the class is ready to use.
    if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return Error(platform::WindowsErrorText(::GetLastError()));
    }
    // WS_POPUP contains none of the three bits cleared below, so those options change just
    // decorated windows.
    DWORD style = p.decorations ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    if (!p.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
    if (!p.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
    if (!p.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
    const DWORD ex_style = (p.always_on_top ? WS_EX_TOPMOST : 0) | (p.skip_taskbar ? WS_EX_TOOLWINDOW : 0);
    // The inner size in logical pixels, scaled to the system's DPI.
    const double scale = ::GetDeviceCaps(ScreenDc().get(), LOGPIXELSX) / 96.0;
    // At 120 DPI the scale is 1.25, so 800 x 600 logical pixels become a client area of 1000 x
    // 750; fractions are cut off. AdjustWindowRectEx then grows the rectangle by the frame that
    // these styles need.
    RECT frame{0, 0, static_cast<LONG>(p.width * scale), static_cast<LONG>(p.height * scale)};
    ::AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    // The frame pushes left and top below zero, so the outer size is the difference of the edges,
    // not right and bottom alone.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    // Centres on the whole primary screen, taskbar area included: an outer width of 1000 on a 1920
    // pixel screen gives x = 460.
    if (p.center) {
      x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    HWND window = ::CreateWindowExW(ex_style, kWindowClass, utf16::FromUtf8(p.title).c_str(), style, x, y, width,
                                    height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return Error(platform::WindowsErrorText(::GetLastError()));
    const WindowId id = next_id_++;
    // The entry is stored before the user data is set, so once WM_DESTROY can reach Forget, the
    // window is there to be found. Messages sent during creation find a null pointer and get
    // default handling.
    windows_[id] = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (p.visible) ::ShowWindow(window, p.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    return id;
  }

  Result<ContextId> CreateContext(const ContextOptions&) override { return NoViews(); }
  Result<ViewId> CreateView(WindowId, ContextId, const ViewOptions&, const WebViewHandlers&) override {
    return NoViews();
  }
  Status SetPreferredColorScheme(ViewId, config::Theme) override { return NoViews(); }
  Status ApplySetting(ViewId, Setting, bool, const std::string&) override { return NoViews(); }
  Status ConnectHandler(ViewId, Handler) override { return NoViews(); }
  Status AddDocumentStartScript(ViewId, const std::string&, bool) override { return NoViews(); }
  Status Navigate(ViewId, const std::string&) override { return NoViews(); }
  Status LoadHtml(ViewId, const std::string&) override { return NoViews(); }
  Status EvaluateScript(ViewId, const std::string&) override { return NoViews(); }

  // Serving schemes: the origin pages would see (WebView2 serves a custom
  // scheme under <scheme>.localhost over http or https).
  Status RegisterScheme(ContextId, const CustomScheme&) override { return NoViews(); }
  std::string SchemeOrigin(const std::string& scheme, bool https) const override {
    return std::string(https ? "https" : "http") + "://" + scheme + ".localhost";
  }

  // Controlling windows: the theme of the title bar follows the window's own
  // theme, else the user's AppsUseLightTheme choice.
  void SetWindowEventHook(WindowEventHook hook) override { hook_ = std::move(hook); }

  // An unreadable setting stays nullopt, so callers can tell "unknown" from "light".
  std::optional<config::Theme> SystemTheme() override {
    const std::optional<bool> light = platform::AppsUseLightTheme();
    if (!light) return std::nullopt;
    return *light ? config::Theme::kLight : config::Theme::kDark;
  }

  // An unknown id is ignored here, as there is no status to return; ClearWindowTheme reports it.
  void SetWindowTheme(WindowId id, config::Theme theme) override {
    if (auto w = windows_.find(id); w != windows_.end()) DarkTitleBar(w->second, theme == config::Theme::kDark);
  }

  Status ClearWindowTheme(WindowId id) override {
    auto w = windows_.find(id);
    if (w == windows_.end()) return Error("unknown window");
    // An unknown system theme compares unequal to kDark, so the title bar turns light.
    DarkTitleBar(w->second, SystemTheme() == config::Theme::kDark);
    return Ok();
  }

  Result<WindowFacts> QueryWindow(WindowId) override { return NoViews(); }
  Result<std::pair<LogicalRect, double>> ViewBounds(ViewId) override { return NoViews(); }
  std::vector<MonitorFacts> Monitors() override { return {}; }
  std::optional<MonitorFacts> PrimaryMonitor() override { return std::nullopt; }
  std::optional<MonitorFacts> MonitorOfWindow(WindowId) override { return std::nullopt; }
  std::optional<PointerFacts> Pointer() override { return std::nullopt; }
  Status RunWindowAction(WindowId, WindowAction) override { return NoViews(); }
  Status SetWindowFlag(WindowId, WindowFlag, bool) override { return NoViews(); }
  Status SetWindowTitle(WindowId, const std::string&) override { return NoViews(); }
  Status SetWindowGeometry(WindowId, WindowGeometry, std::optional<LogicalRect>) override { return NoViews(); }
  bool HasView(ViewId) const override { return false; }
  Status SetBackground(ViewId, config::Rgba) override { return NoViews(); }
  void SetVisible(ViewId, bool) override {}
  void Focus(ViewId) override {}
  Status SetViewZoom(ViewId, double) override { return NoViews(); }
  Status CloseView(ViewId) override { return NoViews(); }
  Status PrintView(ViewId) override { return NoViews(); }
  Status ClearBrowsingData(ViewId) override { return NoViews(); }

 private:
  // A DC obtained for the null window must be released with the same null window. In CreateWindow
  // the temporary owner does this at the end of the statement that reads the DPI.
  struct ScreenDcDeleter {
    void operator()(HDC dc) const { ::ReleaseDC(nullptr, dc); }
  };
  static std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcDeleter> ScreenDc() {
    return std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcDeleter>(::GetDC(nullptr));
  }

  // The attribute is a four-byte BOOL, so a C++ bool must not be passed directly. The result is
  // ignored: where Windows does not know the attribute, the title bar keeps its look.
  static void DarkTitleBar(HWND window, bool dark) {
    const BOOL value = dark ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kDarkModeAttribute, &value, sizeof value);
  }

  // Closing by the user also ends here: default handling of WM_CLOSE destroys the window, which
  // sends WM_DESTROY.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
      if (auto* engine = reinterpret_cast<Win32Engine*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        engine->Forget(window);
      }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  // Searches by value because the message brings a handle while the map is keyed by id. A handle
  // that is not in the map does nothing.
  void Forget(HWND window) {
    for (auto w = windows_.begin(); w != windows_.end(); ++w) {
      if (w->second != window) continue;
      if (hook_) {
        WindowEvent event;
        event.kind = WindowEvent::Kind::kDestroyed;
        event.window = w->first;
        // Runs while the entry still exists, so the receiver can use the id; the answer has no
        // meaning for this kind.
        hook_(event);
      }
      // Erased before the emptiness test, so closing the last window counts as none left. The
      // iterator is invalid from here, hence the return below.
      windows_.erase(w);
      if (windows_.empty() && hooks_.last_window_closed) hooks_.last_window_closed();
      return;
    }
  }

  Win32EngineHooks hooks_;
  // Set once by the constructor; an engine installed later is not noticed by this adapter.
  bool available_ = false;
  WindowEventHook hook_;
  std::map<WindowId, HWND> windows_;  // main thread only
  // Counts up without reuse, so the id of a closed window cannot name a newer one. Starting at 1
  // leaves 0, the default in WindowEvent, unassigned.
  WindowId next_id_ = 1;
};

}  // namespace

std::unique_ptr<EngineAdapter> CreateWin32Engine(Win32EngineHooks hooks) {
  return std::make_unique<Win32Engine>(std::move(hooks));
}

}  // namespace orvane::engine::win
