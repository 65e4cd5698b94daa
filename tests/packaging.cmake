# The man page renders without warnings; the Debian package installs and
# runs from a scratch root. Exit status 77 marks a missing tool.
add_test(NAME man_page_lint
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_man_page.sh ${CMAKE_BINARY_DIR}/quarvel.1)
add_test(NAME debian_package
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(man_page_lint debian_package PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(debian_package PROPERTIES TIMEOUT 300)
