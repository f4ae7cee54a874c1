include(GNUInstallDirs)
install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orvane_frame_channel LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane/web-extensions)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvane.png)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/assets/linux/orvane.desktop.in ${CMAKE_BINARY_DIR}/orvane.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
