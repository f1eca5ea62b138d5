# Where `cmake --install` puts the game (GNUInstallDirs under any prefix) and the Debian package CPack builds from it.
set(PINDOL_APP_ID jp.quorbelstane.app.pindol)

if(TARGET pindol)
  install(TARGETS pindol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET pindol-relay)
  install(TARGETS pindol-relay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The shared library is the game itself; nothing links against it outside this package, so no
# headers or development symlinks go with it.
install(TARGETS libpindol LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The generated resource root, without the contact sheet (a picture for reviewing the art).
install(DIRECTORY ${PINDOL_RESOURCES}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pindol
        PATTERN contact_sheet.png EXCLUDE)
install(DIRECTORY ${PINDOL_RESOURCES}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES packaging/${PINDOL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${PINDOL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: pindol_VERSION_ARCH.deb. The library dependencies come from dpkg-shlibdeps; the
# fonts the game draws its text with are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pindol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "quorbelstane")
set(CPACK_PACKAGE_CONTACT "pindol developers <pindol@quorbelstane.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-screen fighting game, with a relay for online battles")
set(CPACK_PACKAGE_DESCRIPTION "Fight a stream of ever stronger rivals with a pad and two keys, build and level \
up ten fighters, dig in the mining mini-game and brawl with physics fighters, against the computer, a second \
player on the same computer, or online through pindol-relay.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
include(CPack)
