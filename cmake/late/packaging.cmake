# Install rules (binary and man page) and the Debian package built with
# CPack. Included once the quarvel target exists.
include(GNUInstallDirs)

# The man page carries the project version; installed compressed.
set(QUARVEL_MAN_PAGE ${CMAKE_BINARY_DIR}/quarvel.1)
configure_file(${CMAKE_SOURCE_DIR}/man/quarvel.1.in ${QUARVEL_MAN_PAGE} @ONLY)
find_program(QUARVEL_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/man/quarvel.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${QUARVEL_MAN_PAGE} ${CMAKE_BINARY_DIR}/man/quarvel.1
  COMMAND ${QUARVEL_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/quarvel.1
  DEPENDS ${QUARVEL_MAN_PAGE}
  COMMENT "Compressing the man page")
add_custom_target(quarvel_man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/man/quarvel.1.gz)

install(TARGETS quarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the package) also drops
# the compiler's identification and the bare .note section, as Debian's
# own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:quarvel>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${CMAKE_BINARY_DIR}/man/quarvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(QUARVEL_PACKAGE_MAINTAINER "Quarvel developers <developers@quarvel.invalid>"
    CACHE STRING "Maintainer named in the Debian package")
include(${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quarvel developers")
set(CPACK_PACKAGE_CONTACT ${QUARVEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "measure how XML documents spend their bytes")
# One paragraph, wrapped for dpkg's 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quarvel is a batch analyser of XML documents for people who design XML"
  "formats. Given a local file, an http:// or ftp:// URL, or a directory of"
  "*.xml files, it writes one HTML report per document: element, attribute,"
  "comment and CDATA counts, nesting depth, name lengths and the gain of"
  "shorter names, attribute disorder, the repeated record pattern and the gain"
  "of flattening it, content sizes, empty tags, repeated values and value"
  "kinds, indentation, surplus spaces and namespaces.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUARVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime dependencies are read from the binary when dpkg-shlibdeps is
# there (dpkg-dev), and stated otherwise. The decoders' libraries are opened
# with dlopen, which the binary does not show: they are stated always, with
# the versions that the libraries' symbols files give for the functions used.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "zlib1g (>= 1:1.1.4), libbz2-1.0, liblzma5 (>= 5.1.1alpha+20120614), libzstd1 (>= 1.5.2)")
find_program(QUARVEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUARVEL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS "libexpat1, libcurl4, ")
endif()
include(CPack)
