# Install rules (binary and man page) and the Debian package built with
# CPack. Included once the quarvel target exists.
include(GNUInstallDirs)

# The man page carries the project version and the place of the package
# documents (the JSON layout and its schema); installed compressed.
set(QUARVEL_MAN_PAGE ${CMAKE_BINARY_DIR}/quarvel.1)
set(QUARVEL_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(QUARVEL_COMPLETION_DIR ${CMAKE_INSTALL_FULL_DATADIR}/bash-completion/completions)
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
# The man page names the documents where this install puts them: the
# prefix given to the install (cmake --install --prefix, CPack's /usr) may
# differ from the one configured.
install(CODE "
  set(quarvel_doc_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  set(quarvel_page \"${CMAKE_BINARY_DIR}/man/quarvel.1.gz\")
  set(quarvel_completion_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/bash-completion/completions\")
  if(NOT quarvel_doc_dir STREQUAL \"${QUARVEL_DOC_DIR}\")
    file(READ \"${QUARVEL_MAN_PAGE}\" quarvel_text)
    string(REPLACE \"${QUARVEL_DOC_DIR}\" \"\${quarvel_doc_dir}\" quarvel_text \"\${quarvel_text}\")
    string(REPLACE \"${QUARVEL_COMPLETION_DIR}\" \"\${quarvel_completion_dir}\" quarvel_text \"\${quarvel_text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/man/installed/quarvel.1\" \"\${quarvel_text}\")
    execute_process(COMMAND \"${QUARVEL_GZIP}\" -9 -n -f \"${CMAKE_BINARY_DIR}/man/installed/quarvel.1\"
      COMMAND_ERROR_IS_FATAL ANY)
    set(quarvel_page \"${CMAKE_BINARY_DIR}/man/installed/quarvel.1.gz\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\" TYPE FILE FILES \"\${quarvel_page}\")")
# The JSON layout and its schema beside the copyright file; the bash
# completion where bash-completion looks for it below the prefix.
install(FILES ${CMAKE_SOURCE_DIR}/docs/json.md ${CMAKE_SOURCE_DIR}/docs/quarvel-stats.schema.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/completion/quarvel DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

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
# libcurl is opened at run time, not linked (cmake/curl.cmake), so the binary
# does not show it: the package is the one that holds the soname opened,
# libcurl4 where dpkg cannot tell.
set(QUARVEL_CURL_PACKAGE libcurl4)
find_program(QUARVEL_DPKG_QUERY dpkg-query)
if(QUARVEL_DPKG_QUERY)
  get_filename_component(QUARVEL_CURL_DIRECTORY ${CURL_LIBRARY} DIRECTORY)
  file(REAL_PATH ${QUARVEL_CURL_DIRECTORY}/${QUARVEL_CURL_SONAME} QUARVEL_CURL_FILE)
  execute_process(COMMAND ${QUARVEL_DPKG_QUERY} -S ${QUARVEL_CURL_FILE}
    OUTPUT_VARIABLE QUARVEL_CURL_OWNER RESULT_VARIABLE QUARVEL_CURL_QUERY_STATUS ERROR_QUIET)
  if(QUARVEL_CURL_QUERY_STATUS EQUAL 0 AND QUARVEL_CURL_OWNER MATCHES "^([^:, ]+)")
    set(QUARVEL_CURL_PACKAGE ${CMAKE_MATCH_1})
  endif()
endif()
# The decoders' libraries are opened with dlopen too: they are stated always,
# with the versions that the libraries' symbols files give for the functions
# used.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${QUARVEL_CURL_PACKAGE} (>= ${QUARVEL_CURL_MINIMUM}), zlib1g (>= 1:1.1.4), libbz2-1.0, liblzma5 (>= 5.1.1alpha+20120614), libzstd1 (>= 1.5.2)")
# The other runtime dependencies are read from the binary when
# dpkg-shlibdeps is there (dpkg-dev), and stated otherwise.
find_program(QUARVEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUARVEL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libexpat1")
endif()
include(CPack)
