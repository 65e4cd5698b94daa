# The README's GNU parallel recipe on this machine: shards, then --merge,
# against one run (tests/shards). Fails without GNU parallel.
find_program(QUARVEL_SHARDS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QUARVEL_SHARDS_PYTHON)
  find_package(Python3 COMPONENTS Interpreter)
  set(QUARVEL_SHARDS_PYTHON ${Python3_EXECUTABLE})
endif()
add_test(NAME ParallelRecipe
  COMMAND ${QUARVEL_SHARDS_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/shards/check_parallel_recipe.py --quarvel $<TARGET_FILE:quarvel>)
set_tests_properties(ParallelRecipe PROPERTIES TIMEOUT 300)
