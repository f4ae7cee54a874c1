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
)

# Test cases that are Linux by nature, left out of their program's run
# (ORVANE_TESTS_NOT_RUN_<program>: gtest names), each with its reason.

include(cmake/windows-program.cmake)
add_subdirectory(tests)
