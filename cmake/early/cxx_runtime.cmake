# How the program links the C++ runtime. A process on the shared libstdc++
# pays for mapping it and binding its own few thousand symbol references
# before main: 1.2 to 1.4 ms of the 4 ms of a run over one small document
# here, more than the analysis and the report. Run once per file (find
# -exec, a make rule, an editor hook), that is most of the cost, so the
# release builds link libstdc++ and libgcc statically. The price: a fix to
# libstdc++ reaches quarvel when it is rebuilt, not when the system's library
# is updated. -DQUARVEL_STATIC_CXX_RUNTIME=OFF keeps the shared runtime. The
# sanitizer and fuzz builds always do: their runtimes expect it.
option(QUARVEL_STATIC_CXX_RUNTIME "Link libstdc++ and libgcc statically in the release builds" ON)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
check_cxx_source_compiles([[
  #include <string>
  int main(int argc, char**) { return static_cast<int>(std::to_string(argc).size()); }
]] QUARVEL_HAVE_STATIC_CXX_RUNTIME)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

# Links `target` (an executable) with the runtime chosen above.
function(quarvel_link_cxx_runtime target)
  if(QUARVEL_STATIC_CXX_RUNTIME AND QUARVEL_HAVE_STATIC_CXX_RUNTIME AND NOT QUARVEL_FUZZ)
    string(JOIN "," configs ${QUARVEL_HARDENED_CONFIGS})
    target_link_options(${target} PRIVATE "$<$<CONFIG:${configs}>:-static-libstdc++;-static-libgcc>")
  endif()
endfunction()
