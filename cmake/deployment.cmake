# Deployment settings: fixed at build time, never read at run time.
set(ORVANE_WEBAPP_HOST "app.orvane.test" CACHE STRING
    "Host name of the web application (https) that the main window shows")
set(ORVANE_IDENTIFIER "" CACHE STRING
    "Application identifier; empty derives it from ORVANE_WEBAPP_HOST")
set(ORVANE_UPDATER_PUBKEY "" CACHE STRING
    "Updater public key: base64 of the minisign public key file; empty uses the development key in tests/keys")
set(ORVANE_FRONTEND_DIST "${CMAKE_SOURCE_DIR}/assets/web" CACHE PATH
    "Folder embedded as the application's own origin")

find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(ORVANE_IDENTIFIER STREQUAL "")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/identifier.py ${ORVANE_WEBAPP_HOST}
    OUTPUT_VARIABLE ORVANE_EFFECTIVE_IDENTIFIER OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE identifier_status)
  if(NOT identifier_status EQUAL 0)
    message(FATAL_ERROR "cannot derive the application identifier from ${ORVANE_WEBAPP_HOST}")
  endif()
else()
  set(ORVANE_EFFECTIVE_IDENTIFIER "${ORVANE_IDENTIFIER}")
endif()

if(ORVANE_UPDATER_PUBKEY STREQUAL "")
  file(READ "${CMAKE_SOURCE_DIR}/tests/keys/dev.pub" dev_pub_text)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} -c "import base64,sys; print(base64.b64encode(open(sys.argv[1],'rb').read()).decode())"
            "${CMAKE_SOURCE_DIR}/tests/keys/dev.pub"
    OUTPUT_VARIABLE ORVANE_EFFECTIVE_PUBKEY OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(ORVANE_EFFECTIVE_PUBKEY "${ORVANE_UPDATER_PUBKEY}")
endif()

# The update protocol's facts of this build: its operating-system word and the
# installer format it is packaged as (the code of the package-kind marker, which
# the packaging step may still rewrite in the program file). The Windows build is
# a Windows program packaged by NSIS; the Linux stand-in answers as that build does.
set(ORVANE_UPDATER_OS "windows")
set(ORVANE_BUNDLE_KIND_CODE "NSS")

# The web view engine's download page, the link of the missing-engine dialog:
# WebView2's in the Windows build, WebKitGTK's in the Linux stand-in.
if(WIN32)
  set(ORVANE_ENGINE_DOWNLOAD_PAGE "https://developer.microsoft.com/microsoft-edge/webview2/")
else()
  set(ORVANE_ENGINE_DOWNLOAD_PAGE "https://webkitgtk.org/")
endif()

message(STATUS "Orvane web-app host: ${ORVANE_WEBAPP_HOST}; identifier: ${ORVANE_EFFECTIVE_IDENTIFIER}")

set(ORVANE_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_SOURCE_DIR}/config/deployment.h.in ${ORVANE_GENERATED_DIR}/config/deployment.h @ONLY)
