# The JSON files that quarvel --json writes, validated against
# docs/quarvel-stats.schema.json with Debian's python3-jsonschema and checked
# figure by figure against the HTML reports. Fails, with the reason, when
# the validator is missing (it is in scripts/packages-test).
find_program(QUARVEL_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QUARVEL_SYSTEM_PYTHON)
  find_package(Python3 COMPONENTS Interpreter)
  set(QUARVEL_SYSTEM_PYTHON ${Python3_EXECUTABLE})
endif()
if(QUARVEL_SYSTEM_PYTHON)
  add_test(NAME JsonFigures
    COMMAND ${QUARVEL_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/json/check_json.py --quarvel $<TARGET_FILE:quarvel>)
  set_tests_properties(JsonFigures PROPERTIES TIMEOUT 300)
endif()
