# The corpus view (tests/corpus): every merged input valid against the
# schema the corpus implies (checked with jing), a hand-made corpus and its
# schema, order independence and --merge. Fails without jing.
find_program(QUARVEL_CORPUS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QUARVEL_CORPUS_PYTHON)
  find_package(Python3 COMPONENTS Interpreter)
  set(QUARVEL_CORPUS_PYTHON ${Python3_EXECUTABLE})
endif()
add_test(NAME CorpusView
  COMMAND ${QUARVEL_CORPUS_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/check_corpus.py --quarvel $<TARGET_FILE:quarvel>)
set_tests_properties(CorpusView PROPERTIES TIMEOUT 300)
