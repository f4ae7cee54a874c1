// Starting programs on Windows: the arguments a started program reads, the
// watch that learns when it ends, and the time bound that takes a hung helper
// and everything it started down with it. The started program is this test
// program itself, in a child role chosen by the environment (below).
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/bounded_process.h"
#include "platform/child_watch.h"
#include "platform/command_line_win.h"
#include "platform/executable_path.h"
#include "platform/shell_execute.h"
#include "support/utf16_win.h"
#include "support/windows_cmdline.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

constexpr wchar_t kRoleVariable[] = L"ORVANE_TEST_CHILD_ROLE";
constexpr wchar_t kRecordVariable[] = L"ORVANE_TEST_CHILD_RECORD";

std::wstring Variable(const wchar_t* name) {
  wchar_t buffer[1024] = {};
  const DWORD n = ::GetEnvironmentVariableW(name, buffer, 1024);
  return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

void WriteFileText(const std::wstring& path, const std::string& text) {
  std::ofstream(fs::path(path), std::ios::binary) << text;
}

// The child roles, run before main when the role variable is set:
//   record      writes its arguments (ProcessArguments), one per line, to the record file, exits 0
//   record-line writes its command line after the program name (UTF-8), exits 0
//   fail        writes "broken\n" to standard error and exits 3
//   hang        sleeps for a minute
//   hang-group  starts a `hang` child of its own, writes that child's number to
//               the record file, then sleeps for a minute
const bool kChildRole = [] {
  const std::wstring role = Variable(kRoleVariable);
  if (role.empty()) return false;
  const std::wstring record = Variable(kRecordVariable);
  if (role == L"record") {
    std::string lines;
    for (const std::string& argument : ProcessArguments()) lines += argument + "\n";
    WriteFileText(record, lines);
    ::ExitProcess(0);
  }
  if (role == L"record-line") {
    std::wstring_view line = ::GetCommandLineW();
    const std::size_t program_end = line.starts_with(L'"') ? line.find(L'"', 1) + 1 : line.find(L' ');
    line.remove_prefix(std::min(program_end, line.size()));
    while (line.starts_with(L' ')) line.remove_prefix(1);
    WriteFileText(record, utf16::ToUtf8(line));
    ::ExitProcess(0);
  }
  if (role == L"fail") {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), "broken\n", 7, &written, nullptr);
    ::ExitProcess(3);
  }
  if (role == L"hang-group") {
    ::SetEnvironmentVariableW(kRoleVariable, L"hang");
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (::CreateProcessW(self, self, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
      WriteFileText(record, std::to_string(child.dwProcessId));
    }
  }
  ::Sleep(60000);
  ::ExitProcess(0);
}();

class Child {
 public:
  Child(const wchar_t* role, const fs::path& record) {
    ::SetEnvironmentVariableW(kRoleVariable, role);
    ::SetEnvironmentVariableW(kRecordVariable, record.wstring().c_str());
  }
  ~Child() {
    ::SetEnvironmentVariableW(kRoleVariable, nullptr);
    ::SetEnvironmentVariableW(kRecordVariable, nullptr);
  }
};

std::string Self() { return ExecutablePath().value(); }

fs::path Scratch(const std::string& name) {
  fs::path dir = fs::temp_directory_path() /
                 fs::path(utf16::FromUtf8("orvane-procesos-" + std::to_string(::GetCurrentProcessId())));
  fs::create_directories(dir);
  fs::path file = dir / fs::path(utf16::FromUtf8(name));
  fs::remove(file);
  return file;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

Args ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  Args lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Running(DWORD pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (h == nullptr) return false;
  const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
}

// The threads of this process, counted by the system.
int ThreadsOfThisProcess() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++count;
  }
  ::CloseHandle(snapshot);
  return count;
}

struct ParametersCase {
  const char* parameters;
  Args expected;
};

// The installer gets the parameter text as its command line, unchanged, and
// reads its arguments from it by the Windows rules (the C runtime's reading,
// which windows_cmdline follows; CommandLineToArgvW differs on a doubled quote
// inside quotes, so the text itself is compared).
TEST(ShellExecuteWinTest, TheInstallerGetsTheParameterTextUnchanged) {
  const ParametersCase cases[] = {
      {"", {}},
      {"/P /R /UPDATE /ARGS --tab", {"/P", "/R", "/UPDATE", "/ARGS", "--tab"}},
      {R"("two words" C:\dir\ "q\"uote" "")", {"two words", R"(C:\dir\)", R"(q"uote)", ""}},
      {R"(/i C:\Temp\x.msi /passive LAUNCHAPPARGS="--tab ""two words""")",
       {"/i", R"(C:\Temp\x.msi)", "/passive", R"(LAUNCHAPPARGS=--tab "two words")"}},
      {"pequeño ünïcode 東京", {"pequeño", "ünïcode", "東京"}},
      // No command interpreter: its characters are plain text.
      {R"(a&b %PATH% ^x | > z)", {"a&b", "%PATH%", "^x", "|", ">", "z"}},
  };
  for (const ParametersCase& c : cases) {
    const fs::path record = Scratch("argv-ñ");
    Child child(L"record-line", record);
    ASSERT_TRUE(ShellExecuteOpen(Self(), c.parameters).ok()) << c.parameters;
    // The child writes the whole record in one go, then ends.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(record); })) << c.parameters;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ifstream in(record, std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(line, c.parameters);
    EXPECT_EQ(windows_cmdline::SplitArguments(line), c.expected) << c.parameters;
  }
}

TEST(ShellExecuteWinTest, AMissingInstallerIsAnErrorWithWindowsText) {
  auto started = ShellExecuteOpen((Scratch("gone") / "setup.exe").string(), "/S");
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.message().find("(os error "), std::string::npos) << started.message();
}

TEST(SpawnDetachedWinTest, PassesEveryArgumentExactlyAndTheWatchLearnsOfTheEnd) {
  const fs::path record = Scratch("spawned");
  Child child(L"record", record);
  const Args args = {Self(), "two words", "", R"(trailing\)", R"(q"uote)", "tab\there", "ñ東"};
  std::atomic<bool> ended{false};
  ASSERT_EQ(SpawnDetached(args, [&] { ended = true; }), 0);
  ASSERT_TRUE(WaitFor([&] { return ended.load(); }));
  EXPECT_EQ(ReadLines(record), Args(args.begin() + 1, args.end()));
  EXPECT_TRUE(WaitFor([] { return WatchedChildren() == 0; }));
}

TEST(SpawnDetachedWinTest, RefusesWhatItCannotStartWithoutCallingBack) {
  bool called = false;
  EXPECT_EQ(SpawnDetached({(Scratch("gone") / "nothing.exe").string()}, [&] { called = true; }), ENOENT);
  EXPECT_EQ(SpawnDetached({Self(), std::string("a\0b", 3)}, [&] { called = true; }), EINVAL);
  EXPECT_EQ(SpawnDetached({}, [&] { called = true; }), EINVAL);
  EXPECT_FALSE(called);
}

TEST(ChildWatchWinTest, WatchesMoreChildrenThanOneWaitCovers) {
  // 80 children: more than the 63 one wait takes; every end is still seen.
  constexpr int kChildren = 80;
  const fs::path record = Scratch("many");
  Child child(L"record", record);
  std::atomic<int> ended{0};
  // The watch's thread exists from the first child on (earlier tests started it).
  ASSERT_EQ(SpawnDetached({Self()}, [&] { ++ended; }), 0);
  const int threads = ThreadsOfThisProcess();
  int most_threads = threads;
  for (int i = 1; i < kChildren; ++i) {
    ASSERT_EQ(SpawnDetached({Self()}, [&] { ++ended; }), 0);
    most_threads = std::max(most_threads, ThreadsOfThisProcess());
  }
  EXPECT_TRUE(WaitFor([&] { return ended.load() == kChildren; }, std::chrono::seconds(60))) << ended.load();
  EXPECT_EQ(WatchedChildren(), 0u);
  // However many children, they cost no thread beyond the watch's one.
  EXPECT_EQ(most_threads, threads) << "threads while " << kChildren << " children were watched";
}

TEST(BoundedProcessWinTest, ReportsTheExitStatusAndKeepsStandardErrorWithinItsLimit) {
  Child child(L"fail", Scratch("unused"));
  BoundedCommand command{{Self()}, "", std::chrono::seconds(20), 4};
  auto outcome = RunBounded(command);
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_TRUE(outcome->exited);
  EXPECT_EQ(outcome->exit_status, 3);
  EXPECT_FALSE(outcome->timed_out);
  EXPECT_EQ(outcome->error_output, "brok");
}

TEST(BoundedProcessWinTest, AtTheTimeBoundTheHelperAndWhatItStartedAreKilled) {
  const fs::path record = Scratch("grandchild");
  Child child(L"hang-group", record);
  const auto start = std::chrono::steady_clock::now();
  auto outcome = RunBounded(BoundedCommand{{Self()}, "", std::chrono::milliseconds(1500), 64});
  ASSERT_TRUE(outcome.ok()) << outcome.message();
  EXPECT_TRUE(outcome->timed_out);
  EXPECT_FALSE(outcome->exited);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ASSERT_TRUE(fs::exists(record));
  const DWORD grandchild = static_cast<DWORD>(std::stoul(ReadLines(record).at(0)));
  EXPECT_TRUE(WaitFor([&] { return !Running(grandchild); }));
}

TEST(BoundedProcessWinTest, RefusesWhatWindowsCannotHandOver) {
  auto missing = RunBounded(BoundedCommand{{(Scratch("gone") / "helper.exe").string()}, "", std::chrono::seconds(5), 0});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("(os error 2)"), std::string::npos) << missing.message();
  // No descriptor 3 on Windows: bytes meant for it are refused, not dropped.
  EXPECT_FALSE(RunBounded(BoundedCommand{{Self()}, "filter", std::chrono::seconds(5), 0}).ok());
}

}  // namespace
}  // namespace orvane::platform
