# Not a Google Benchmark: a load run of separate worker processes against both backends.
target_link_libraries(${name} PRIVATE typoria_store typoria_exercise_save)
target_compile_definitions(${name} PRIVATE TYPORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
