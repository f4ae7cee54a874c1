include(GNUInstallDirs)
install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orvane_frame_channel LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane/web-extensions)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvane.png)
endforeach()

# The desktop entry names the installed program by its full path, so it is made
# when installing, from the prefix given then (`cmake --install build --prefix P`
# installs an entry that starts P/bin/orvane).
install(CODE "
  set(orvane_bindir \"${CMAKE_INSTALL_BINDIR}\")
  if(NOT IS_ABSOLUTE \"\${orvane_bindir}\")
    set(orvane_bindir \"\${CMAKE_INSTALL_PREFIX}/\${orvane_bindir}\")
  endif()
  set(ORVANE_INSTALLED_PROGRAM \"\${orvane_bindir}/orvane\")
  configure_file(\"${CMAKE_SOURCE_DIR}/assets/linux/orvane.desktop.in\" \"${CMAKE_BINARY_DIR}/install/orvane.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
       TYPE FILE FILES \"${CMAKE_BINARY_DIR}/install/orvane.desktop\")
")

# The AppStream description of the program (software centres read it). The
# release is this build's version; its date honours SOURCE_DATE_EPOCH.
string(TIMESTAMP ORVANE_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_SOURCE_DIR}/assets/linux/orvane.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${ORVANE_EFFECTIVE_IDENTIFIER}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${ORVANE_EFFECTIVE_IDENTIFIER}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
