# Build-time generated sources: asset tables, the window icon, the permission data
# and the page scripts.
# A cross build runs the host's asset generator (ORVANE_ASSET_GEN, a file that
# cmake/windows.cmake builds with the host compiler).
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(orvane_asset_gen ${CMAKE_SOURCE_DIR}/tools/asset_gen.cpp)
  find_package(ZLIB REQUIRED)
  target_link_libraries(orvane_asset_gen PRIVATE PkgConfig::BROTLI ZLIB::ZLIB)
  set(ORVANE_ASSET_GEN orvane_asset_gen)
endif()

# An asset table: the files of a front-end folder, embedded as an object library
# whose objects go straight into a program (the core refers to the table but does
# not carry one, so each program chooses the folder it embeds).
function(orvane_asset_objects target dist)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dist}/*)
  set(out ${ORVANE_GENERATED_DIR}/app/${target}_table.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${ORVANE_ASSET_GEN} assets ${out} ${dist} https://${ORVANE_WEBAPP_HOST}
    DEPENDS ${ORVANE_ASSET_GEN} ${files}
    COMMENT "Embedding the front-end folder ${dist}")
  add_library(${target} OBJECT ${out})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${ORVANE_GENERATED_DIR})
endfunction()

orvane_asset_objects(orvane_assets ${ORVANE_FRONTEND_DIST})

set(window_icon ${ORVANE_GENERATED_DIR}/app/window_icon.cpp)
add_custom_command(
  OUTPUT ${window_icon}
  COMMAND ${ORVANE_ASSET_GEN} icon ${window_icon} ${CMAKE_SOURCE_DIR}/assets/icons/32x32.png
  DEPENDS ${ORVANE_ASSET_GEN} ${CMAKE_SOURCE_DIR}/assets/icons/32x32.png
  COMMENT "Embedding the window icon")

target_sources(orvane_host PRIVATE ${window_icon})

# The permission data, resolved at build time into the catalog and the resolved
# table. Inconsistent data stops the build with the generator's message.
file(GLOB permission_manifests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/permissions/manifests/*.json)
set(resolved_permissions ${ORVANE_GENERATED_DIR}/app/resolved_permissions.cpp)
set(resolved_permissions_json ${ORVANE_GENERATED_DIR}/app/resolved_permissions.json)
add_custom_command(
  OUTPUT ${resolved_permissions} ${resolved_permissions_json}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/permissions.py
          ${CMAKE_SOURCE_DIR}/app/permissions ${resolved_permissions}
          --webapp-host ${ORVANE_WEBAPP_HOST} --json ${resolved_permissions_json}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/permissions.py ${permission_manifests}
          ${CMAKE_SOURCE_DIR}/app/permissions/capabilities.json
  COMMENT "Resolving the permission data")
target_sources(orvane_app PRIVATE ${resolved_permissions})

# The command tables of the program's modules against the manifests: a manifest
# naming a command its module does not have, or a module command no manifest
# names, stops the build (tools/command_check.py). The listing reads the tables
# from the program floor, above the permission data, so it is a check of its
# own rather than a step of the generator. A cross build cannot run the listing
# on the build machine; the native build checks the same tables and manifests.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(orvane_command_listing ${CMAKE_SOURCE_DIR}/program/tools/command_listing.cpp $<TARGET_OBJECTS:orvane_assets>)
  target_link_libraries(orvane_command_listing PRIVATE orvane_program)
  orvane_warnings(orvane_command_listing)
  set(command_listing ${ORVANE_GENERATED_DIR}/program/command_listing.json)
  set(command_check_stamp ${ORVANE_GENERATED_DIR}/program/command_check.stamp)
  add_custom_command(
    OUTPUT ${command_check_stamp}
    BYPRODUCTS ${command_listing}
    COMMAND orvane_command_listing ${command_listing}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/command_check.py
            ${CMAKE_SOURCE_DIR}/app/permissions/manifests ${command_listing} --stamp ${command_check_stamp}
    DEPENDS orvane_command_listing ${CMAKE_SOURCE_DIR}/tools/command_check.py ${permission_manifests}
    COMMENT "Comparing the command tables with the permission manifests")
  add_custom_target(orvane_command_check ALL DEPENDS ${command_check_stamp})
endif()

# The page scripts of the bridge, embedded as text constants (bridge/js/*.js).
set(bridge_js ${CMAKE_SOURCE_DIR}/bridge/js)
orvane_embed_text(orvane_bridge ${ORVANE_GENERATED_DIR}/bridge/page_scripts_js
  kMarkerJs ${bridge_js}/marker.js
  kSenderJs ${bridge_js}/sender.js
  kProcessIpcMessageJs ${bridge_js}/process_ipc_message.js
  kMetadataJs ${bridge_js}/metadata.js
  kBootstrapJs ${bridge_js}/bootstrap.js
  kPatternJs ${bridge_js}/pattern.js
  kPatternDispatchJs ${bridge_js}/pattern_dispatch.js
  kCoreJs ${bridge_js}/core.js
  kEventDeliveryJs ${bridge_js}/event_delivery.js)
target_sources(orvane_bridge PRIVATE ${ORVANE_GENERATED_DIR}/bridge/page_scripts_js.h)

# The page scripts of the built-in command families (families/*/js/*.js).
orvane_embed_text(orvane_families ${ORVANE_GENERATED_DIR}/families/family_scripts_js
  kPathPluginJs ${CMAKE_SOURCE_DIR}/families/path/js/path_plugin.js
  kDragRegionJs ${CMAKE_SOURCE_DIR}/families/window/js/drag_region.js)
target_sources(orvane_families PRIVATE ${ORVANE_GENERATED_DIR}/families/family_scripts_js.h)

# The link plugin's page script (shell/js/*.js).
orvane_embed_text(orvane_shell ${ORVANE_GENERATED_DIR}/shell/link_scripts_js
  kLinkInterceptionJs ${CMAKE_SOURCE_DIR}/shell/js/link_interception.js)
target_sources(orvane_shell PRIVATE ${ORVANE_GENERATED_DIR}/shell/link_scripts_js.h)

# The global page API: its modules (bridge/js/api/*.js) bundled into the main
# script and the page modules of the link plugin and the updater, then embedded.
file(GLOB page_api_modules CONFIGURE_DEPENDS ${bridge_js}/api/*.js)
set(page_api_dir ${ORVANE_GENERATED_DIR}/bridge/page_api)
set(page_api_scripts ${page_api_dir}/page_api.js ${page_api_dir}/page_api_shell.js ${page_api_dir}/page_api_updater.js)
add_custom_command(
  OUTPUT ${page_api_scripts}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/bundle_page_api.py ${bridge_js}/api ${page_api_dir}
          --global app,core,dpi,event,image,menu,mocks,path,tray,webview,webviewWindow,window
          --member shell --member updater
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/bundle_page_api.py ${page_api_modules}
  COMMENT "Bundling the global page API")
orvane_embed_text(orvane_bridge ${ORVANE_GENERATED_DIR}/bridge/page_api_js
  kPageApiJs ${page_api_dir}/page_api.js
  kPageApiShellJs ${page_api_dir}/page_api_shell.js
  kPageApiUpdaterJs ${page_api_dir}/page_api_updater.js)
target_sources(orvane_bridge PRIVATE ${ORVANE_GENERATED_DIR}/bridge/page_api_js.h)

# The event family's scripts: the listener registration the host evaluates on
# `listen`, and the page script with `unregisterListener` (bridge/js/event_*.js).
orvane_embed_text(orvane_bridge ${ORVANE_GENERATED_DIR}/bridge/event_scripts_js
  kEventListenJs ${CMAKE_SOURCE_DIR}/bridge/js/event_listen.js
  kEventPluginJs ${CMAKE_SOURCE_DIR}/bridge/js/event_plugin.js)
target_sources(orvane_bridge PRIVATE ${ORVANE_GENERATED_DIR}/bridge/event_scripts_js.h)

# The pages a web view shows when its page cannot be shown (engine/policy/pages/*.html).
orvane_embed_text(orvane_engine ${ORVANE_GENERATED_DIR}/engine/policy/recovery_pages_html
  kOfflinePageHtml ${CMAKE_SOURCE_DIR}/engine/policy/pages/offline.html
  kCrashPageHtml ${CMAKE_SOURCE_DIR}/engine/policy/pages/crash.html)
target_sources(orvane_engine PRIVATE ${ORVANE_GENERATED_DIR}/engine/policy/recovery_pages_html.h)
