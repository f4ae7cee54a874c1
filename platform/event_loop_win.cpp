#include "platform/event_loop_win.h"

#include <windows.h>
#include <objbase.h>

#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/windows_error_win.h"

namespace orvane::platform {
namespace {

constexpr wchar_t kWindowClass[] = L"OrvaneEventLoop";
// Posted to the loop's window: run the tasks waiting in the queue.
constexpr UINT kRunTasks = WM_APP + 1;

class Win32EventLoop final : public EventLoop {
 public:
  Win32EventLoop(HWND window, bool apartment) : window_(window), apartment_(apartment) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  ~Win32EventLoop() override {
    ::DestroyWindow(window_);
    if (apartment_) ::CoUninitialize();
  }

  void Run(std::function<void()> on_ready) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_front(std::move(on_ready));
    }
    ::PostMessageW(window_, kRunTasks, 0, 0);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    // Tasks still waiting will never run: drop them now, so whatever they hold
    // (a caller waiting for an answer) learns that the loop is gone.
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      dropped.swap(queue_);
    }
    dropped.clear();
  }

  void Quit() override {
    Post([] { ::PostQuitMessage(0); });
  }

  bool Post(std::function<void()> task) override {
    if (OnMainThread()) {
      {
        std::lock_guard lock(mutex_);
        if (ended_) return false;
      }
      task();  // on the main thread a posted task runs here and now
      return true;
    }
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    queue_.push_back(std::move(task));
    // One message stands for every task queued before it is handled.
    if (!signalled_) signalled_ = ::PostMessageW(window_, kRunTasks, 0, 0) != 0;
    return true;
  }

  bool OnMainThread() const override { return std::this_thread::get_id() == main_thread_; }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunTasks) {
      if (auto* loop = reinterpret_cast<Win32EventLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        loop->RunQueued();
      }
      return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

 private:
  // Runs the tasks queued so far, each outside the lock (a task may post more;
  // those come with the next message).
  void RunQueued() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(queue_);
      signalled_ = false;
    }
    for (auto& task : tasks) {
      if (task) task();
    }
  }

  const std::thread::id main_thread_ = std::this_thread::get_id();
  HWND window_;
  bool apartment_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;  // guarded by mutex_
  bool signalled_ = false;                   // a kRunTasks message is on its way; guarded by mutex_
  bool ended_ = false;                       // guarded by mutex_
};

}  // namespace

Result<std::unique_ptr<EventLoop>> CreateWin32EventLoop() {
  // The window thread is a single-threaded apartment (the web view engine and
  // the shell's COM objects expect one).
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool apartment = hr == S_OK || hr == S_FALSE;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Win32EventLoop::WindowProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  if (!::RegisterClassExW(&window_class) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    const DWORD error = ::GetLastError();
    if (apartment) ::CoUninitialize();
    return Error("failed to create the event loop: " + WindowsErrorText(error));
  }
  HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  window_class.hInstance, nullptr);
  if (window == nullptr) {
    const DWORD error = ::GetLastError();
    if (apartment) ::CoUninitialize();
    return Error("failed to create the event loop: " + WindowsErrorText(error));
  }
  return std::unique_ptr<EventLoop>(new Win32EventLoop(window, apartment));
}

}  // namespace orvane::platform
