target_link_libraries(${name} PRIVATE typoria_statform)
target_compile_definitions(${name} PRIVATE TYPORIA_BENCH_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
# The charts module is looked for beside the executable only: copied beside the bench.
add_dependencies(${name} typoria_data typoria_charts)
add_custom_command(TARGET ${name} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:typoria_charts> $<TARGET_FILE_DIR:${name}>
  VERBATIM)
# Run by "ctest -L bench" in a build configured with -DTYPORIA_BENCH_CTEST=ON, never in the
# default run.
if(TYPORIA_BENCH_CTEST)
  add_test(NAME statwindow_bench COMMAND ${name})
  set_tests_properties(statwindow_bench PROPERTIES LABELS bench RUN_SERIAL ON
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}")
endif()
