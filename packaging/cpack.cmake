# cpack -G DEB: one binary package "stock" with both programs. Its Depends come from
# dpkg-shlibdeps, which reads the libraries the programs link; Qt's X11 platform plugin is
# loaded at run time, so no linked library names it and it is added by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${STOCK_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Stock maintainers")
set(CPACK_PACKAGE_CONTACT ${STOCK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list of stock items with Code 39 barcode labels")
set(CPACK_PACKAGE_DESCRIPTION
    "Stock keeps a list of stock items (serial number, material number,
technology, module, descriptions, notes, quantity and an active flag) in a
local SQLite file, and prints Code 39 barcode labels for them on 12 mm or
9 mm label tape. The list is sorted by one or several columns, filtered by
any text, exported to and imported from CSV files.
.
The package holds the desktop program and stock-cli, which lists, imports,
exports and makes labels from a shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${STOCK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

include(CPack)
