target_link_libraries(${name} PRIVATE typoria_statform)
target_compile_definitions(${name} PRIVATE TYPORIA_BENCH_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
