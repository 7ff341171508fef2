target_link_libraries(${name} PRIVATE typoria_store typoria_exercise_save)
# The fill writes its history with the tests' own statements.
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
