# Regression guard: the reports and dumps of the examples, the fixtures and
# small generated benchmark documents, compared byte for byte with the
# outputs kept in tests/fixtures/regression. Always registered: a build with
# tests needs Python.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR "The regression guard (RegressionOutputs) needs Python 3: install python3 "
                      "(scripts/install-deps test), or configure with -DBUILD_TESTING=OFF to build without tests.")
endif()
add_executable(quarvel_logged ${CMAKE_CURRENT_SOURCE_DIR}/regression/logged_main.cpp)
target_link_libraries(quarvel_logged PRIVATE quarvel_core)
add_test(NAME RegressionOutputs
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/regression/check_outputs.py
          --quarvel $<TARGET_FILE:quarvel_logged>)
set_tests_properties(RegressionOutputs PROPERTIES TIMEOUT 600)
# No output depends on the size of the pieces the inputs are read in.
add_test(NAME ReadSizeInvariance
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/regression/check_read_sizes.py
          --quarvel $<TARGET_FILE:quarvel_logged>)
set_tests_properties(ReadSizeInvariance PROPERTIES TIMEOUT 900)
