target_link_libraries(${name} PRIVATE typoria_platform)
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The lesson's waves from the built program folder (TYPORIA_PROGRAM_DIR in the environment wins).
target_compile_definitions(${name} PRIVATE TYPORIA_BENCH_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
add_dependencies(${name} typoria_data typoria_sound)
# The sound module is looked for beside the executable only: copied beside the bench.
add_custom_command(TARGET ${name} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:typoria_sound> $<TARGET_FILE_DIR:${name}>
  VERBATIM)
