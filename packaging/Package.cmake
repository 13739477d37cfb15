# The Debian package of the installed program (scripts/package.sh): its dependencies are
# worked out from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornak)
set(CPACK_PACKAGE_VERSION ${VORNAK_VERSION})
set(CPACK_PACKAGE_VENDOR HELDOR)
set(CPACK_PACKAGE_CONTACT "HELDOR <heldor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder for the telemetry beacon of the satellite VORNAK")
set(CPACK_PACKAGE_DESCRIPTION "A decoder for radio amateurs that turns the telemetry beacon of the
small satellite VORNAK into readable, chartable, exportable records. It reads
KISS logs and SatNOGS CSV exports, receives live from a KISS TCP server,
keeps a daily capture log, charts any field and exports a CSV table, a
text report and a picture of its window. vornak-decode decodes without
a window, for stations without a screen.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries load at run time without linking it, which dpkg-shlibdeps cannot see:
# Qt's platform plugins (xcb for the window) and a font for its texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
# The certificate authorities HTTPS and mqtts:// trust unless told others.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
# /etc/vornak/station.ini is the user's to edit (a conffile), and the maintainer scripts
# make vornak-station.service known to systemd without enabling it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/deb/conffiles;${CMAKE_CURRENT_LIST_DIR}/deb/postinst;${CMAKE_CURRENT_LIST_DIR}/deb/prerm;${CMAKE_CURRENT_LIST_DIR}/deb/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
