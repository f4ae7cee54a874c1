# orvane.exe: the Windows entry point (program/win/main.cpp) with its resources
# (the manifest that asks for common controls 6) on the floors, a windowed
# program without a console. The engine adapter's windows call the desktop
# window manager (the title bar's theme) and GDI (the screen's DPI).
enable_language(RC)
target_link_libraries(orvane_engine PUBLIC dwmapi gdi32)
add_executable(orvane WIN32 program/win/main.cpp assets/windows/orvane.rc $<TARGET_OBJECTS:orvane_assets>)
target_link_libraries(orvane PRIVATE orvane_program)
orvane_warnings(orvane)

# The shell plugin's opener on its own, for the end-to-end test of links under
# wine (tests/e2e-windows/test_shell_open.py): no web view can send the command.
add_executable(orvane_shell_open_probe tests/e2e-windows/shell_open_probe.cpp)
target_link_libraries(orvane_shell_open_probe PRIVATE orvane_shell)
orvane_warnings(orvane_shell_open_probe)

# End-to-end tests under wine: tests/e2e-windows/test_<name>.py -> e2e_windows.test_<name>,
# each driving the Windows programs of this build folder on an Xvfb display of
# its own (one at a time: they share the build folder's wine prefix).
file(GLOB e2e_windows_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e-windows/test_*.py)
find_program(ORVANE_HOST_PYTHON NAMES python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
foreach(test IN LISTS e2e_windows_tests)
  get_filename_component(name ${test} NAME_WE)
  add_test(NAME e2e_windows.${name} COMMAND ${ORVANE_HOST_PYTHON} ${test})
  set_tests_properties(e2e_windows.${name} PROPERTIES LABELS e2e-windows TIMEOUT 300 RUN_SERIAL TRUE
    ENVIRONMENT "ORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVANE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endforeach()
