# Not a Google Benchmark: a load run of separate worker processes against both backends.
target_link_libraries(${name} PRIVATE typoria_store typoria_exercise_save typoria_app)
target_compile_definitions(${name} PRIVATE TYPORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_compile_definitions(${name} PRIVATE TYPORIA_BENCH_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
add_dependencies(${name} typoria_data)
# The classroom's size (not the load run, which needs a server): "ctest -L bench" in a build
# configured with -DTYPORIA_BENCH_CTEST=ON, never by default.
if(TYPORIA_BENCH_CTEST)
  add_test(NAME classroom_growth_bench COMMAND ${name} --growth)
  set_tests_properties(classroom_growth_bench PROPERTIES LABELS bench RUN_SERIAL ON
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}")
endif()
