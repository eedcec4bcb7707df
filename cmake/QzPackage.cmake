# Installing qz and packing it for Debian.
#
# `cmake --install build --prefix P` puts the program in P/bin, its manual
# page in P/share/man/man1 and the example circuits in P/share/qz/examples.
# `cpack` in the build directory (or the `package` target) makes
# qz_<version>_<arch>.deb of the same files under /usr.  Its dependencies
# are left to dpkg-shlibdeps, which reads them off the libraries the
# program really links, so the package asks for nothing it does not use.
#
# The manual page and the changelog are installed compressed, as Debian's
# policy asks (gzip -9n: no name or time stamp, so the bytes depend on the
# text alone); the copyright file plain.  The version of the program, the
# package and the page is the project's (a test compares them).
include(GNUInstallDirs)

find_program(GZIP gzip REQUIRED)
set(QZ_MAN_PAGE_GZ ${CMAKE_BINARY_DIR}/qz.1.gz)
set(QZ_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${QZ_MAN_PAGE_GZ}
                   COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/qz.1 > ${QZ_MAN_PAGE_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/qz.1 VERBATIM)
add_custom_command(OUTPUT ${QZ_CHANGELOG_GZ}
                   COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/docs/changelog > ${QZ_CHANGELOG_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/docs/changelog VERBATIM)
add_custom_target(qz_compressed_docs ALL DEPENDS ${QZ_MAN_PAGE_GZ} ${QZ_CHANGELOG_GZ})

install(TARGETS qz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QZ_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qz/examples
        FILES_MATCHING PATTERN "*.CKT")
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/copyright ${QZ_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# A listing to the printer goes to the spooler's lp command, the System V
# one that CUPS's client programs and LPRng install (the BSD commands of
# cups-bsd and lpr have lpr, not lp).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client | lprng")
# The long description; CPack puts the summary above it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "qz computes how a linear circuit of resistors, inductors, capacitors,\n"
       "controlled sources, transmission lines and stubs passes a sinusoidal\n"
       "signal from one node to another over a range of frequencies, and plots\n"
       "or lists amplitude, level, phase and group delay. It runs full screen in\n"
       "the terminal, and its batch commands write CSV, listings and PNG plots.")
include(CPack)
