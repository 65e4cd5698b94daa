# A document past 2 GiB streamed through standard input: every figure whole.
# Labelled large: the sanitizer runs leave it out (ctest -LE large).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME LargeDocument
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/large/check_large_document.py
          --quarvel $<TARGET_FILE:quarvel_logged>)
set_tests_properties(LargeDocument PROPERTIES LABELS large TIMEOUT 900)
