# The Debian package: cpack -G DEB in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr
# (CPack installs under /usr either way).
set(CPACK_PACKAGE_NAME quellora)
set(CPACK_PACKAGE_VENDOR "Quellora")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop reminder program with lunar calendar")
set(CPACK_PACKAGE_DESCRIPTION
    "Quellora sits in the notification area, keeps reminders in a local SQLite database and\n"
    "checks once a second what falls due: a popup, a sound, a program, a web page, or a\n"
    "shutdown, log-off, restart, monitor-off or screen lock after a countdown. Reminders repeat\n"
    "daily, weekly, monthly, yearly or in loops, also by Chinese lunar date. It comes with a\n"
    "month calendar with lunar dates and solar terms, a desktop clock, a notebook, an address\n"
    "book, backup and restore, a password lock and three skins, and the command quellora-cli.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(QUELLORA_PACKAGE_MAINTAINER "Quellora developers <maintainers@quellora.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUELLORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries come from dpkg-shlibdeps. What it cannot see is named here: SDL2_mixer is
# opened with dlopen, MIDI sounds need the sound font, the windows need Qt's X11 platform plugin
# and a font with Chinese characters, the install script needs setcap, and QtKeychain opens
# libsecret with dlopen to reach the Secret Service, where the calendar account's password lives.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-mixer-2.0-0, timgm6mb-soundfont, qt6-qpa-plugins, fonts-noto-cjk, libcap2-bin, "
    "libsecret-1-0")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
# After installing, the program gets CAP_WAKE_ALARM, so that it may wake the computer for a
# reminder (each upgrade replaces the file and so runs it again).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, dbus-user-session, gnome-keyring | kwalletmanager, ca-certificates")

include(CPack)
