# Build-time generated sources of the core: the asset table and the window icon.
add_executable(orvane_asset_gen ${CMAKE_SOURCE_DIR}/app/tools/asset_gen.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(orvane_asset_gen PRIVATE PkgConfig::BROTLI ZLIB::ZLIB)

file(GLOB_RECURSE frontend_files CONFIGURE_DEPENDS ${ORVANE_FRONTEND_DIST}/*)
set(asset_table ${ORVANE_GENERATED_DIR}/app/asset_table.cpp)
add_custom_command(
  OUTPUT ${asset_table}
  COMMAND orvane_asset_gen assets ${asset_table} ${ORVANE_FRONTEND_DIST} https://${ORVANE_WEBAPP_HOST}
  DEPENDS orvane_asset_gen ${frontend_files}
  COMMENT "Embedding the front-end folder ${ORVANE_FRONTEND_DIST}")

set(window_icon ${ORVANE_GENERATED_DIR}/app/window_icon.cpp)
add_custom_command(
  OUTPUT ${window_icon}
  COMMAND orvane_asset_gen icon ${window_icon} ${CMAKE_SOURCE_DIR}/assets/icons/32x32.png
  DEPENDS orvane_asset_gen ${CMAKE_SOURCE_DIR}/assets/icons/32x32.png
  COMMENT "Embedding the window icon")

target_sources(orvane_core PRIVATE ${asset_table} ${window_icon})

# The page scripts of the bridge, embedded as text constants (bridge/js/*.js).
set(bridge_js ${CMAKE_SOURCE_DIR}/bridge/js)
orvane_embed_text(orvane_core ${ORVANE_GENERATED_DIR}/bridge/page_scripts_js
  kMarkerJs ${bridge_js}/marker.js
  kSenderJs ${bridge_js}/sender.js
  kProcessIpcMessageJs ${bridge_js}/process_ipc_message.js
  kMetadataJs ${bridge_js}/metadata.js
  kBootstrapJs ${bridge_js}/bootstrap.js
  kPatternJs ${bridge_js}/pattern.js
  kPatternDispatchJs ${bridge_js}/pattern_dispatch.js
  kCoreJs ${bridge_js}/core.js
  kEventDeliveryJs ${bridge_js}/event_delivery.js)
target_sources(orvane_core PRIVATE ${ORVANE_GENERATED_DIR}/bridge/page_scripts_js.h)

# The page scripts of the built-in command families (host/js/*.js).
orvane_embed_text(orvane_core ${ORVANE_GENERATED_DIR}/host/family_scripts_js
  kPathPluginJs ${CMAKE_SOURCE_DIR}/host/js/path_plugin.js)
target_sources(orvane_core PRIVATE ${ORVANE_GENERATED_DIR}/host/family_scripts_js.h)
