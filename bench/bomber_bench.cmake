target_link_libraries(${name} PRIVATE typoria_games_core)
target_compile_definitions(${name} PRIVATE TYPORIA_BENCH_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
add_dependencies(${name} typoria_data)
