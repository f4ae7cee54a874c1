/*
 * The constructor reads the current type, bytes and size into the object, and the setters and
 * Remove then change the registry directly. The destructor writes the saved bytes back under their
 * old type, or deletes the value when the constructor read none.
 */
#pragma once
// Sets the user's AppsUseLightTheme registry value for a test and puts back what
// was there (the value `wine reg add` would set).

#include <windows.h>

#include <cwchar>

#include <gtest/gtest.h>

namespace orvane::testing {

inline constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

class AppsThemeValue {
 public:
  AppsThemeValue() {
    had_ = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", RRF_RT_ANY, &type_, &old_, &size_) ==
           ERROR_SUCCESS;
  }
  ~AppsThemeValue() {
    if (had_) {
      ::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", type_, &old_, size_);
    } else {
      Remove();
    }
  }
  void SetDword(DWORD value) {
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
  }
  void SetText(const wchar_t* text) {
    // The size is in bytes and counts the terminator: the text "0" takes (1 + 1) * 2 = 4.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_SZ, text,
                                static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  void Remove() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme"); }

 private:
  bool had_ = false;
  DWORD type_ = 0;
  unsigned char old_[64] = {};
  // Goes into the read as the buffer's capacity and comes out as the byte count to restore.
  DWORD size_ = sizeof old_;
};

}  // namespace orvane::testing
