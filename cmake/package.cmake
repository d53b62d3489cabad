# The Debian package (`make package`): the program, the whole assets folder with the synthesised sounds,
# a desktop entry and an icon, laid out as Debian lays out games.
install(TARGETS mendery RUNTIME DESTINATION ${MENDERY_INSTALL_BINDIR})
# Wholesale, so levels added under assets/ ship without touching this file.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/assets/ DESTINATION ${MENDERY_INSTALL_DATADIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/sounds DESTINATION ${MENDERY_INSTALL_DATADIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/mendery)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mendery)
set(CPACK_PACKAGE_VENDOR "Mendery")
set(CPACK_PACKAGE_CONTACT "Mendery developers <mendery@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D repair game: open up broken gadgets and fix them by hand")
set(CPACK_PACKAGE_DESCRIPTION "Each level is one broken gadget - a phone, a laptop, a television, a watch, a camera,
a console, headphones, a calculator, an oven - and a fixed script of hands-on steps: unscrew, tap covers
off, drop broken parts into the tray, rub away dust and grime, fit new parts and screws.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links come from dpkg-shlibdeps; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
