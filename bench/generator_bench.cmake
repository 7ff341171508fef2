target_link_libraries(${name} PRIVATE typoria_exercises)
# the shipped dictionary: the program folder the build assembles
target_compile_definitions(${name} PRIVATE TYPORIA_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
add_dependencies(${name} typoria_data)
