# Installation in the freedesktop layout (cmake --install) and the Debian package (cpack).
#   bin/kivoro
#   share/applications/<id>.desktop
#   share/icons/hicolor/<size>/apps/<id>.png
#   share/metainfo/<id>.metainfo.xml
# The package adds its documents and share/kivoro/bundle-type, which tells the app that the
# package manager updates it.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_id ${KIVORO_IDENTIFIER})
set(_out ${PROJECT_BINARY_DIR}/bundle)
set(KIVORO_MAINTAINER "Kivoro developers <developers@kivoro.app>")
# SOURCE_DATE_EPOCH, when set, makes the dates those of the release.
string(TIMESTAMP KIVORO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KIVORO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

configure_file(${CMAKE_CURRENT_LIST_DIR}/desktop-entry.in ${_out}/${_id}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in ${_out}/${_id}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in ${_out}/changelog @ONLY)

# A test build lets the app be pointed at loopback services: it is never installed.
if(KIVORO_TEST_OVERRIDES)
  install(CODE "message(FATAL_ERROR \"a build with KIVORO_TEST_OVERRIDES=ON is not installed\")")
endif()

install(TARGETS kivoro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_out}/${_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/${_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_icon "32x32=32x32.png" "128x128=128x128.png" "256x256=128x128@2x.png")
  string(REPLACE "=" ";" _icon ${_icon})
  list(GET _icon 0 _size)
  list(GET _icon 1 _file)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${_file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}/apps RENAME ${_id}.png)
endforeach()

# Only in the package.
set(_changelog_gz ${_out}/changelog.gz)
add_custom_command(OUTPUT ${_changelog_gz}
                   COMMAND sh -c "gzip -9nc '${_out}/changelog' > '${_changelog_gz}'"
                   DEPENDS ${_out}/changelog VERBATIM)
add_custom_target(kivoro_package_files ALL DEPENDS ${_changelog_gz})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/package/copyright ${_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivoro COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/package/bundle-type
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kivoro COMPONENT package EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivoro)
set(CPACK_PACKAGE_VERSION ${KIVORO_VERSION})
set(CPACK_PACKAGE_VENDOR "Kivoro developers")
set(CPACK_PACKAGE_CONTACT ${KIVORO_MAINTAINER})
# Debian's summary may not start with the package's name.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated desktop companion that chats with you")
set(CPACK_PACKAGE_DESCRIPTION
    "${KIVORO_DESCRIPTION}: a small animated pet in a transparent window that\n\
stays on top of the others. You write to it or talk to it (Alt+Space); it\n\
answers in English or Indonesian and lives by its own needs. Its memory stays\n\
in a local database.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The install rules of every build, and the package's own files beside them.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};kivoro;ALL;/" "${PROJECT_BINARY_DIR};kivoro;package;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries (and the web engine's helper process they bring): the emoji font the
# page draws with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji")
# Opening pages and folders, music control, the Secret Service for the cloud sign-in, Wayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, playerctl, gnome-keyring | keepassxc | kwalletmanager, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wl-clipboard | xclip | xsel")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
