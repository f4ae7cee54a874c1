# The Windows build (mingw-w64, cmake/mingw-w64-x86_64.cmake): the floors
# without GTK or WebKit, each floor's *_win.cpp files in place of its
# *_linux.cpp ones, and their unit-test programs, run under wine. No desktop
# library: the web view of Windows has no engine to build against here.

# Every test program runs under wine, one prefix per build folder.
set(ORVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run ${ORVANE_WINE_PREFIX})

# Test files that are Linux by nature, not built for Windows (paths under
# tests/), each with its reason.
set(ORVANE_TESTS_NOT_BUILT
  # Start Linux programs (the Python test servers, minisign, the generators) as
  # child processes; under wine the test driver starts them on the host side.
  testing/run_captured.cpp
  testing/server_process.cpp
  tools/permissions_test.cpp
  # Signs with the minisign program at run time (a Linux program), for the
  # network tests of the updater, which the Windows build tests end to end
  # (tests/e2e-windows/).
  testing/minisign_signer.cpp
  # POSIX child processes (posix_spawn, fork, waitpid) and the Linux child
  # watch; the Windows process files have their own tests (*_win_test.cpp).
  probes/child_watch_probe.cpp
  platform/child_watch_test.cpp
  platform/bounded_process_test.cpp
  platform/shell_execute_test.cpp
  # Opens addresses through recording xdg-open scripts on PATH; the Windows
  # opener (ShellExecuteExW) is tested end to end.
  platform/open_url_test.cpp
  updater/bundle_type_test.cpp
  # Runs its probe through the POSIX child-process helper and reads the
  # context thread's stack with pthread_getattr_np, which Linux alone has.
  app/run_test.cpp
  # The installer hand-off with shell scripts for installers, zombies read from
  # /proc and resource limits (setrlimit); on Windows the hand-off to real NSIS
  # and MSI installers is tested end to end (tests/e2e-windows/).
  updater/install_test.cpp
  updater/installer_files_test.cpp
  # The web process sandbox's programs (bubblewrap, xdg-dbus-proxy) are Linux's.
  engine/webkit/sandbox_check_test.cpp
)

# Test cases that are Linux by nature, left out of their program's run
# (ORVANE_TESTS_NOT_RUN_<program>: gtest names), each with its reason.
set(ORVANE_TESTS_NOT_RUN_orvane_families_tests
  # The Linux stand-in's folders: XDG variables and user-dirs.dirs, and Linux
  # paths shown to pages under drive Z:.
  KnownFoldersTest.EnvironmentAndDefaults
  KnownFoldersTest.FileUnderXdgConfigHomeOverridesEnvironment
  KnownFoldersTest.ResolveDirectoryOnThisMachine
  KnownFoldersTest.UserDirsFile
  PagePathTest.LinuxRootIsDriveZ
  # Removes the current folder while it is current, which Windows refuses.
  CurrentDirTest.InPageFormAndWhenRemoved)
set(ORVANE_TESTS_NOT_RUN_orvane_program_tests
  # Drops Linux paths on a window and expects them in the stand-in's page form
  # (under Z:); the Windows page paths have their own tests (platform).
  WindowEventsTest.EachEngineEventReachesTheWindowsListenersWithItsPayload)
# The permission file's POSIX mode (0600): on Windows the file is the user's
# alone by its access list (platform/user_only_win.h, tested in tests/platform/).
set(ORVANE_TESTS_NOT_RUN_orvane_updater_tests
  # A link and an executable bit kept from the archive: POSIX file modes, and
  # libarchive's Windows writer makes no link under wine (no CreateSymbolicLinkW
  # there); the update's installer needs neither.
  ZipInstallerTest.KeepsTheArchivesLinksAndModes)
set(ORVANE_TESTS_NOT_RUN_orvane_engine_tests PermissionStoreTest.AnswersSurviveReopeningInTheDocumentedForm)

include(cmake/windows-program.cmake)
add_subdirectory(tests)
