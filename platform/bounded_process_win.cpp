#include "platform/bounded_process.h"

#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/command_line_win.h"
#include "platform/windows_error_win.h"

namespace orvane::platform {
namespace {

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void reset() {
    if (h_ != nullptr) ::CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

Error LastError() { return Error(WindowsErrorText(::GetLastError())); }

// A job that kills everything in it when its last handle closes: the program and
// whatever it starts go together, at the time bound or when we are done.
Status KillingJob(Handle& job) {
  *job.out() = ::CreateJobObjectW(nullptr, nullptr);
  if (job.get() == nullptr) return LastError();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    return LastError();
  }
  return Ok();
}

}  // namespace

Result<BoundedOutcome> RunBounded(const BoundedCommand& command) {
  if (command.argv.empty() || HoldsNul(command.argv)) return Error(WindowsErrorText(ERROR_INVALID_PARAMETER));
  // A Windows program has no descriptor 3 to find the bytes at.
  if (!command.data_at_fd3.empty()) return Error(WindowsErrorText(ERROR_NOT_SUPPORTED));

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle error_read;
  Handle error_write;
  if (!::CreatePipe(error_read.out(), error_write.out(), &inheritable, 0)) return LastError();
  ::SetHandleInformation(error_read.get(), HANDLE_FLAG_INHERIT, 0);
  Handle null_device(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inheritable, OPEN_EXISTING, 0, nullptr));
  if (null_device.get() == nullptr) return LastError();
  Handle job;
  ORVANE_RETURN_IF_ERROR(KillingJob(job));

  // Exactly these handles reach the program: standard input and output on NUL,
  // standard error into the pipe.
  HANDLE inherited[] = {null_device.get(), error_write.get()};
  SIZE_T list_size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return LastError();
  struct ListEnd {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~ListEnd() { ::DeleteProcThreadAttributeList(list); }
  } list_end{list};
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                   nullptr)) {
    return LastError();
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = null_device.get();
  startup.StartupInfo.hStdOutput = null_device.get();
  startup.StartupInfo.hStdError = error_write.get();
  startup.lpAttributeList = list;

  std::wstring line = CommandLineOf(command.argv);
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so nothing it starts escapes the job.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &startup.StartupInfo, &started)) {
    return LastError();
  }
  Handle process(started.hProcess);
  Handle thread(started.hThread);
  if (!::AssignProcessToJobObject(job.get(), process.get())) {
    Error failed = LastError();
    ::TerminateProcess(process.get(), 1);
    return failed;
  }
  ::ResumeThread(thread.get());
  thread.reset();
  error_write.reset();
  null_device.reset();

  // Standard error is read on a helper thread; it ends when the last writer is
  // gone (the whole job, at the latest when the job is killed below).
  BoundedOutcome outcome;
  std::string kept;
  std::thread reader([&] {
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(error_read.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
      const std::size_t room = command.error_output_limit - kept.size();
      kept.append(buffer, std::min<std::size_t>(n, room));
    }
  });
  const auto timeout = std::max<std::chrono::milliseconds::rep>(command.timeout.count(), 0);
  const DWORD wait = ::WaitForSingleObject(process.get(), static_cast<DWORD>(std::min<long long>(timeout, INFINITE - 1)));
  outcome.timed_out = wait != WAIT_OBJECT_0;
  // Whatever it started and left behind goes with it.
  ::TerminateJobObject(job.get(), 1);
  reader.join();
  outcome.error_output = std::move(kept);
  if (!outcome.timed_out) {
    DWORD code = 0;
    if (::GetExitCodeProcess(process.get(), &code)) {
      outcome.exited = true;
      outcome.exit_status = static_cast<int>(code);
    } else {
      outcome.status_unknown = true;
    }
  }
  return outcome;
}

}  // namespace orvane::platform
