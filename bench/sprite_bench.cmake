target_link_libraries(${name} PRIVATE typoria_platform_view)
target_compile_definitions(${name} PRIVATE TYPORIA_BENCH_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
add_dependencies(${name} typoria_data)
