# The libraries of the Windows build: static libraries in the dependency prefix
# that scripts/build-windows fills from Debian's source packages
# (ORVANE_WINDOWS_DEPS: include/, lib/), never the host's pkg-config. Each is an
# imported target with the compile definition its headers need for a static
# link (without it they declare every function as a DLL import).
if(NOT ORVANE_WINDOWS_DEPS OR NOT EXISTS "${ORVANE_WINDOWS_DEPS}/stamp")
  message(FATAL_ERROR "ORVANE_WINDOWS_DEPS must name a finished dependency prefix (scripts/build-windows builds one)")
endif()
set(ORVANE_WINDOWS_DEPS "${ORVANE_WINDOWS_DEPS}" CACHE PATH "The Windows dependency prefix")
find_package(Threads REQUIRED)

# orvane_windows_library(NAME LIBS file... [DEFINES def...] [LINKS lib...])
function(orvane_windows_library name)
  cmake_parse_arguments(L "" "" "LIBS;DEFINES;LINKS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(lib IN LISTS L_LIBS)
    set(path "${ORVANE_WINDOWS_DEPS}/lib/${lib}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "the Windows dependency prefix has no ${lib}")
    endif()
    list(APPEND files "${path}")
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ORVANE_WINDOWS_DEPS}/include"
    INTERFACE_LINK_LIBRARIES "${files};${L_LINKS}"
    INTERFACE_COMPILE_DEFINITIONS "${L_DEFINES}")
endfunction()

orvane_windows_library(orvane::sodium LIBS libsodium.a DEFINES SODIUM_STATIC)
orvane_windows_library(orvane::pcre2 LIBS libpcre2-8.a DEFINES PCRE2_STATIC)
orvane_windows_library(orvane::archive LIBS libarchive_static.a DEFINES LIBARCHIVE_STATIC
  LINKS /usr/x86_64-w64-mingw32/lib/libz.a)
orvane_windows_library(orvane::brotli LIBS libbrotlienc-static.a libbrotlidec-static.a libbrotlicommon-static.a)
# ICU's common library and the data it loads, cut to what the program uses.
orvane_windows_library(orvane::icu LIBS libsicuuc.a libsicudt.a DEFINES U_STATIC_IMPLEMENTATION)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED CONFIG)

# The Windows libraries the floors' *_win.cpp files call: WinHTTP (the HTTP
# client), the shell (folders, ShellExecute), COM, the registry, the random
# source, common controls (the task dialog), the title bar theme (DWM) and
# Winsock's address functions.
set(ORVANE_WINDOWS_SYSTEM_LIBRARIES winhttp shell32 ole32 uuid advapi32 bcrypt comctl32 user32 dwmapi ws2_32)

set(ORVANE_SUPPORT_LIBRARIES orvane::sodium orvane::brotli orvane::pcre2 orvane::archive orvane::icu
  nlohmann_json::nlohmann_json Threads::Threads ${ORVANE_WINDOWS_SYSTEM_LIBRARIES})

# The asset generator runs at build time, so it is built for the host, with the
# host's compiler and libraries (a program of its own: no floor).
find_program(ORVANE_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(ORVANE_ASSET_GEN ${CMAKE_BINARY_DIR}/host/orvane_asset_gen)
add_custom_command(
  OUTPUT ${ORVANE_ASSET_GEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${ORVANE_HOST_CXX} -std=c++20 -O2 ${CMAKE_SOURCE_DIR}/tools/asset_gen.cpp -o ${ORVANE_ASSET_GEN}
          -lbrotlienc -lbrotlidec -lz
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/asset_gen.cpp
  COMMENT "Building the asset generator for the host")
