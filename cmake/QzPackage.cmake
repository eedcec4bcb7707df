# Installing qz and packing it for Debian.
#
# `cmake --install build --prefix P` puts the program in P/bin, its manual
# page in P/share/man/man1 and the example circuits in P/share/qz/examples.
# `cpack` in the build directory (or the `package` target) makes
# qz_<version>_<arch>.deb of the same files under /usr.  Its dependencies
# are left to dpkg-shlibdeps, which reads them off the libraries the
# program really links, so the package asks for nothing it does not use.
include(GNUInstallDirs)

install(TARGETS qz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/qz.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qz/examples
        FILES_MATCHING PATTERN "*.CKT")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small-signal circuit analyser for the terminal")
set(CPACK_PACKAGE_CONTACT "qz developers <qz@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description; CPack puts the summary above it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "qz computes how a linear circuit of resistors, inductors, capacitors,\n"
       "controlled sources, transmission lines and stubs passes a sinusoidal\n"
       "signal from one node to another over a range of frequencies, and plots\n"
       "or lists amplitude, level, phase and group delay. It runs full screen in\n"
       "the terminal, and its batch commands write CSV, listings and PNG plots.")
include(CPack)
