# The Debian package (`make package`): the program, the whole assets folder with the synthesised sounds,
# a desktop entry, icons, AppStream metainfo, a manual page, the changelog and the copyright file, laid out
# as Debian lays out games.
install(TARGETS mendery RUNTIME DESTINATION ${MENDERY_INSTALL_BINDIR})
# A stripped program also loses the compilers' version strings, as Debian's own stripping does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MENDERY_INSTALL_BINDIR}/mendery\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
# Wholesale, so levels added under assets/ ship without touching this file; the art folders' notes for
# whoever draws them stay in the source.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/assets/ DESTINATION ${MENDERY_INSTALL_DATADIR}
        PATTERN README.md EXCLUDE)
# The level folders likewise, without what is only built from (their code and tests).
if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/levels)
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/levels/ DESTINATION ${MENDERY_INSTALL_DATADIR}/levels
          PATTERN README.md EXCLUDE PATTERN *.cpp EXCLUDE PATTERN *.h EXCLUDE PATTERN tests EXCLUDE)
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/sounds DESTINATION ${MENDERY_INSTALL_DATADIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.metainfo.xml DESTINATION share/metainfo
        RENAME org.mendery.mendery.metainfo.xml)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/mendery)

# Made at build time, so they cannot drift from the program and the icon they come from.
set(made ${CMAKE_BINARY_DIR}/packaging)
find_program(MENDERY_HELP2MAN help2man)
find_program(MENDERY_RSVG_CONVERT rsvg-convert)
find_program(MENDERY_GZIP gzip)
find_program(MENDERY_PARSECHANGELOG dpkg-parsechangelog)
foreach(tool MENDERY_HELP2MAN MENDERY_RSVG_CONVERT MENDERY_GZIP MENDERY_PARSECHANGELOG)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: scripts/install-deps.sh installs what the package is made with")
  endif()
endforeach()

# The changelog's version is the package's: one number to change for a release.
execute_process(COMMAND ${MENDERY_PARSECHANGELOG} -l ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog -S Version
                OUTPUT_VARIABLE changelog_version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MENDERY_PARSECHANGELOG} -l ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog -S Timestamp
                OUTPUT_VARIABLE changelog_time OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog is at ${changelog_version}, the project at ${PROJECT_VERSION}: add a changelog entry")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)

# The manual page from the program's own --help; dated by the changelog so a rebuild gives the same bytes.
# help2man names the page after the program it runs, so it runs one called mendery that hands it the help.
file(GENERATE OUTPUT ${made}/help2man/mendery
  CONTENT "#!/bin/sh\nexec '${CMAKE_CURRENT_SOURCE_DIR}/packaging/help2man-input.sh' '$<TARGET_FILE:mendery>' \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_custom_command(OUTPUT ${made}/mendery.6.gz
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${changelog_time}
          ${MENDERY_HELP2MAN} --no-info --section=6 --manual=Games --source=Mendery
          --include=${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.h2m --output=${made}/mendery.6 ${made}/help2man/mendery
  COMMAND ${MENDERY_GZIP} -9nf ${made}/mendery.6
  DEPENDS mendery ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.h2m ${CMAKE_CURRENT_SOURCE_DIR}/packaging/help2man-input.sh
  COMMENT "Manual page from mendery --help"
  VERBATIM)
add_custom_command(OUTPUT ${made}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${made}
  COMMAND ${MENDERY_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > ${made}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)
set(package_files ${made}/mendery.6.gz ${made}/changelog.gz)
# PNG icons beside the scalable one, for the menus and docks that take no SVG.
foreach(size 48 128 256)
  set(png ${made}/icons/${size}x${size}/mendery.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${made}/icons/${size}x${size}
    COMMAND ${MENDERY_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
            ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.svg
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/mendery.svg
    VERBATIM)
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  list(APPEND package_files ${png})
endforeach()
add_custom_target(package_files ALL DEPENDS ${package_files})
install(FILES ${made}/mendery.6.gz DESTINATION share/man/man6)
# A native package (no Debian revision), so Debian's name for its changelog is changelog.gz.
install(FILES ${made}/changelog.gz DESTINATION share/doc/mendery)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mendery)
set(CPACK_PACKAGE_VERSION ${changelog_version})
set(CPACK_PACKAGE_VENDOR "Mendery")
set(CPACK_PACKAGE_CONTACT "Mendery developers <developers@mendery.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D repair game: open up broken gadgets and fix them by hand")
# Debian wants the long description in lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Each level is one broken gadget - a phone, a laptop, a television, a watch,
a camera, a console, headphones, a calculator, an oven - and a fixed script
of hands-on steps: unscrew, tap covers off, drop broken parts into the tray,
rub away dust and grime, fit new parts and screws.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links come from dpkg-shlibdeps; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Folders 0755 and files 0644 whatever the builder's umask, as Debian's policy asks.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
