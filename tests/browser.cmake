# The HTML report in headless Chromium (tests/browser): help blocks, the
# shared sample and both charts, on reports that the built binary writes.
# Fails without node, npm or Chromium; group "browser" of QUARVEL_TEST_SKIP.
add_test(NAME BrowserReport
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/browser/run-browser-tests.sh $<TARGET_FILE:quarvel> ${CMAKE_BINARY_DIR})
set_tests_properties(BrowserReport PROPERTIES
  SKIP_RETURN_CODE 77
  TIMEOUT 600
  LABELS browser)
