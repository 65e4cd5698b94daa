# The folders of src/ include one another in one direction only; the check
# itself must fail on a tree with an upward include.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME IncludeDirections
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-includes ${CMAKE_SOURCE_DIR}/src)
  add_test(NAME IncludeDirectionsCatchesAnUpwardInclude
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-includes
            ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/layout/upward)
  set_tests_properties(IncludeDirectionsCatchesAnUpwardInclude PROPERTIES WILL_FAIL TRUE)
endif()
