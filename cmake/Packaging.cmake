# Installation in the Linux layout and the Debian package.
#   bin/ambrix, bin/ambrix-cli
#   share/ambrix/{data,template,project,help}   found by the program through ../share/ambrix/
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1
include(GNUInstallDirs)

# Installing and packaging take the program as built: neither `ninja install` nor CPack (whose
# "preinstall" step would otherwise build "all", tests included) compiles anything. Build first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS ambrix ambrix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(folder data template project)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder} DESTINATION ${CMAKE_INSTALL_DATADIR}/ambrix
    PATTERN .gitkeep EXCLUDE)
endforeach()
# The help as built: the written pages plus the generated ones.
install(DIRECTORY ${AMBRIX_BIN_DIR}/help DESTINATION ${CMAKE_INSTALL_DATADIR}/ambrix
  PATTERN .gitkeep EXCLUDE)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/ambrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${AMBRIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/ambrix.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${AMBRIX_ICON_SIZES})
  install(FILES ${AMBRIX_ICON_DIR}/${size}/ambrix.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/man/ambrix.1 ${CMAKE_SOURCE_DIR}/packaging/man/ambrix-cli.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package is made from what `cmake --install` lays out: the built binaries, stripped; nothing
# is compiled again. Its library dependencies are computed from the binaries (dpkg-shlibdeps);
# the icon theme and Perl are what the program uses at run time beside the libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ambrix)
set(CPACK_PACKAGE_VENDOR "Tolvane Software")
set(CPACK_PACKAGE_CONTACT "Tolvane Software <support@tolvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "development environment for Perl scripts and web pages")
set(CPACK_PACKAGE_DESCRIPTION "Ambrix edits, checks, runs and previews Perl scripts and the web \
pages that call them: an internal web server runs CGI scripts for the built-in preview, projects \
tie local folders to remote FTP accounts, and find in files, compare, printing and export are \
built in.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tolvane.example/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ambrix)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adwaita-icon-theme | breeze-icon-theme, perl")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, x-terminal-emulator")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
