# The man page renders without warnings; the Debian package is lintian clean,
# installs and runs from a scratch root; a hardened build's binary carries
# its hardening. Group "package" of QUARVEL_TEST_SKIP.
add_test(NAME man_page_lint
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_man_page.sh ${CMAKE_BINARY_DIR}/quarvel.1)
add_test(NAME debian_package
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set(QUARVEL_PACKAGE_TESTS man_page_lint debian_package)
if(QUARVEL_HARDENED)
  add_test(NAME binary_hardening
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_hardening.sh $<TARGET_FILE:quarvel>)
  list(APPEND QUARVEL_PACKAGE_TESTS binary_hardening)
endif()
set_tests_properties(${QUARVEL_PACKAGE_TESTS} PROPERTIES SKIP_RETURN_CODE 77 LABELS package)
set_tests_properties(debian_package PROPERTIES TIMEOUT 300)
