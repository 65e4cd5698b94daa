# The bash completion, as bash-completion loads it.
add_test(NAME bash_completion
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/completion/check_completion.sh ${CMAKE_SOURCE_DIR}/completion/quarvel)
