# The Debian package of the installed player (scripts/package runs cpack with this). The shared
# libraries' packages come from dpkg-shlibdeps; what the player loads at run time without linking
# it (the Qt platform plug-ins, GStreamer's elements, the fonts that stand in for the Windows ones,
# the MIDI sound font) is listed by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qlxplayer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillanex Player for Linux")
set(CPACK_PACKAGE_CONTACT "Quillanex Player for Linux developers <qlxplayer@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player for Quillanex multimedia projects and stand-alone files")
set(CPACK_PACKAGE_DESCRIPTION
    "Plays the projects of the Quillanex multimedia authoring tool (.qxd) and the stand-alone files made from them, in a window or headless; qxd builds, dumps, checks and packs projects.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install step sees the staging folder as DESTDIR, so it leaves the desktop's databases to
# the package triggers of shared-mime-info and desktop-file-utils.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
include(CPack)
