# orvane.exe: the Windows entry point (program/win/main.cpp) with its resources
# (the manifest that asks for common controls 6) on the floors, a windowed
# program without a console. The engine adapter's windows call the desktop
# window manager (the title bar's theme) and GDI (the screen's DPI).
enable_language(RC)
target_link_libraries(orvane_engine PUBLIC dwmapi gdi32)
add_executable(orvane WIN32 program/win/main.cpp assets/windows/orvane.rc $<TARGET_OBJECTS:orvane_assets>)
target_link_libraries(orvane PRIVATE orvane_program)
orvane_warnings(orvane)
