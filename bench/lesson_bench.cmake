target_link_libraries(${name} PRIVATE typoria_lesson)
# The shipped archives of the built program folder (TYPORIA_PROGRAM_DIR in the environment wins).
target_compile_definitions(${name} PRIVATE TYPORIA_DEFAULT_PROGRAM_DIR="${TYPORIA_PROGRAM_DIR}")
