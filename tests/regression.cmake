# Regression guard: the reports and dumps of the examples, the fixtures and
# small generated benchmark documents, compared byte for byte with the
# outputs kept in tests/fixtures/regression.
find_package(Python3 COMPONENTS Interpreter)
add_executable(quarvel_logged ${CMAKE_CURRENT_SOURCE_DIR}/regression/logged_main.cpp)
target_link_libraries(quarvel_logged PRIVATE quarvel_core)
if(Python3_Interpreter_FOUND)
  add_test(NAME RegressionOutputs
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/regression/check_outputs.py
            --quarvel $<TARGET_FILE:quarvel_logged>)
  set_tests_properties(RegressionOutputs PROPERTIES TIMEOUT 600)
endif()
