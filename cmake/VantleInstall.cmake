# What `cmake --install` and `cpack -G DEB` put where. Only the program, its sync module and its
# desktop files are installed: libraries, tests, the Designer plugin and the demo stay in the
# build folder.

# The icon theme's files, drawn at build time from the picture the program shows.
add_executable(vantle-iconexport ${PROJECT_SOURCE_DIR}/tools/iconexport.cpp)
target_link_libraries(vantle-iconexport PRIVATE vantle_app)
set(VANTLE_ICON_THEME ${CMAKE_BINARY_DIR}/icons/hicolor)
set(VANTLE_ICON_FILES ${VANTLE_ICON_THEME}/scalable/apps/qx-vantle.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND VANTLE_ICON_FILES ${VANTLE_ICON_THEME}/${size}x${size}/apps/qx-vantle.png)
endforeach()
add_custom_command(OUTPUT ${VANTLE_ICON_FILES}
  # A build step, not a test: a sanitizer build's leak report must not stop the build.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:vantle-iconexport> ${VANTLE_ICON_THEME}
  DEPENDS vantle-iconexport
  COMMENT "Drawing the icon theme's pictures")
add_custom_target(vantle-icons ALL DEPENDS ${VANTLE_ICON_FILES})

# Man pages go compressed, as Debian's policy asks; -n keeps the file the same from build to build.
find_program(VANTLE_GZIP gzip REQUIRED)
set(VANTLE_MAN_PAGE ${CMAKE_BINARY_DIR}/man/qx-vantle.1.gz)
add_custom_command(OUTPUT ${VANTLE_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${VANTLE_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/data/qx-vantle.1 > ${VANTLE_MAN_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/qx-vantle.1
  COMMENT "Compressing the man page")
add_custom_target(vantle-manpage ALL DEPENDS ${VANTLE_MAN_PAGE})

install(TARGETS qx-vantle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A private library, loaded by the program itself when sync is used (AppInfo::moduleDirectory).
install(TARGETS vantle_syncmodule LIBRARY DESTINATION ${VANTLE_MODULE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/help/Vantle.hlp DESTINATION ${VANTLE_SHARED_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/qx-vantle.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/org.qxvantle.QxVantle.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VANTLE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where bash-completion loads it from when the command is first completed.
install(FILES ${PROJECT_SOURCE_DIR}/data/qx-vantle.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME qx-vantle)
install(DIRECTORY ${VANTLE_ICON_THEME} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The Debian package: qx-vantle_<version>_<arch>.deb, installing under /usr.
set(VANTLE_MAINTAINER "QX Vantle maintainers <maintainers@qxvantle.org>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qx-vantle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reminders for appointments from the notification area")
# The summary above becomes the Description's first line; this is the long text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "QX Vantle keeps reminders, each a time of day and a one-line message, for
one date or every week, month or year. It waits as an icon in the
notification area and shows a reminder's message above all other windows
when it falls due. Its main window shows a month calendar beside the
reminders of the selected day.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTLE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The keyring library reaches the Secret Service through libsecret, which it loads when first
# needed, so shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0")
# Qt picks its Wayland platform only when the plugin is installed. The alert's sound comes from
# libcanberra, loaded when first needed (so shlibdeps does not see it), and the sound theme.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libcanberra0, sound-theme-freedesktop")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
