# The Debian package: `cmake --build build --target package` (or `make package`) leaves
# torvane_<version>_<arch>.deb in the build folder. It holds what the install rules
# install, under /usr; the libraries it needs come from dpkg-shlibdeps, the programs it
# calls at run time are listed here.
set(TORVANE_PACKAGE_MAINTAINER "Torvane developers <torvane@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Torvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop front end for an MLDonkey core")
set(CPACK_PACKAGE_DESCRIPTION
    "Torvane connects to the GUI port of an MLDonkey core and shows what the core\n"
    "reports in one window: servers, searches, downloads, uploads, friends, chats\n"
    "and the core's console. It takes ed2k:// and fha:// links from the browser.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open opens web addresses and the handbook; shlibdeps adds the Qt and C++ libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
include(CPack)
