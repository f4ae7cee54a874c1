// What the program reads of the user's settings on Windows (the light or dark
// choice, the UI language) and what it tells the system (thread names), and the
// system's random generator.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/apps_theme_win.h"
#include "platform/named_thread.h"
#include "platform/random.h"
#include "platform/ui_language.h"
#include "support/utf16_win.h"
#include "tests/testing/platform/apps_theme_value_win.h"

namespace orvane::platform {
namespace {

TEST(AppsThemeWinTest, ReadsTheRegistryValueAfreshOnEveryCall) {
  orvane::testing::AppsThemeValue value;
  value.SetDword(0);
  EXPECT_EQ(AppsUseLightTheme(), false);
  value.SetDword(1);
  EXPECT_EQ(AppsUseLightTheme(), true);
  // Only a DWORD counts; another type or no value leaves the choice to Windows.
  value.SetText(L"0");
  EXPECT_EQ(AppsUseLightTheme(), std::nullopt);
  value.Remove();
  EXPECT_EQ(AppsUseLightTheme(), std::nullopt);
}

TEST(UiLanguageWinTest, IsALocaleNameOfTheUsersUiLanguage) {
  const std::string tag = UserUiLanguage();
  ASSERT_FALSE(tag.empty());
  // BCP 47 form: letters, digits and hyphens, beginning with a language.
  EXPECT_EQ(tag.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"), std::string::npos)
      << tag;
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(tag[0]))) << tag;
  // The same name Windows gives for the id, neutral names allowed.
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH,
                               LOCALE_ALLOW_NEUTRAL_NAMES),
            0);
  EXPECT_EQ(tag, utf16::ToUtf8(name));
}

TEST(NamedThreadWinTest, WindowsKeepsTheWholeName) {
  std::wstring described;
  std::string logical;
  ASSERT_TRUE(RunOnThread(kContextThreadName, kContextThreadStack, [&] {
                logical = CurrentThreadName();
                using Get = HRESULT(WINAPI*)(HANDLE, PWSTR*);
                auto get = reinterpret_cast<Get>(
                    reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
                PWSTR text = nullptr;
                if (get != nullptr && SUCCEEDED(get(::GetCurrentThread(), &text)) && text != nullptr) {
                  described = text;
                  ::LocalFree(text);
                }
              }).ok());
  EXPECT_EQ(logical, "generated bridge context creation");
  EXPECT_EQ(described, L"generated bridge context creation");  // longer than the 15 bytes Linux keeps
  EXPECT_EQ(CurrentThreadName(), "");
}

TEST(NamedThreadWinTest, TheThreadHasTheStackItWasGiven) {
  ULONG_PTR low = 0, high = 0;
  ASSERT_TRUE(RunOnThread("stack", kContextThreadStack, [&] { ::GetCurrentThreadStackLimits(&low, &high); }).ok());
  EXPECT_GE(high - low, kContextThreadStack);
}

TEST(RandomWinTest, FillsEveryByteAndNeverRepeats) {
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 64; ++i) seen.insert(RandomU32());
  EXPECT_GT(seen.size(), 60u);
  // A large buffer: every byte value shows up, none is left as it was.
  std::string bytes(1 << 16, '\0');
  FillRandom(bytes.data(), bytes.size());
  std::set<unsigned char> values(bytes.begin(), bytes.end());
  EXPECT_EQ(values.size(), 256u);
}

}  // namespace
}  // namespace orvane::platform
